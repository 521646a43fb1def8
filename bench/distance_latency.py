"""Zentrel at a distance: the latency of a post when the servers are 50 ms away.

Zentrel (and vorlane-sim beside it) run in one network namespace, the
stand-ins of X (API v2), Mastodon, Misskey and Bluesky in another, joined by a
delay line that holds every packet 50 ms each way (bench/delay_line.py; the
kernel here has no netem). The stand-ins keep connections open and close idle
ones after --idle-seconds, as real servers do. Every figure is a multiple of
the round trip (RTT), which stays right on a busy machine where milliseconds
would not.

- Zentrel, four destinations on: from Vorlane's data message to the post read
  by each stand-in, --records records (odd ones with a picture).
- Python beside it (bench/requests_client.py, python3-requests): the same
  texts and picture, a new connection for every request, then one kept
  session per destination.
- The first report after --silence-minutes of silence: Zentrel, and Python's
  kept session.

Needs root (namespaces, TUN); everything it makes is removed at the end.
"""

import argparse
import json
import os
import random
import signal
import statistics
import subprocess
import sys
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(BENCH, "..", "tools", "harness"))
from zentrel_harness import (DESTINATIONS, PYTHON, SECTIONS, SERVICES, Rig,  # noqa: E402
                             wait_until, write_png)
from e2e_latency_bench import all_posted, post_records  # noqa: E402
from delay_line import Distance  # noqa: E402


def placed_rig(distance, idle_seconds):
    """A Rig whose stand-ins are far and whose Zentrel is near. The shared
    list is its own: over minutes of silence, another program on this machine
    may use Vorlane's mapping name and remove it when it ends."""
    return Rig(offscreen=True, server_prefix=distance.run_in("far"),
               program_prefix=distance.run_in("near"), address=distance.far_address,
               server_arguments=["--idle-seconds", str(idle_seconds)], own_shared_memory=True)


def start_servers(rig):
    rig.start_standin(only_v2=True)
    rig.start_services(SERVICES)


def sleep_until(moment):
    time.sleep(max(0.0, moment - time.time()))


# -- Zentrel ---------------------------------------------------------------------

class ZentrelAtDistance:
    def __init__(self, rig):
        self.rig = rig
        start_servers(rig)
        rig.prepare_appdir(pictures=1, api="2", services=SERVICES)
        rig.start_zentrel()
        # The start-up check of each destination runs about 10 s after start.
        wait_until(lambda: any(r["path"] == "/2/users/me" for r in rig.requests()), 40, step=0.1)
        time.sleep(3)
        self.sim = rig.open_sim()
        self.posted = 0

    def post(self, numbers):
        """{destination: [seconds from data message to post, one per record]}."""
        sent = post_records(self.sim, numbers, lambda n: all_posted(self.rig, n), 30)
        first = self.posted
        self.posted += len(sent)
        result = {}
        for destination in DESTINATIONS:
            posts = self.rig.destination_posts(destination)[first:self.posted]
            if len(posts) != len(sent):
                raise RuntimeError("Zentrel, %s: %d of %d records posted"
                                   % (destination, len(posts), len(sent)))
            result[destination] = [p["received"] - t for p, t in zip(posts, sent)]
        return result

    def texts(self):
        return {d: [p["text"] for p in self.rig.destination_posts(d)] for d in DESTINATIONS}

    def close(self):
        self.rig.close_through_sim(self.sim)


# -- Python --------------------------------------------------------------------------

