"""Zentrel end to end: latency, idle wake-ups and memory, beside the figures
measured before records were dispatched on arrival.

- Latency: vorlane-sim (reading commands from a pipe) appends one EEW record
  and sends WM_LINK_DATA; the time of that write is compared with the moment
  the API stand-in has read the whole post. 20 records about a second apart
  (each meets an empty queue, as real reports do), half with a picture, once
  through Twitter API 1.1 and once through X API v2.
- Latency per destination with four on: the same, 10 records (half with a
  picture) posted through X API v2 and to the Mastodon, Misskey and Bluesky
  stand-ins at once; each destination's time is that of its stand-in having
  read the request that made the post (Bluesky logs in before its first).
- Idle wake-ups: context switches of all of Zentrel's threads over 30 s while
  it is authorized and nothing arrives.
- Resident memory after start and after 1,000 records (posted to the stand-in
  at the dispatch pace, about four and a half minutes).
"""

import argparse
import glob
import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "harness"))
from zentrel_harness import DESTINATIONS, SECTIONS, SERVICES, Rig, wait_until  # noqa: E402

EEW = ("0,20140413181612,{n},0,20140413181702,20140413224802,20140413224902,福島県沖,289,"
       "37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,{picture},98")

# Measured on this machine with the 250 ms dispatch tick (commit 4194c05).
BEFORE = {"median": 165.0, "worst": 382.0, "wakeups": 4.0, "rss_start": 48.4, "rss_after": 48.8}


def started_rig(rig, api):
    rig.start_standin(only_v2=api == "2")
    rig.prepare_appdir(pictures=1, api=api)
    rig.start_zentrel()
    # The start-up check runs 10 s after start; measure after it.
    wait_until(lambda: any(r["path"] in ("/1.1/help/configuration.json", "/2/users/me")
                           for r in rig.requests()), 30, step=0.1)


def post_records(sim, numbers, posted, timeout):
    """Vorlane's data message for each record number, the odd ones with a
    picture, each once the one before was posted (posted(n)) and a second or
    so later, so that each meets an empty queue; the times of the writes."""
    sent = []
    for n in numbers:
        picture = "0001" if n % 2 else ""
        sent.append(time.time())
        sim.stdin.write("record %s\n" % EEW.format(n=n, picture=picture))
        sim.stdin.flush()
        wait_until(lambda: posted(n), timeout, step=0.005)
        time.sleep(1.0 + random.uniform(0, 0.25))
    return sent


def latencies(api, records=20):
    random.seed(7)
    with Rig(offscreen=True) as rig:
        rig.start_standin(only_v2=api == "2")
        rig.prepare_appdir(pictures=1, api=api)
        rig.start_zentrel()
        # Once the program is up: a record that arrives while it still builds
        # its windows waits for that (about 200 ms here), whatever the posting.
        time.sleep(4)
        sim = rig.open_sim()
        sent = post_records(sim, range(1, records + 1), lambda n: len(rig.posts()) >= n, 10)
        sim.stdin.write("close\n")
        sim.stdin.close()
        sim.wait(10)
        posts = rig.posts()
        if len(posts) != records:
            raise RuntimeError("only %d of %d records were posted" % (len(posts), records))
        return [(p["received"] - t) * 1000 for p, t in zip(posts, sent)]


def destination_latencies(records=10):
    """Per destination, the milliseconds from each data message to its post."""
    random.seed(11)
    with Rig(offscreen=True) as rig:
        rig.start_standin(only_v2=True)
        rig.start_services(SERVICES)
        rig.prepare_appdir(pictures=1, api="2", services=SERVICES)
        rig.start_zentrel()
        time.sleep(4)
        sim = rig.open_sim()
        sent = post_records(sim, range(1, records + 1), lambda n: all_posted(rig, n), 15)
        sim.stdin.write("close\n")
        sim.stdin.close()
        sim.wait(10)
        result = {}
        for destination in DESTINATIONS:
            posts = rig.destination_posts(destination)
            if len(posts) != records:
                raise RuntimeError("%s: only %d of %d records were posted"
                                   % (destination, len(posts), records))
            result[destination] = [(p["received"] - t) * 1000 for p, t in zip(posts, sent)]
        return result


