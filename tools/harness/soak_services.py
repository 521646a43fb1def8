"""The soak's other destinations: Misskey and Bluesky take the same records
while their stand-ins answer as broken or hostile servers do.

Each record meets one of SERVICE_FAULTS on each service, cycled over the
records: "200" (answered as usual), "huge-message" (the post is refused with a
message of 4,000,000 characters), "control-message" (refused with a message
holding CR LF, a forged log line, escapes and direction overrides) and, on
Bluesky, "did-newline" (a session refresh gives a DID with a line break and a
[Posting] section after it). The Bluesky stand-in lets an access token serve
one call only, so that every record after the first renews the session.

Afterwards each record must be posted once, or reported once in the error log
as one short line of the service's place, in order; a refused session is never
kept, and Zentrel.ini holds its sections and nothing else.
"""

import re

SOAK_SERVICES = ("misskey", "bluesky")
SERVICE_FAULTS = ("200", "huge-message", "control-message", "did-newline")
MESSAGE_FAULTS = ("huge-message", "control-message")
SECTIONS = {"misskey": "Misskey", "bluesky": "Bluesky"}
PLACES = {"misskey": "Misskey.CreateNote", "bluesky": "Bluesky.CreateRecord"}
STANDIN_OPTIONS = {"misskey": {}, "bluesky": {"access_uses": "1"}}
BLUESKY_DID = "did:plc:zentrelstandin00000001"

# What each refusal must read as in the error log, after the place: one line,
# the message cut to 300 characters ("…" after them), nothing forged.
FORGED_SHOWN = ("refused 2024/01/01 00:00:00-Info: FORGED.PostStatus:OK [31mred [0m evil "
                "isolated end")
STATUS_SHOWN = {"misskey": "400 HOSTILE: ", "bluesky": "HTTP/1.1 400 Bad Request: InvalidRequest: "}
LONGEST_MESSAGE = 301


def service_fault(number, kind):
    """The fault a record meets on the services: cycled; a cancel (its text
    names no report to aim at) always meets "200"."""
    return "200" if kind == "cancel" else SERVICE_FAULTS[(number - 1) % len(SERVICE_FAULTS)]


def expected_message(service, fault):
    """A pattern the error message of a refused post must match."""
    if fault == "huge-message":
        return re.escape(STATUS_SHOWN[service] + "refused ") + "x+…"
    return re.escape(STATUS_SHOWN[service] + FORGED_SHOWN)


def standin_faults(service, record):
    """The stand-in faults that meet a record: aimed at its post by its report
    number, or at the next renewal of the session."""
    fault = record.service_fault
    if fault in MESSAGE_FAULTS:
        return ["hostile:%s@第%d報" % (fault, record.number)]
    if fault == "did-newline" and service == "bluesky":
        return ["hostile:value-newline@refreshSession"]
    return []


def settings_problems(text):
    """What is wrong with the settings file Zentrel wrote: a line that is
    neither a section nor a key, a section twice or one that is not Zentrel's,
    a DID that is not the stand-in's."""
    problems = []
    sections = []
    for line in text.splitlines():
        if not line.strip():
            continue
        section = re.fullmatch(r"\[(.+)\]", line)
        if section:
            sections.append(section.group(1))
        elif not re.fullmatch(r"[A-Za-z0-9_]+=.*", line):
            problems.append("a line that is no key: %r" % line[:60])
    for name in set(sections):
        if sections.count(name) > 1:
            problems.append("section [%s] %d times" % (name, sections.count(name)))
    unknown = set(sections) - {"MainForm", "Contents", "Twitter", "Posting", "Mastodon", "Misskey",
                               "Bluesky"}
    problems += ["a section not Zentrel's: [%s]" % name for name in sorted(unknown)]
    dids = re.findall(r"^Did=(.*)$", text, re.M)
    if dids != [BLUESKY_DID]:
        problems.append("Did=%r, expected the stand-in's" % [d[:60] for d in dids])
    return problems


