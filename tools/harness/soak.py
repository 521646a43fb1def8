"""Fault soak: Zentrel keeps every record while Twitter misbehaves.

A running Zentrel is fed by vorlane-sim with numbered records (EEW reports
with and without a picture, strong-motion detections, training reports and
cancels) while the API stand-in, in turn, answers 200, 401, 500, stalls past
the client's time-out, drops the connection, presents an untrusted
certificate, drips its answer a byte at a time, redirects to another host and
sends an answer of a gigabyte. Kinds and faults are cycled against each other.
Beside it a hostile Mastodon instance takes the same records: it claims a URL
counts INT_MAX characters and a status 80, and now and then answers 429 with
a Retry-After of 10^12 seconds.

Afterwards each record must be accounted for: posted once, or reported once in
the error log with its place ("PostTweet", "PostTweet/Media") and the error's
message, never retried. Posts keep the order of the records, every request is
signed correctly, and Zentrel still posts the next record normally and ends
with status 0 on Vorlane's close message. No request follows a redirect.

Misskey and Bluesky take the same records meanwhile, their stand-ins refusing
posts with huge messages and messages full of control characters and giving
sessions with a DID that holds a line break (soak_services.py); each record
is posted or reported once there too, and Zentrel.ini is unharmed at the end.
The script prints a summary and exits non-zero when a check fails.
"""

import argparse
import collections
import datetime
import http
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from soak_services import SOAK_SERVICES, SECTIONS, ServiceSoak, service_fault  # noqa: E402
from zentrel_harness import ACCESS_TOKEN, DESTINATIONS, Rig, wait_until  # noqa: E402

KINDS = ("eew-picture", "eew", "kmm", "training", "cancel")
DEFAULT_FAULTS = ("200", "401", "500", "stall", "drop", "untrusted", "drip", "redirect", "huge")
SHORT_RECORDS = len(DEFAULT_FAULTS)

# The client gives up on a silent server after 20 s, and on one whose answer
# has not come whole after 20 s; a stall or a drip costs that much.
CLIENT_TIMEOUT_S = 20
STALLS = ("stall", "stall-connect", "drip")
# The largest answer the client takes.
MAX_ANSWER_BYTES = 4 * 1024 * 1024
# Faults after which no request reaches the stand-in.
CONNECTION_FAULTS = ("untrusted", "stall-connect")

# The hostile Mastodon instance: its figures, and the answers its requests
# meet in turn once the soak begins.
HOSTILE_MASTODON = {"characters_reserved_per_url": "2147483647", "max_characters": "80"}
MASTODON_FAULTS = ("pass", "pass", "ratelimit:Retry-After=1000000000000")

EPICENTRES = ("福島県沖", "石川県能登地方", "宮城県沖", "茨城県南部", "日向灘", "十勝沖")
BASE_TIME = datetime.datetime(2024, 3, 1, 9, 0, 0)


# ---- records -------------------------------------------------------------------

def stamp(when):
    return when.strftime("%Y%m%d%H%M%S")