def all_posted(rig, n):
    return all(len(rig.destination_posts(d)) >= n for d in DESTINATIONS)


def context_switches(pid):
    total = 0
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass  # the thread ended meanwhile
    return total


def idle_and_memory(memory_records):
    with Rig(offscreen=True) as rig:
        started_rig(rig, "1.1")
        time.sleep(2)
        pid = rig.zentrel.pid
        rss_start = rig.zentrel_rss_kb() / 1024
        before = context_switches(pid)
        time.sleep(30)
        wakeups = (context_switches(pid) - before) / 30.0
        sim = rig.open_sim()
        for n in range(1, memory_records + 1):
            # The shared list holds 31 entries; Vorlane clears a full one first.
            if n % 30 == 1:
                sim.stdin.write("clear-init\n")
            sim.stdin.write("record %s\n" % EEW.format(n=n, picture=""))
            sim.stdin.flush()
            # At the dispatch pace: faster, the queue grows and reports held
            # back past the age limit are dropped rather than posted.
            time.sleep(0.26)
        wait_until(lambda: len(rig.posts()) >= memory_records, 60, step=0.5)
        posted = len(rig.posts())
        time.sleep(1)
        rss_after = rig.zentrel_rss_kb() / 1024
        sim.stdin.write("close\n")
        sim.stdin.close()
        sim.wait(10)
        return wakeups, rss_start, rss_after, posted


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--memory-records", type=int, default=1000)
    parser.add_argument("--destinations-only", action="store_true",
                        help="measure only the latency per destination with four on")
    options = parser.parse_args(argv)

    def row(name, before, now, unit):
        print("  %-44s %9s %9s" % (name, ("%.1f" % before) if before is not None else "-",
                                     "%.1f %s" % (now, unit)))

    per_destination = destination_latencies()
    if options.destinations_only:
        print_destinations(per_destination, row)
        return 0
    v11 = latencies("1.1")
    v2 = latencies("2")
    wakeups, rss_start, rss_after, posted = idle_and_memory(options.memory_records)

    print("data message -> post received (ms), 20 records each   before       now")
    row("1.1: median", BEFORE["median"], statistics.median(v11), "ms")
    row("1.1: worst", BEFORE["worst"], max(v11), "ms")
    row("1.1: first record, 4 s after start", None, v11[0], "ms")
    row("1.1: median of the picture posts", None, statistics.median(v11[0::2]), "ms")
    row("v2: median", None, statistics.median(v2), "ms")
    row("v2: worst", None, max(v2), "ms")
    row("v2: first record, 4 s after start", None, v2[0], "ms")
    row("v2: median of the text posts", None, statistics.median(v2[1::2]), "ms")
    row("v2: median of the picture posts (2 requests)", None, statistics.median(v2[0::2]), "ms")
    print_destinations(per_destination, row)
    print("idle, authorized")
    row("wake-ups per second over 30 s", BEFORE["wakeups"], wakeups, "/s")
    print("resident memory")
    row("after start", BEFORE["rss_start"], rss_start, "MB")
    row("after %d records (%d posted)" % (options.memory_records, posted), BEFORE["rss_after"],
        rss_after, "MB")
    return 0


def print_destinations(per_destination, row):
    count = len(per_destination["twitter"])
    print("four destinations on: data message -> post made (ms), %d records" % count)
    for destination in DESTINATIONS:
        times = per_destination[destination]
        name = "X v2" if destination == "twitter" else SECTIONS[destination]
        row("%s: median" % name, None, statistics.median(times), "ms")
        row("%s: worst" % name, None, max(times), "ms")
        row("%s: worst after the first record" % name, None, max(times[1:]), "ms")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
