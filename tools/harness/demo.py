"""Zentrel's main job, end to end: Vorlane's sample reports become tweets.

The API stand-in plays Twitter on 127.0.0.1, Zentrel runs authorized against it,
and vorlane-sim replays the sample records (four warnings, a strong-motion
detection, a training report and a cancel). Each tweet the stand-in received is
printed, with the tweet it answers; then Zentrel is closed through Vorlane's
close message.

--only-changes and --thread turn on the two options for later reports of one
earthquake; --records FILE replays another file, for example
tools/vorlane-sim/sample-followups.txt, where two reports tell nothing new.
--all-destinations starts stand-ins for Mastodon, Misskey and Bluesky as well,
connects Zentrel to all of them, and prints what each received.
--feed turns Zentrel's feed of P2P地震情報 on against the P2P stand-in, which
replays tools/p2p-standin/demo-sequence.jsonl (warnings of one earthquake, a
repeat, a test warning, and its earthquake information) instead of Vorlane's
records; Vorlane's part is only the close message at the end.
"""

import argparse
import json
import os
import sys

from zentrel_harness import DESTINATIONS, ROOT, SECTIONS, SERVICES, Rig, wait_until

RECORDS = os.environ.get("ZENTREL_DEMO_RECORDS",
                         os.path.join(ROOT, "tools", "vorlane-sim", "sample-records.txt"))
FEED_MESSAGES = os.path.join(ROOT, "tools", "p2p-standin", "demo-sequence.jsonl")


def main(argv):
    parser = argparse.ArgumentParser(description="Zentrel's main job against the API stand-in.")
    parser.add_argument("--api", choices=("1.1", "2"), default="1.1",
                        help="post through Twitter API 1.1 (default) or X API v2")
    parser.add_argument("--only-changes", action="store_true",
                        help="post a later report of an earthquake only when something changed")
    parser.add_argument("--thread", action="store_true",
                        help="post a later report as a reply to the earthquake's previous tweet")
    parser.add_argument("--all-destinations", action="store_true",
                        help="post to stand-ins for Mastodon, Misskey and Bluesky as well")
    parser.add_argument("--records", default=RECORDS, help="the record file to replay")
    parser.add_argument("--feed", action="store_true",
                        help="the reports come from the P2P地震情報 stand-in instead of Vorlane")
    options = parser.parse_args(argv)
    records = options.records
    services = SERVICES if options.all_destinations else ()
    with Rig() as rig:
        print("== the API stand-in plays Twitter on 127.0.0.1 (%s)"
              % ("X API v2" if options.api == "2" else "Twitter API 1.1"))
        # As X treats an application registered today: 1.1 posts are refused.
        rig.start_standin(only_v2=options.api == "2")
        if services:
            rig.start_services(services)
            print("== stand-ins play %s on 127.0.0.1 (one CA for all four); Zentrel is connected"
                  " to each" % ", ".join(SECTIONS[s] for s in services))
        rig.prepare_appdir(api=options.api, services=services)
        posting = [key for key, on in (("OnlyChanges", options.only_changes),
                                       ("Thread", options.thread)) if on]
        if posting:
            rig.append_settings("[Posting]\n" + "".join("%s=1\n" % key for key in posting))
            print("== later reports of one earthquake: %s" % ", ".join(posting))
        if options.feed:
            rig.start_p2p_standin()
            rig.append_settings(rig.feed_section())
            print("== the P2P地震情報 stand-in serves Zentrel's feed on 127.0.0.1 ([Feed] P2PQuake=1)")
        print("== Zentrel starts with a stored token (display: %s)"
              % ("offscreen" if rig.offscreen else os.environ.get("DISPLAY", "wayland")))
        rig.start_zentrel()
        # The first post to Bluesky logs in first; give the last report's posts time.
        settle = "4000" if services else "2500"
        if options.feed:
            count = replay_feed(rig)
            rig.sim("wait", settle, "close")
        else:
            count = sum(1 for line in open(records, encoding="utf-8")
                        if line.strip() and not line.startswith("#"))
            print("== vorlane-sim replays %d records of %s, times moved to now"
                  % (count, os.path.basename(records)))
            rig.sim("area", "350", "replay", "--pace", "700", "--now", records,
                    "wait", settle, "close")
        if rig.wait_zentrel_end() is None:
            print("Zentrel did not end after the close message", file=sys.stderr)
            return 1
        print("== tweets the stand-in received")
        posts = rig.posts()
        for n, post in enumerate(posts, 1):
            media = post.get("media") or {}
            # The stand-in numbers the tweets it took from 1, as this list does.
            reply = post.get("reply_to")
            print("--- tweet %d (%s, signature %s%s%s)" % (
                n, post["path"].rsplit("/", 1)[-1], "verified" if post["verified"] else "REJECTED",
                ", picture %s, %d bytes" % (media["name"], media["size"]) if media else "",
                ", a reply to tweet %s" % reply if reply else ""))
            print(post.get("status") or "")
        print("--- %d tweets" % len(posts))
        counts = {"twitter": len(posts)}
        for service in services:
            counts[service] = print_service_posts(rig, service)
        if services:
            print("== posts per destination: %s" % ", ".join(
                "%s %d" % (SECTIONS[d], counts[d]) for d in DESTINATIONS))
        for log in ("ZentrelInfo.log", "ZentrelError.log"):
            text = rig.read_app_file(log)
            if text:
                print("== %s" % log)
                print(text.replace("\r\n", "\n"), end="")
        print("== Zentrel.ini written at exit")
        print(rig.read_app_file("Zentrel.ini"), end="")
        # Reports that tell nothing new are left out with OnlyChanges; every
        # destination gets the same reports.
        expected = len(posts) >= 1 if options.only_changes else len(posts) == count
        same = all(n == len(posts) for n in counts.values())
        return 0 if expected and same else 1


def replay_feed(rig):
    """Replays the feed's demo sequence once Zentrel is connected; returns how
    many reports in it are to be posted (each warning and information once,
    no test)."""
    if not wait_until(lambda: rig.p2p_connections() == 1, 20, step=0.1):
        raise RuntimeError("Zentrel's feed did not connect to the P2P stand-in")
    messages = [json.loads(line) for line in open(FEED_MESSAGES, encoding="utf-8")
                if line.strip() and not line.startswith("#")]
    reports = {m["id"] for m in messages if m["code"] in (551, 556) and not m.get("test")}
    print("== the P2P stand-in replays %d messages of %s (%d reports), times moved to now"
          % (len(messages), os.path.basename(FEED_MESSAGES), len(reports)))
    rig.replay_feed(FEED_MESSAGES, pace=700)
    return len(reports)


def print_service_posts(rig, service):
    """Prints the posts a service's stand-in made; returns how many."""
    name = SECTIONS[service]
    print("== posts the %s stand-in received" % name)
    posts = rig.destination_posts(service)
    for n, post in enumerate(posts, 1):
        picture = post["picture"]
        about = [picture_text(picture)] if picture else []
        if post["reply_to"]:
            about.append("a reply to post %s" % post["reply_to"])
        print("--- %s post %d%s" % (name, n, " (%s)" % ", ".join(about) if about else ""))
        print(post["text"])
    print("--- %d %s posts" % (len(posts), name))
    return len(posts)


def picture_text(picture):
    text = "picture %s%d bytes" % (picture["name"] + ", " if picture["name"] else "",
                                   picture["size"] or 0)
    if picture.get("alt"):
        text += ", alt \"%s\"" % picture["alt"]
    return text


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