class Record:
    """One numbered record, what it should become and the fault it meets."""

    def __init__(self, number, kind, fault):
        self.number = number
        self.kind = kind
        self.fault = fault
        self.picture = kind in ("eew-picture", "kmm")
        self.service_fault = service_fault(number, kind)
        self.line = self._line()

    def _line(self):
        n = self.number
        origin = BASE_TIME + datetime.timedelta(minutes=n)
        event = stamp(origin)
        if self.kind == "cancel":
            return "3,%s,%d" % (event, n)
        if self.kind == "kmm":
            return "5,%s,%d,%.1f,4,220325210154250083,%04d" % (
                stamp(origin + datetime.timedelta(seconds=5)), n, 2.0 + n % 5 * 0.5, n)
        tool = "1" if self.kind == "training" else "0"
        picture = "%04d" % n if self.picture else ""
        return ("%s,%s,%d,0,%s,%s,%s,%s,289,37.30N 141.20E,%.1f,40,3.0,4,80.5,153.2,0,,正常,%s,90"
                % (tool, event, n, stamp(origin + datetime.timedelta(seconds=10)),
                   stamp(origin + datetime.timedelta(seconds=11)), event,
                   EPICENTRES[n % len(EPICENTRES)], 4.0 + n % 30 / 10, picture))

    @property
    def place(self):
        # Texts stay below 140 UTF-16 units, so no record goes to PostTweetBig.
        return "PostTweet/Media" if self.picture else "PostTweet"

    @property
    def path(self):
        return "/1.1/statuses/update_with_media.json" if self.picture else "/1.1/statuses/update.json"

    @property
    def media(self):
        return "Img%04d.png" % self.number if self.picture else None

    @property
    def posts(self):
        return self.fault == "pass"

    def text_problem(self, status):
        """Why a posted text is not this record's, or "" when it is."""
        status = status or ""
        if self.kind == "cancel":
            return "" if status.startswith("【キャンセル】地震ID ") else "expected 【キャンセル】地震ID …"
        numbers = re.findall(r"第(\d+)報", status)
        if numbers != [str(self.number)]:
            return "report number %s, expected 第%d報" % (numbers or "missing", self.number)
        training = status.startswith("【訓練】")
        if training != (self.kind == "training"):
            return "the 【訓練】 tag is %s" % ("there" if training else "missing")
        return ""


def make_records(count, faults, first=1):
    return [Record(n, KINDS[(n - 1) % len(KINDS)], faults[(n - 1) % len(faults)])
            for n in range(first, first + count)]


def standin_fault(name):
    """The stand-in's name of a soak fault: 200 holds a place, other codes are answered."""
    if name == "200":
        return "pass"
    if re.fullmatch(r"[45][0-9][0-9]", name) and int(name) in set(http.HTTPStatus):
        return "status:" + name
    if name in ("stall", "stall-connect", "drop", "untrusted", "drip", "redirect", "huge"):
        return name
    raise argparse.ArgumentTypeError("unknown fault %r (200, a known 4xx or 5xx code, stall, "
                                     "stall-connect, drop, untrusted, drip, redirect, huge)" % name)


def shown_fault(fault):
    """A stand-in fault as the soak's options name it."""
    return "200" if fault == "pass" else fault.replace("status:", "")


SLOW_SERVER = "|".join(map(re.escape, ("Read timed out.",
                                         "Given up: the report's age limit was reached.")))


def expected_message(fault):
    """A pattern the error message of a fault must match."""
    code = re.fullmatch(r"status:(\d+)", fault)
    if code:
        status = int(code.group(1))
        return re.escape("HTTP/1.1 %d %s" % (status, http.HTTPStatus(status).phrase))
    return {
        # A stalled or dripping server: the client's time-out, or the report's
        # age limit when the report waited in the queue behind earlier stalls.
        "stall": SLOW_SERVER,
        "stall-connect": re.escape("Connect timed out."),
        "drop": re.escape("Connection closed before the answer arrived."),
        "untrusted": r"SSL handshake failed: .*certificate.*",
        "drip": SLOW_SERVER,
        "redirect": re.escape("HTTP/1.1 302 Found"),
        "huge": re.escape("The answer is larger than %d bytes." % MAX_ANSWER_BYTES),
    }[fault]


def shortened(text, limit=30):
    text = (text or "").replace("\r\n", " ")
    return text if len(text) <= limit else text[:limit] + "…"


# ---- what the rig saw -------------------------------------------------------------