class ServiceSoak:
    def __init__(self, rig):
        self.rig = rig
        self.summary = []  # one line per service, for the soak's summary

    def start(self):
        """The stand-ins; call before the settings file is prepared."""
        for service in SOAK_SERVICES:
            self.rig.start_service(service, options=STANDIN_OPTIONS[service])

    def queue(self, records):
        for service in SOAK_SERVICES:
            faults = [f for rec in records for f in standin_faults(service, rec)]
            if faults:
                self.rig.queue_service_faults(service, faults)

    def errors(self, service):
        prefix = SECTIONS[service] + "."
        return [rest for _, rest in self.rig.log_lines("ZentrelError.log")
                if rest.startswith(prefix)]

    def reports(self, service):
        return len(self.rig.destination_posts(service)) + len(self.errors(service))

    def done(self, count):
        return all(self.reports(service) >= count for service in SOAK_SERVICES)

    def walk(self, service, records):
        """(rows, leftovers): each record's outcome and what is wrong with it."""
        posts = self.rig.destination_posts(service)
        errors = self.errors(service)
        rows = []
        for rec in records:
            if rec.service_fault in MESSAGE_FAULTS:
                rows.append(self.refused(service, rec, errors.pop(0) if errors else None))
            else:
                rows.append(self.posted(rec, posts.pop(0) if posts else None))
        leftovers = ["extra %s post: %r" % (service, p["text"][:40]) for p in posts]
        leftovers += ["extra error-log line: %s" % e[:100] for e in errors]
        return rows, leftovers

    @staticmethod
    def posted(rec, post):
        if post is None:
            return rec, "not posted", ["no post"]
        problem = rec.text_problem(post["text"])
        return rec, "posted", [problem] if problem else []

    @staticmethod
    def refused(service, rec, error):
        if error is None:
            return rec, "no error-log line", ["not reported in the error log"]
        place, _, message = error.partition(":")
        wrong = []
        if place != PLACES[service]:
            wrong.append("error-log place %r, expected %r" % (place, PLACES[service]))
        if len(message) > LONGEST_MESSAGE:
            wrong.append("a message of %d characters" % len(message))
        if not re.fullmatch(expected_message(service, rec.service_fault), message):
            wrong.append("error message %r" % message[:120])
        return rec, "%s: %s" % (place, message[:60]), wrong

    def evaluate(self, records, check):
        for service in SOAK_SERVICES:
            rows, leftovers = self.walk(service, records)
            bad = [(rec, wrong) for rec, _, wrong in rows if wrong]
            self.summary.append("%s: %d posted, %d refused and reported (%s)" % (
                SECTIONS[service], sum(1 for _, outcome, _ in rows if outcome == "posted"),
                sum(1 for rec in records if rec.service_fault in MESSAGE_FAULTS),
                ", ".join("%s %d" % (f, sum(1 for rec in records if rec.service_fault == f))
                          for f in SERVICE_FAULTS)))
            check(not bad, "%s: every record posted or reported once in one short line"
                  % SECTIONS[service],
                  "; ".join("%d: %s" % (rec.number, "; ".join(w)) for rec, w in bad[:4]))
            check(not leftovers, "%s: no double post, no extra report" % SECTIONS[service],
                  "; ".join(leftovers[:4]))
            order = [int(m) for p in self.rig.destination_posts(service)
                     for m in re.findall(r"第(\d+)報", p["text"])]
            check(order == sorted(order), "%s: posts in the order of the records"
                  % SECTIONS[service], "report numbers %s" % order)
        logins = [r for r in self.rig.service_requests("bluesky")
                  if r["path"].endswith("createSession")]
        renewals = sum(1 for rec in records if rec.service_fault == "did-newline")
        check(len(logins) == 1 + renewals, "Bluesky: each refused session replaced by a login",
              "%d logins for %d refused renewals" % (len(logins), renewals))

    def check_settings(self, check):
        problems = settings_problems(self.rig.read_app_file("Zentrel.ini"))
        check(not problems, "Zentrel.ini unharmed: its sections and keys, the stand-in's DID",
              "; ".join(problems[:4]))
