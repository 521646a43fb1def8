#!/usr/bin/python3
"""Times oauthlib signing the status update that twitter_bench signs, runs
twitter_bench for our time in the same run, and prints both and the ratio."""
import json
import os
import statistics
import subprocess
import sys
import timeit
import urllib.parse

from oauthlib.oauth1 import Client

URL = "https://api.twitter.com/1.1/statuses/update.json"
STATUS = "緊急地震速報（予報） 第3報 福島県沖 深さ80km M5.1 最大震度3 2014/04/13 18:16:12 発生 #地震"
BODY = "status=" + urllib.parse.quote(STATUS.encode("utf-8"), safe="")
HEADERS = {"Content-Type": "application/x-www-form-urlencoded"}


def sign_once():
    # A client per request, as each post draws its own nonce and time stamp.
    client = Client("Abc123ConsumerKey0001",
                    client_secret="ConsumerSecretOfTheApplication0123456789abcdef",
                    resource_owner_key="1234567890-AccessTokenOfTheUserAbcdefghijklmnop",
                    resource_owner_secret="AccessTokenSecretOfTheUser0123456789abcdefgh")
    return client.sign(URL, "POST", BODY, HEADERS)


def oauthlib_ns():
    # The median of repetitions, the same statistic as twitter_bench reports:
    # on a shared machine the best run would favour whichever side got lucky.
    runs = 2000
    return statistics.median(timeit.repeat(sign_once, number=runs, repeat=5)) / runs * 1e9


def ours_ns():
    """Median times of twitter_bench by benchmark name, or None when it is not built."""
    build = os.environ.get("ZENTREL_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
    exe = os.path.join(build, "bench", "twitter_bench")
    if not os.path.exists(exe):
        return None
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_min_time=0.2", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b["name"].endswith("_median"):
            scale = {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
            medians[b["name"][:-len("_median")]] = b["real_time"] * scale
    return medians


def main():
    theirs = oauthlib_ns()
    print("oauthlib: %.0f ns per signed status update" % theirs)
    ours = ours_ns()
    if ours is None:
        print("twitter_bench not built: no comparison")
        return 0
    post = ours["BM_SignStatusUpdate"]
    print("zentrel:  %.0f ns per signed status update (CreateSignature + header)" % post)
    first = ours.get("BM_SignStatusUpdateUnprepared")
    if first is not None:
        print("          %.0f ns for the first one after a token change" % first)
    print("ratio:    %.1fx faster than oauthlib (target: 50x)" % (theirs / post))
    return 0


if __name__ == "__main__":
    sys.exit(main())