class Observed:
    """Status updates at the stand-in and post reports in the logs, oldest first."""

    def __init__(self, rig, after_request):
        self.requests = rig.requests()[after_request:]
        self.updates = [r for r in self.requests if r["path"].startswith("/1.1/statuses/update")]
        # Twitter's lines; the other destinations' are ServiceSoak's and MastodonWalk's.
        others = tuple(SECTIONS[s] + "." for s in SOAK_SERVICES)
        self.errors = [rest for _, rest in rig.log_lines("ZentrelError.log")
                       if not rest.startswith(others) and not is_mastodon_line(rest)]
        self.infos = [rest for _, rest in rig.log_lines("ZentrelInfo.log")
                      if rest.startswith("Info: PostTweet")]

    def reports(self):
        return len(self.errors) + len(self.infos)


class Walk:
    """Matches the records, in order, against what was observed."""

    def __init__(self, observed):
        self.o = observed
        self.update = self.error = self.info = 0
        self.problems = []

    def next_update(self):
        if self.update >= len(self.o.updates):
            return None
        self.update += 1
        return self.o.updates[self.update - 1]

    def next_error(self):
        if self.error >= len(self.o.errors):
            return None
        self.error += 1
        return self.o.errors[self.error - 1]

    def next_info(self):
        if self.info >= len(self.o.infos):
            return None
        self.info += 1
        return self.o.infos[self.info - 1]

    def record(self, rec):
        """The outcome of one record and what is wrong with it (empty list: nothing)."""
        wrong = []
        if rec.fault not in CONNECTION_FAULTS:
            wrong += self.request_problems(rec, self.next_update())
        if rec.posts:
            info = self.next_info()
            if info != "Info: %s:OK" % rec.place:
                wrong.append("info log: %r, expected %r" % (info, "Info: %s:OK" % rec.place))
            return "posted", wrong
        error = self.next_error()
        if error is None:
            return "no error-log line", wrong + ["not reported in the error log"]
        place, _, message = error.partition(":")
        if place != rec.place:
            wrong.append("error-log place %r, expected %r" % (place, rec.place))
        if not re.fullmatch(expected_message(rec.fault), message):
            wrong.append("error message %r does not match %r" % (message, expected_message(rec.fault)))
        return "%s: %s" % (place, message), wrong

    @staticmethod
    def request_problems(rec, request):
        if request is None:
            return ["no request reached the stand-in"]
        wrong = []
        if request["path"] != rec.path:
            wrong.append("went to %s" % request["path"])
        problem = rec.text_problem(request.get("status"))
        if problem:
            wrong.append("text %r: %s" % (shortened(request.get("status")), problem))
        media = (request.get("media") or {}).get("name")
        if media != rec.media:
            wrong.append("picture %r, expected %r" % (media, rec.media))
        if request.get("fault") != rec.fault:
            wrong.append("met fault %r, expected %r (a request was added or lost)"
                         % (request.get("fault"), rec.fault))
        if rec.posts and request.get("answer") != 200:
            wrong.append("answered %s" % request.get("answer"))
        return wrong

    def leftovers(self):
        left = []
        left += ["extra request: %s %r" % (r["path"], shortened(r.get("status")))
                 for r in self.o.updates[self.update:]]
        left += ["extra error-log line: %s" % e for e in self.o.errors[self.error:]]
        left += ["extra info-log line: %s" % i for i in self.o.infos[self.info:]]
        return left


# ---- the hostile Mastodon instance -------------------------------------------------

def is_mastodon_line(rest):
    """Whether a log line (after its time stamp) is the Mastodon destination's."""
    place = rest.partition(":")[0]
    if place.startswith(("Info: ", "Error: ")):
        place = place.partition(" ")[2]
    return place.startswith("Mastodon.") or place == "Posting.Mastodon"


def start_hostile_mastodon(rig):
    rig.start_service("mastodon", options=HOSTILE_MASTODON)


def queue_mastodon_faults(rig, count):
    """Once the instance's limits were asked: the answers for the next requests."""
    asked = wait_until(lambda: any(r["path"] == "/api/v2/instance"
                                   for r in rig.service_requests("mastodon")), 30, step=0.1)
    rig.queue_service_faults("mastodon", [MASTODON_FAULTS[n % len(MASTODON_FAULTS)]
                                          for n in range(count)])
    return asked


