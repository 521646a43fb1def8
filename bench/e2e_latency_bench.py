"""Latency from Vorlane's data message to the API stand-in receiving the post.

vorlane-sim (reading commands from a pipe) appends one EEW record and sends
WM_LINK_DATA; the time of that write is compared with the moment the stand-in
has read the whole post. 20 records, about a second apart so that each meets an empty
queue, as real reports do. The gaps are drawn at random: the dispatch tick runs
every 250 ms, and a report arrives at any moment between two ticks.
"""

import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "harness"))
from zentrel_harness import Rig, wait_until  # noqa: E402

RECORDS = 20
EEW = ("0,20140413181612,{n},0,20140413181702,20140413224802,20140413224902,福島県沖,289,"
       "37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,{picture},98")


def main():
    random.seed(7)
    with Rig(offscreen=True) as rig:
        rig.start_standin()
        rig.prepare_appdir(pictures=1)
        rig.start_zentrel()
        sim = rig.open_sim()
        sent = []
        for n in range(1, RECORDS + 1):
            # Half of them with a picture (multipart upload), half as a form.
            picture = "0001" if n % 2 else ""
            sent.append(time.time())
            sim.stdin.write("record %s\n" % EEW.format(n=n, picture=picture))
            sim.stdin.flush()
            wait_until(lambda: len(rig.posts()) >= n, 10)
            time.sleep(1.0 + random.uniform(0, 0.25))
        sim.stdin.write("close\n")
        sim.stdin.close()
        sim.wait(10)
        posts = rig.posts()
        if len(posts) != RECORDS:
            print("only %d of %d records were posted" % (len(posts), RECORDS))
            return 1
        latencies = [(p["received"] - t) * 1000 for p, t in zip(posts, sent)]
        form = [lat for i, lat in enumerate(latencies) if i % 2]
        media = [lat for i, lat in enumerate(latencies) if not i % 2]
        print("data message -> post received, %d records (ms): median %.1f, worst %.1f, best %.1f"
              % (RECORDS, statistics.median(latencies), max(latencies), min(latencies)))
        print("  form posts: median %.1f, worst %.1f; picture posts: median %.1f, worst %.1f"
              % (statistics.median(form), max(form), statistics.median(media), max(media)))
        # The first post of a run also starts the TLS layer (plugin, OpenSSL).
        rest = latencies[1:]
        print("  first record after start %.1f; the other %d: median %.1f, worst %.1f"
              % (latencies[0], len(rest), statistics.median(rest), max(rest)))
        return 0


if __name__ == "__main__":
    sys.exit(main())