class PythonAtDistance:
    """requests_client.py near, posting to its own set of stand-ins far."""

    def __init__(self, rig, distance):
        self.rig = rig
        start_servers(rig)
        picture = os.path.join(rig.work, "Img0001.png")
        write_png(picture, (200, 40, 40))
        hosts = {"twitter": "%s:%d" % (rig.address, rig.state["port"])}
        for service in SERVICES:
            hosts[service] = "%s:%d" % (rig.address, rig.services[service]["state"]["port"])
        config = {"hosts": hosts, "ca_file": rig.state["ca_file"], "picture": picture}
        self.client = subprocess.Popen(
            distance.run_in("near") + [PYTHON, os.path.join(BENCH, "requests_client.py"),
                                       json.dumps(config)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
        if "ready" not in self.client.stdout.readline():
            raise RuntimeError("the Python client did not start")
        self.posted = 0

    def post(self, texts, numbers, mode):
        """Each record to the four destinations at once, like Zentrel; the
        seconds from the first request begun to the post, per destination."""
        result = {d: [] for d in DESTINATIONS}
        for n in numbers:
            for destination in DESTINATIONS:
                # Numbered: the same record is posted again in the next mode, and
                # X's stand-in refuses a text it already has.
                text = texts[destination][(n - 1) % len(texts[destination])]
                command = {"destination": destination, "mode": mode, "picture": n % 2 == 1,
                           "text": "%s #%d" % (text, self.posted + 1)}
                self.client.stdin.write(json.dumps(command, ensure_ascii=False) + "\n")
            self.client.stdin.flush()
            answers = [json.loads(self.client.stdout.readline()) for _ in DESTINATIONS]
            self.posted += 1
            for answer in answers:
                destination = answer["destination"]
                if not answer["ok"]:
                    raise RuntimeError("Python, %s: %s" % (destination, answer.get("error")))
                wait_until(lambda: len(self.rig.destination_posts(destination)) >= self.posted, 10)
                post = self.rig.destination_posts(destination)[self.posted - 1]
                result[destination].append(post["received"] - answer["sent"])
            time.sleep(1.0 + random.uniform(0, 0.25))
        return result

    def close(self):
        self.client.stdin.close()
        self.client.wait(10)


# -- report ----------------------------------------------------------------------------

def row(label, seconds, rtt, columns=("median", "worst")):
    values = {"median": statistics.median(seconds) / rtt if seconds else None,
              "worst": max(seconds) / rtt if seconds else None}
    cells = "".join("%8.2f" % values[c] if values[c] is not None else "%8s" % "-" for c in columns)
    print("  %-46s%s" % (label, cells))


def print_destinations(title, figures, rtt):
    print("%s (RTT)%s" % (title, " " * max(0, 41 - len(title))) + "  median   worst")
    for destination in DESTINATIONS:
        name = "X v2" if destination == "twitter" else SECTIONS[destination]
        times = figures[destination]
        row("%s: all" % name, times, rtt)
        row("%s: text" % name, times[1::2], rtt)
        row("%s: picture (upload, then post)" % name, times[0::2], rtt)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--one-way-ms", type=float, default=50.0)
    parser.add_argument("--records", type=int, default=20)
    parser.add_argument("--silence-minutes", type=float, default=10.0,
                        help="the silence before the last report (0 leaves it out)")
    parser.add_argument("--idle-seconds", type=float, default=60.0,
                        help="how long the stand-ins keep an idle connection open")
    parser.add_argument("--each", action="store_true",
                        help="also print Zentrel's figure for every record")
    parser.add_argument("--build-dir", help="the build tree whose Zentrel is measured "
                                            "(default: build/)")
    options = parser.parse_args(argv)
    if options.build_dir:
        os.environ["ZENTREL_BUILD_DIR"] = os.path.abspath(options.build_dir)
    if os.geteuid() != 0:
        print("distance_latency.py needs root (network namespaces, TUN devices)", file=sys.stderr)
        return 2
    # SIGTERM and SIGINT unwind through the with-blocks, which remove everything.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    random.seed(11)
    rtt = 2 * options.one_way_ms / 1000.0
    silence = options.silence_minutes * 60
    with Distance(options.one_way_ms) as distance:
        connect_ms, kernel_ms = distance.check()
        print("delay line: %.0f ms each way; a TCP connect takes %.1f ms (median of 10; the "
              "kernel's RTT estimate %.1f ms)" % (options.one_way_ms, connect_ms, kernel_ms))
        print("stand-ins close connections idle for %.0f s; times are from the data message "
              "(Zentrel) or the first request begun (Python) to the post read by the stand-in"
              % options.idle_seconds)
        measure_programs(distance, options, rtt, silence)
    return 0


def measure_programs(distance, options, rtt, silence):
    numbers = range(1, options.records + 1)
    with placed_rig(distance, options.idle_seconds) as zrig, \
            placed_rig(distance, options.idle_seconds) as prig:
        zentrel = ZentrelAtDistance(zrig)
        z_figures = zentrel.post(numbers)
        z_quiet = time.time()
        texts = zentrel.texts()
        python = PythonAtDistance(prig, distance)
        try:
            p_new = python.post(texts, numbers, "new")
            p_kept = python.post(texts, numbers, "kept")
            p_quiet = time.time()
            print_destinations("Zentrel, four destinations, %d records" % len(numbers),
                               z_figures, rtt)
            if options.each:
                print_each(z_figures, rtt)
            print_destinations("Python requests, a new connection each time", p_new, rtt)
            print_destinations("Python requests, a kept session", p_kept, rtt)
            sys.stdout.flush()
            if silence > 0:
                # Both have been silent since their last post; the one after
                # the silence is a text post (an even record number).
                sleep_until(z_quiet + silence)
                z_after = zentrel.post([options.records + 2])
                sleep_until(p_quiet + silence)
                p_after = python.post(texts, [options.records + 2], "kept")
                print_silence(options.silence_minutes, z_after, p_after, rtt)
        finally:
            python.close()
            zentrel.close()


def print_each(figures, rtt):
    """One line per destination: each record's figure, pictures marked *."""
    print("Zentrel, record by record (RTT; * with a picture)")
    for destination in DESTINATIONS:
        name = "X v2" if destination == "twitter" else SECTIONS[destination]
        cells = " ".join("%.2f%s" % (t / rtt, "*" if n % 2 == 0 else "")
                         for n, t in enumerate(figures[destination]))
        print("  %-10s%s" % (name, cells))


def print_silence(minutes, zentrel, python, rtt):
    print("first report after %.1f minutes of silence (RTT)" % minutes)
    for destination in DESTINATIONS:
        name = "X v2" if destination == "twitter" else SECTIONS[destination]
        print("  %-46s%8.2f" % ("Zentrel, %s" % name, zentrel[destination][0] / rtt))
        print("  %-46s%8.2f" % ("Python kept session, %s" % name, python[destination][0] / rtt))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