class MastodonWalk:
    """Each record reached Mastodon's destination and came out of it once: posted
    (an info line), or failed (one error line: the status refused, or the report
    given up); notes beside an outcome (a cut text, a picture left out) are no
    outcome. Statuses keep the records' order and none was made twice."""

    OUTCOME_PLACES = ("Mastodon.PostStatus", "Posting.Mastodon")
    NOTES = ("the text is longer than the instance's limit",
             "the picture could not be attached")

    def __init__(self, rig):
        self.errors = [rest for _, rest in rig.log_lines("ZentrelError.log")
                       if is_mastodon_line(rest)]
        self.posted = [rest for _, rest in rig.log_lines("ZentrelInfo.log")
                       if rest.startswith("Info: Mastodon.PostStatus:")]
        self.statuses = [r for r in rig.service_requests("mastodon") if r.get("created")]

    def failures(self):
        return [e for e in self.errors if e.partition(":")[0] in self.OUTCOME_PLACES
                and not e.partition(":")[2].startswith(self.NOTES)]

    def notes(self):
        return [e for e in self.errors if e not in self.failures()]

    def outcomes(self):
        return len(self.posted) + len(self.failures())

    def problems(self, records):
        wrong = []
        if self.outcomes() != len(records):
            wrong.append("%d outcomes for %d records (%d posted, %d failed)"
                         % (self.outcomes(), len(records), len(self.posted), len(self.failures())))
        strange = [n for n in self.notes() if not n.partition(":")[2].startswith(self.NOTES)]
        wrong += ["unexpected line: %s" % n for n in strange[:3]]
        numbers = [int(m) for r in self.statuses for m in re.findall(r"第(\d+)報", r.get("status") or "")]
        if numbers != sorted(set(numbers)):
            wrong.append("statuses out of order or made twice: %s" % numbers)
        if len(self.statuses) != len(self.posted):
            wrong.append("%d statuses made, %d reported posted" % (len(self.statuses),
                                                                  len(self.posted)))
        # CR LF is one character to the instance.
        too_long = [r.get("status") for r in self.statuses
                    if len((r.get("status") or "").replace("\r\n", "\n"))
                    > int(HOSTILE_MASTODON["max_characters"])]
        wrong += ["a status over the instance's limit: %r" % shortened(t) for t in too_long[:2]]
        return wrong



# ---- the run ----------------------------------------------------------------------

class Soak:
    def __init__(self, rig, records, pace_ms):
        self.rig = rig
        self.records = records
        self.pace = pace_ms / 1000.0
        self.checks = []  # (passed, name, detail)
        self.sent = []    # when each record's data message went out
        self.sim = None
        self.sim_errors = os.path.join(rig.work, "vorlane-sim.err")
        self.after_startup = 0
        self.descriptors = {}  # "before" and "after" the soak
        self.rss_kb = {}
        self.services = ServiceSoak(rig)

    def check(self, passed, name, detail=""):
        self.checks.append((bool(passed), name, detail))
        return passed

    # -- phases --
    def start(self):
        self.rig.start_standin()
        self.services.start()
        start_hostile_mastodon(self.rig)
        self.rig.prepare_appdir(pictures=len(self.records) + 1,
                                services=SOAK_SERVICES + ("mastodon",))
        self.rig.start_zentrel()
        self.sim = self.rig.open_sim(stderr=open(self.sim_errors, "w"))
        # The start-up check reads the configuration 10 s after start; faults are
        # queued after it, so that each one meets the post it is meant for.
        seen = wait_until(lambda: any(r["path"] == "/1.1/help/configuration.json"
                                      for r in self.rig.requests()), 30, step=0.1)
        self.check(seen, "start-up configuration read before the faults were queued")
        self.after_startup = len(self.rig.requests())
        self.rig.queue_faults(r.fault for r in self.records)
        self.services.queue(self.records)
        self.check(queue_mastodon_faults(self.rig, len(self.records) * 2),
                   "Mastodon's limits asked before its faults were queued")
        self.take_resources("before")

    def take_resources(self, moment):
        if self.rig.zentrel_running():
            self.descriptors[moment] = self.rig.zentrel_descriptors()
            self.rss_kb[moment] = self.rig.zentrel_rss_kb()

    def command(self, line):
        self.sim.stdin.write(line + "\n")
        self.sim.stdin.flush()

    def feed(self):
        for rec in self.records:
            self.command("record " + rec.line)
            self.sent.append(time.time())
            time.sleep(self.pace)

    def wait_for_reports(self, count, timeout):
        return wait_until(lambda: Observed(self.rig, self.after_startup).reports() >= count
                          or not self.rig.zentrel_running(), timeout, step=0.1)

    def settle(self):
        # A few dispatch ticks more, so that a late double post would show.
        time.sleep(1.5)

    def soak(self):
        stalls = sum(1 for r in self.records if r.fault in STALLS)
        timeout = 30 + stalls * (CLIENT_TIMEOUT_S + 5) + len(self.records) * 2
        self.feed()
        done = self.wait_for_reports(len(self.records), timeout)
        self.check(done, "no hang: every record handled", "gave up waiting after %d s" % timeout)
        done = wait_until(lambda: self.services.done(len(self.records)), 60, step=0.1)
        self.check(done, "no hang on the other destinations: every record handled")
        self.settle()
        status = self.rig.zentrel.poll()
        self.check(status is None, "Zentrel still running after the faults",
                   "ended with status %s" % status)

    def next_record(self, number):
        """One more EEW record with a picture after the faults; True when it was reported."""
        nxt = Record(number, "eew-picture", "pass")
        nxt.service_fault = "200"
        self.rig.queue_faults([nxt.fault])
        # The list holds 31 entries; Vorlane clears a full list and says so first.
        self.command("clear-init")
        self.command("record " + nxt.line)
        reported = wait_until(lambda: Observed(self.rig, self.after_startup).reports()
                              > len(self.records) and self.services.done(len(self.records) + 1),
                              30, step=0.1)
        self.settle()
        self.take_resources("after")
        return nxt, reported

    def close(self):
        self.command("close")
        self.sim.stdin.close()
        status = self.rig.wait_zentrel_end(30)
        self.sim.wait(10)
        self.check(status == 0, "closed through WM_LINK_CLOSE with exit status 0",
                   "still running" if status is None else "exit status %s" % status)
        settings = self.rig.read_app_file("Zentrel.ini")
        kept = all(expected in settings
                   for expected in ("AccessToken=%s\n" % ACCESS_TOKEN, "[Mastodon]\nEnabled=1\n"))
        self.check(kept, "settings written at the end, token pair and Mastodon kept")
        self.services.check_settings(self.check)

    # -- evaluation --
    def evaluate(self, nxt, nxt_reported):
        observed = Observed(self.rig, self.after_startup)
        walk = Walk(observed)
        rows = []
        bad_records = 0
        for rec in self.records:
            outcome, wrong = walk.record(rec)
            bad_records += bool(wrong)
            rows.append((rec, outcome, wrong))
        outcome, wrong = walk.record(nxt)
        rows.append((nxt, outcome, wrong))
        leftovers = walk.leftovers()

        posted = sum(1 for rec, _, w in rows[:-1] if rec.posts and not w)
        reported = sum(1 for rec, _, w in rows[:-1] if not rec.posts and not w)
        self.check(bad_records == 0, "every record accounted for (%d posted, %d reported once "
                   "in the error log)" % (posted, reported),
                   "%d record(s) wrong" % bad_records if bad_records else "")
        self.check(not leftovers, "no double post, no extra report, nothing retried",
                   "; ".join(leftovers[:5]))
        order = [int(m) for r in observed.updates for m in re.findall(r"第(\d+)報", r.get("status") or "")]
        self.check(order == sorted(order), "posts in the order of the records",
                   "report numbers %s" % order)
        unverified = [r for r in observed.requests if not r["verified"]]
        self.check(not unverified, "every request's signature verified (%d requests)"
                   % len(observed.requests),
                   "; ".join("%s: %s" % (r["path"], r["reason"]) for r in unverified[:3]))
        followed = [r for r in observed.requests if r.get("elsewhere")]
        self.check(not followed, "no request followed a redirect to another host",
                   "; ".join("%s with headers %s" % (r["path"], [h[0] for h in r["headers"]])
                             for r in followed[:2]))
        self.check(nxt_reported and not wrong, "the next record (%d) posted normally" % nxt.number,
                   "; ".join(wrong))
        self.services.evaluate(self.records + [nxt], self.check)
        # A 429 may hold the instance's queue for its capped wait (60 s).
        wait_until(lambda: MastodonWalk(self.rig).outcomes() > len(self.records), 90, step=0.1)
        mastodon = MastodonWalk(self.rig)
        wrong = mastodon.problems(self.records + [nxt])
        self.check(not wrong, "every record posted to the hostile Mastodon or reported once, in "
                   "order (%d posted, %d failed)" % (len(mastodon.posted), len(mastodon.failures())),
                   "; ".join(wrong))
        self.check_descriptors()
        self.check_stderr()
        sim_errors = open(self.sim_errors, encoding="utf-8", errors="replace").read().strip()
        self.check(not sim_errors, "vorlane-sim delivered every record and message", sim_errors)
        return rows, observed

    def check_descriptors(self):
        before = self.descriptors.get("before")
        after = self.descriptors.get("after")
        if before is None or after is None:
            self.check(False, "no descriptor left open by the exchanges", "Zentrel was not running")
            return
        # The shared list is opened when Vorlane's first data message arrives.
        left = [t for t in (collections.Counter(after) - collections.Counter(before)).elements()
                if not t.startswith("/dev/shm/")]
        # Each destination keeps its connection to its host open, and opens it
        # again when a fault closed it: which of those are open at a moment
        # varies by one per destination; an exchange that left its socket
        # behind would show as more.
        sockets = [t for t in left if t.startswith("socket:")]
        left = [t for t in left if not t.startswith("socket:")] + sockets[len(DESTINATIONS):]
        self.check(not left, "no descriptor left open by the exchanges (%d before, %d after)"
                   % (len(before), len(after)), ", ".join(left[:5]))

    def zentrel_stderr(self):
        path = os.path.join(self.rig.work, "zentrel.err")
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def check_stderr(self):
        # Meaningful with a sanitizer build (--build-dir): UBSan reports and goes on.
        reports = [line for line in self.zentrel_stderr()
                   if "runtime error:" in line or "Sanitizer" in line]
        self.check(not reports, "no sanitizer report from Zentrel", "; ".join(reports[:3]))

    def stall_gaps(self, observed):
        """Seconds from each stalled or dripped request to the request after it."""
        updates = observed.updates
        return [updates[i + 1]["received"] - r["received"] for i, r in enumerate(updates[:-1])
                if r.get("fault") in ("stall", "drip")]

    def queue_depth(self, observed):
        """About how many records waited in Zentrel's queue at most (the stalls fill it)."""
        taken = sorted(r["received"] for r in observed.updates)
        if not taken or not self.sent:
            return 0
        return max(sum(1 for s in self.sent if s <= t) - sum(1 for u in taken if u < t)
                   for t in taken)


# ---- output -----------------------------------------------------------------------

def print_table(rows):
    print("  #  kind         fault          outcome")
    for rec, outcome, wrong in rows:
        print("%3d  %-12s %-14s %s%s" % (rec.number, rec.kind, shown_fault(rec.fault), outcome,
                                        "" if not wrong else "   <-- " + "; ".join(wrong)))


def print_summary(soak, rows, observed, elapsed):
    print("== records")
    print_table(rows)
    by_fault = {}
    for rec, _, wrong in rows[:-1]:
        name = shown_fault(rec.fault)
        good, total = by_fault.get(name, (0, 0))
        by_fault[name] = (good + (not wrong), total + 1)
    print("== by fault: " + ", ".join("%s %d/%d" % (k, g, t) for k, (g, t) in by_fault.items()))
    print("== about %d records waited in Zentrel's queue at most" % soak.queue_depth(observed))
    gaps = soak.stall_gaps(observed)
    if gaps:
        print("== after a stall or a drip the next request came %.1f to %.1f s later "
              "(client time-out and deadline %d s)" % (min(gaps), max(gaps), CLIENT_TIMEOUT_S))
    stderr = soak.zentrel_stderr()
    if stderr:
        print("== Zentrel's standard error (%d lines)" % len(stderr))
        for line in stderr[:10]:
            print("   " + line)
    for line in soak.services.summary:
        print("== " + line)
    if len(soak.rss_kb) == 2:
        print("== Zentrel's resident memory: %d kB before the records, %d kB after"
              % (soak.rss_kb["before"], soak.rss_kb["after"]))
    print("== checks")
    for passed, name, detail in soak.checks:
        print("%s  %s%s" % ("PASS" if passed else "FAIL", name, "" if passed or not detail
                            else " (" + detail + ")"))
    failed = sum(1 for passed, _, _ in soak.checks if not passed)
    print("== %d records, %d checks, %d failed, %.1f s" % (len(rows) - 1, len(soak.checks),
                                                         failed, elapsed))
    return failed


def print_logs(rig):
    for path in (os.path.join(rig.appdir, "ZentrelError.log"), os.path.join(rig.work, "zentrel.err")):
        if os.path.exists(path):
            print("== %s" % os.path.basename(path))
            with open(path, encoding="utf-8", errors="replace") as f:
                print(f.read().replace("\r\n", "\n"), end="")


# ---- entry ------------------------------------------------------------------------

def parse_options(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--records", type=int, default=31,
                        help="how many records to feed (default 31, at most 31: one shared list)")
    parser.add_argument("--faults", default=",".join(DEFAULT_FAULTS),
                        help="the stand-in's answers, cycled over the records: 200, a 4xx or 5xx "
                             "code, stall, stall-connect, drop, untrusted, drip, redirect, huge "
                             "(default %(default)s)")
    parser.add_argument("--short", action="store_true",
                        help="%d records (each default fault once): the form the test "
                             "suite runs" % SHORT_RECORDS)
    parser.add_argument("--pace", type=int, default=300,
                        help="milliseconds between two records (default %(default)s)")
    parser.add_argument("--build-dir", help="the build folder (default: build/ or $ZENTREL_BUILD_DIR)")
    options = parser.parse_args(argv)
    if options.short:
        options.records = SHORT_RECORDS
    if not 1 <= options.records <= 31:
        parser.error("--records must lie in 1 to 31")
    try:
        options.faults = [standin_fault(f.strip()) for f in options.faults.split(",") if f.strip()]
    except argparse.ArgumentTypeError as error:
        parser.error(str(error))
    if not options.faults:
        parser.error("--faults names no fault")
    return options


def main(argv):
    options = parse_options(argv)
    began = time.monotonic()
    records = make_records(options.records, options.faults)
    with Rig(build_dir=options.build_dir, offscreen=True) as rig:
        soak = Soak(rig, records, options.pace)
        print("== soak: %d records, faults %s"
              % (len(records), ", ".join(shown_fault(f) for f in options.faults)))
        soak.start()
        soak.soak()
        nxt, reported = soak.next_record(len(records) + 1)
        rows, observed = soak.evaluate(nxt, reported)
        soak.close()
        failed = print_summary(soak, rows, observed, time.monotonic() - began)
        if failed:
            print_logs(rig)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
