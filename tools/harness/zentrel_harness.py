"""A whole Zentrel installation on this machine, for the demo, benchmarks and soaks.

The API stand-in plays Twitter on 127.0.0.1, Zentrel runs from the build with
its own AppDir and runtime folder (settings holding the stand-in's token pair),
and vorlane-sim plays Vorlane. On request more stand-ins play Mastodon, Misskey
and Bluesky beside it, and the P2P地震情報 stand-in serves Zentrel's feed, with
one CA for all, and the settings connect Zentrel to them. Everything lives in a
temporary folder that goes away with the Rig.
"""

import argparse
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PYTHON = "/usr/bin/python3"

# The stand-in's test credentials: they open nothing but the stand-in.
CONSUMER_KEY = "StandinConsumerKey001"
CONSUMER_SECRET = "StandinConsumerSecretForTestsOnly0123456789"
ACCESS_TOKEN = "1234567890-StandinAccessToken"
ACCESS_SECRET = "StandinAccessTokenSecretForTestsOnly"

# The other services' stand-ins, by their names in the settings file, and the
# accounts they accept (see tools/api-standin/services/).
SERVICES = ("mastodon", "misskey", "bluesky")
DESTINATIONS = ("twitter",) + SERVICES
SECTIONS = {"twitter": "Twitter", "mastodon": "Mastodon", "misskey": "Misskey",
            "bluesky": "Bluesky"}
MASTODON_TOKEN = "StandinMastodonAccessToken0123456789"
MISSKEY_TOKEN = "MisskeyStandinToken0123456789abcdef"
BLUESKY_HANDLE = "zentrel.standin.test"
BLUESKY_APP_PASSWORD = "abcd-efgh-ijkl-mnop"


def write_png(path, rgb):
    """A small solid-colour PNG, so that picture posts have a real file to send."""
    w = h = 32
    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def standin_arguments(state_file, records_file):
    """The API stand-in's command line, with the test credentials."""
    return [PYTHON, os.path.join(ROOT, "tools", "api-standin", "api_standin.py"),
            "--state-file", state_file, "--record-file", records_file,
            "--consumer-key", CONSUMER_KEY, "--consumer-secret", CONSUMER_SECRET,
            "--access-token", ACCESS_TOKEN, "--access-token-secret", ACCESS_SECRET]


def service_arguments(service, state_file, records_file, options=None):
    """The command line of a stand-in for Mastodon, Misskey or Bluesky."""
    args = [PYTHON, os.path.join(ROOT, "tools", "api-standin", "api_standin.py"),
            "--service", service, "--state-file", state_file, "--record-file", records_file]
    for name, value in (options or {}).items():
        args += ["--service-option", "%s=%s" % (name, value)]
    return args


def standin_environment(state, enciphered_consumer_secret, address="127.0.0.1"):
    """What points Zentrel at a running stand-in (state: its state file's content)."""
    host = "%s:%d" % (address, state["port"])
    return dict(ZENTREL_API_HOST=host, ZENTREL_WEB_HOST=host, ZENTREL_CA_FILE=state["ca_file"],
                ZENTREL_CONSUMER_KEY=CONSUMER_KEY,
                ZENTREL_CONSUMER_SECRET=enciphered_consumer_secret)


def twitter_post(record):
    media = record.get("media")
    return {"id": None, "text": record.get("status") or "",
            "picture": {"name": media["name"], "size": media["size"], "type": None}
            if media else None,
            # The stand-in numbers the tweets it took from 1, as the list does.
            "reply_to": int(record["reply_to"]) if record.get("reply_to") else None,
            "received": record["received"], "record": record}


def service_posts(service, requests):
    """The posts a Mastodon, Misskey or Bluesky stand-in made (see destination_posts)."""
    pictures = {}  # the service's id of an uploaded picture -> its picture
    posts = []
    for r in requests:
        if service == "mastodon" and r.get("media"):
            media = r["media"]
            pictures[media["id"]] = {"name": media["filename"], "size": media["size"],
                                     "type": media["content_type"]}
        elif service == "misskey" and r.get("file_id"):
            part = next((p for p in r.get("parts") or [] if p.get("name") == "file"), {})
            # A recorded part shows the size of its bytes as "data".
            pictures[r["file_id"]] = {"name": part.get("filename"), "size": part.get("data"),
                                      "type": part.get("content_type")}
        post = made_post(service, r, pictures)
        if post is not None:
            posts.append(post)
    numbers = {post["id"]: n for n, post in enumerate(posts, 1)}
    for post in posts:
        post["reply_to"] = numbers.get(post["reply_to"], post["reply_to"])
    return posts


def made_post(service, r, pictures):
    """A post the request made on the stand-in, or None; reply_to still the service's id."""
    if service == "mastodon" and r.get("created"):
        ids = r.get("media_ids") or []
        return {"id": r["created"], "text": r.get("status") or "",
                "picture": pictures.get(str(ids[0])) if ids else None,
                "reply_to": r.get("reply_to"), "received": r["received"], "record": r}
    if service == "misskey" and r.get("note_id"):
        body = r.get("json") or {}
        ids = body.get("fileIds") or []
        return {"id": r["note_id"], "text": body.get("text") or "",
                "picture": pictures.get(ids[0]) if ids else None,
                "reply_to": body.get("replyId"), "received": r["received"], "record": r}
    if service == "bluesky" and r.get("created"):
        record = (r.get("json") or {}).get("record") or {}
        images = (record.get("embed") or {}).get("images") or []
        blob = images[0].get("image") or {} if images else None
        parent = ((record.get("reply") or {}).get("parent") or {}).get("uri")
        return {"id": r["created"], "text": record.get("text") or "",
                "picture": {"name": None, "size": blob.get("size"), "type": blob.get("mimeType"),
                            "alt": images[0].get("alt")} if images else None,
                "reply_to": parent, "received": r["received"], "record": r}
    return None


def run_tests(description):
    """unittest.main for a whole-program test file; --build-dir names the build
    tree every Rig of the run uses."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--build-dir")
    options, rest = parser.parse_known_args()
    if options.build_dir:
        os.environ["ZENTREL_BUILD_DIR"] = options.build_dir
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)


def post_faults(control_port, faults):
    """Queues faults on a stand-in through its control port."""
    body = json.dumps(list(faults), ensure_ascii=False).encode("utf-8")
    url = "http://127.0.0.1:%d/faults" % control_port
    urllib.request.urlopen(urllib.request.Request(url, data=body, method="POST"), timeout=10).read()


def read_records(path):
    """A stand-in's request records; a line it is still writing (no line
    break yet) is left out."""
    if not os.path.exists(path):
        return []
    # A line cut short may also end inside a character.
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")[:-1]
    return [json.loads(line) for line in lines if line.strip()]


def wait_until(predicate, timeout, step=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


class Rig:
    """server_prefix and program_prefix go before the command lines of the
    stand-ins and of Zentrel (["ip", "netns", "exec", NAME] puts them in a
    network namespace); the stand-ins then listen on address and take
    server_arguments besides their own. With own_shared_memory (as root),
    Zentrel and vorlane-sim share a /dev/shm of their own, so that no other
    rig on this machine using Vorlane's mapping name meddles with theirs."""

    def __init__(self, build_dir=None, offscreen=None, server_prefix=(), program_prefix=(),
                 address="127.0.0.1", server_arguments=(), own_shared_memory=False):
        self.build = os.path.abspath(build_dir or os.environ.get("ZENTREL_BUILD_DIR")
                                     or os.path.join(ROOT, "build"))
        self.work = tempfile.mkdtemp(prefix="zentrel-rig.")
        self.appdir = os.path.join(self.work, "app")
        self.runtime = os.path.join(self.work, "run")
        os.makedirs(os.path.join(self.appdir, "UpImages"))
        os.makedirs(self.runtime, mode=0o700)
        if offscreen is None:
            offscreen = not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))
        self.offscreen = offscreen
        self.standin = None
        self.state = None
        self.zentrel = None
        # Stand-ins made on one folder share one CA, so ZENTREL_CA_FILE trusts them all.
        self.cert_dir = os.path.join(self.work, "certs")
        self.services = {}  # name -> {"process", "state", "records_file"}
        self.p2p = None
        self.p2p_state = None
        self.server_prefix = list(server_prefix)
        self.program_prefix = list(program_prefix)
        self.address = address
        self.server_arguments = list(server_arguments)
        self.own_shared_memory = own_shared_memory
        if address != "127.0.0.1":
            self.server_arguments += ["--bind", address]

    # -- paths -------------------------------------------------------------
    def binary(self, relative):
        return os.path.join(self.build, relative)

    @property
    def socket(self):
        return os.path.join(self.runtime, "zentrel", "TMainForm.ZentrelForVorlane")

    @property
    def records_file(self):
        return os.path.join(self.work, "requests.jsonl")

    # -- the API stand-in ----------------------------------------------------
    def start_standin(self, faults=(), stall_seconds=None, only_v2=False):
        state_file = os.path.join(self.work, "standin.json")
        args = standin_arguments(state_file, self.records_file) + ["--cert-dir", self.cert_dir]
        if faults:
            args += ["--faults", ",".join(faults)]
        if stall_seconds is not None:
            args += ["--stall-seconds", str(stall_seconds)]
        if only_v2:
            args += ["--only-v2"]
        self.standin, self.state = self._launch(args, state_file, "standin.log", "the API stand-in")

    def _launch(self, args, state_file, log_name, label):
        args = self.server_prefix + args + self.server_arguments
        with open(os.path.join(self.work, log_name), "w") as log:
            process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log)
        if not wait_until(lambda: os.path.exists(state_file) or process.poll() is not None, 20) \
                or process.poll() is not None:
            raise RuntimeError("%s did not start" % label)
        with open(state_file) as f:
            return process, json.load(f)

    def start_service(self, service, faults=(), options=None):
        """A stand-in for Mastodon, Misskey or Bluesky on the Twitter one's CA."""
        state_file = os.path.join(self.work, "%s.json" % service)
        records_file = os.path.join(self.work, "%s-requests.jsonl" % service)
        os.makedirs(self.cert_dir, exist_ok=True)
        args = service_arguments(service, state_file, records_file, options)
        args += ["--cert-dir", self.cert_dir]
        if faults:
            args += ["--faults", ",".join(faults)]
        process, state = self._launch(args, state_file, "%s.log" % service,
                                      "the %s stand-in" % SECTIONS[service])
        self.services[service] = {"process": process, "state": state, "records_file": records_file}

    def start_services(self, services=SERVICES):
        for service in services:
            self.start_service(service)

    # -- the P2P地震情報 stand-in ------------------------------------------------
    def start_p2p_standin(self):
        """The feed's server (tools/p2p-standin) on the API stand-ins' CA."""
        state_file = os.path.join(self.work, "p2p.json")
        os.makedirs(self.cert_dir, exist_ok=True)
        args = [PYTHON, os.path.join(ROOT, "tools", "p2p-standin", "p2p_standin.py"),
                "--state-file", state_file, "--cert-dir", self.cert_dir]
        self.p2p, self.p2p_state = self._launch(args, state_file, "p2p.log",
                                                "the P2P stand-in")

    def feed_section(self):
        """The settings section that turns the feed on against the P2P stand-in."""
        return "[Feed]\nP2PQuake=1\nP2PQuakeHost=127.0.0.1:%d\n" % self.p2p_state["port"]

    def p2p_connections(self):
        url = "http://127.0.0.1:%d/state" % self.p2p_state["control_port"]
        with urllib.request.urlopen(url, timeout=10) as answer:
            return json.loads(answer.read())["connections"]

    def replay_feed(self, path, pace=1000):
        """Sends the messages of a file to the feed's clients, times moved to now."""
        subprocess.run([PYTHON, os.path.join(ROOT, "tools", "p2p-standin", "p2p_replay.py"),
                        "--state-file", os.path.join(self.work, "p2p.json"), "--now",
                        "--pace", str(pace), path], check=True, stdout=subprocess.DEVNULL)

    def queue_faults(self, faults):
        post_faults(self.state["control_port"], faults)

    def queue_service_faults(self, service, faults):
        post_faults(self.services[service]["state"]["control_port"], faults)

    def pending_faults(self):
        url = "http://127.0.0.1:%d/faults" % self.state["control_port"]
        with urllib.request.urlopen(url, timeout=10) as answer:
            return json.loads(answer.read())

    def requests(self):
        return read_records(self.records_file)

    def posts(self, accepted_only=True):
        """The posts the stand-in received, through Twitter 1.1 or X API v2."""
        return [r for r in self.requests()
                if (r["path"].startswith("/1.1/statuses/update") or r["path"] == "/2/tweets")
                and (not accepted_only or r.get("answer") in (200, 201))]

    def service_requests(self, service):
        return read_records(self.services[service]["records_file"])

    def destination_posts(self, destination):
        """The posts a destination's stand-in made, in order, each as
        {"id", "text", "picture": None or {"name", "size", "type"}, "reply_to":
        the number (from 1) in this list of the post it answers, or None,
        "received", "record"}. Twitter's are the accepted ones of posts()."""
        if destination == "twitter":
            return [twitter_post(r) for r in self.posts()]
        return service_posts(destination, self.service_requests(destination))

    # -- Zentrel -------------------------------------------------------------
    def encrypt(self, text):
        return subprocess.run([self.binary("tools/zentrel-cli/zentrel-cli"), "encrypt", text],
                              check=True, capture_output=True, text=True).stdout.strip()

    def prepare_appdir(self, contents=("KMMEnabled=1",), pictures=5, api="1.1", services=()):
        """The settings file and the pictures; services: the started stand-ins
        of other services the settings connect and turn on."""
        with open(os.path.join(self.appdir, "Zentrel.ini"), "w", encoding="utf-8") as ini:
            ini.write("[MainForm]\nAccessToken=%s\nAccessTokenSecret=%s\n\n[Contents]\n%s\n"
                      % (ACCESS_TOKEN, self.encrypt(ACCESS_SECRET), "\n".join(contents)))
            if api is not None:
                ini.write("\n[Twitter]\nApi=%s\n" % api)
            for service in services:
                ini.write("\n" + self.service_section(service))
        for n in range(1, pictures + 1):
            write_png(os.path.join(self.appdir, "UpImages", "Img%04d.png" % n), (200, 40 * n % 256, 40))

    def append_settings(self, text):
        """More sections at the end of the settings file prepare_appdir wrote."""
        with open(os.path.join(self.appdir, "Zentrel.ini"), "a", encoding="utf-8") as ini:
            ini.write("\n" + text)

    def service_section(self, service):
        """The settings section that connects Zentrel to a started stand-in."""
        host = "%s:%d" % (self.address, self.services[service]["state"]["port"])
        keys = {
            "mastodon": [("Host", host), ("AccessToken", self.encrypt(MASTODON_TOKEN)),
                         ("Visibility", "public"), ("Account", "@zentrel")],
            "misskey": [("Host", host), ("AccessToken", self.encrypt(MISSKEY_TOKEN)),
                        ("Visibility", "public"), ("Account", "@zentrel")],
            "bluesky": [("Host", host), ("Handle", BLUESKY_HANDLE),
                        ("AppPassword", self.encrypt(BLUESKY_APP_PASSWORD))],
        }[service]
        return "[%s]\nEnabled=1\n%s" % (SECTIONS[service],
                                          "".join("%s=%s\n" % pair for pair in keys))

    def environment(self):
        env = dict(os.environ, ZENTREL_APPDIR=self.appdir, XDG_RUNTIME_DIR=self.runtime)
        if self.offscreen:
            env["QT_QPA_PLATFORM"] = "offscreen"
        if self.state:
            env.update(standin_environment(self.state, self.encrypt(CONSUMER_SECRET), self.address))
        elif self.services:
            env["ZENTREL_CA_FILE"] = next(iter(self.services.values()))["state"]["ca_file"]
        elif self.p2p_state:
            env["ZENTREL_CA_FILE"] = self.p2p_state["ca_file"]
        return env

    def start_zentrel(self):
        with open(os.path.join(self.work, "zentrel.err"), "w") as err:
            self.zentrel = subprocess.Popen(self.zentrel_prefix() + [self.binary("src/app/zentrel")],
                                            env=self.environment(), stdout=subprocess.DEVNULL,
                                            stderr=err)
        if not wait_until(lambda: os.path.exists(self.socket), 20):
            raise RuntimeError("Zentrel did not open its message socket")

    def zentrel_prefix(self):
        if not self.own_shared_memory:
            return self.program_prefix
        return ["unshare", "--mount", "sh", "-c",
                'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"', "sh"] + self.program_prefix

    def sim_prefix(self):
        """vorlane-sim enters Zentrel's mount namespace when it has a /dev/shm of its own."""
        if not self.own_shared_memory:
            return []
        return ["nsenter", "--target", str(self.zentrel.pid), "--mount"]

    def wait_zentrel_end(self, timeout=20):
        try:
            return self.zentrel.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def zentrel_running(self):
        return self.zentrel is not None and self.zentrel.poll() is None

    def zentrel_descriptors(self):
        """What Zentrel's open file descriptors point at (Linux /proc)."""
        folder = "/proc/%d/fd" % self.zentrel.pid
        targets = []
        for fd in os.listdir(folder):
            try:
                targets.append(os.readlink(os.path.join(folder, fd)))
            except OSError:
                pass  # closed meanwhile
        return sorted(targets)

    def zentrel_rss_kb(self):
        with open("/proc/%d/status" % self.zentrel.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def read_app_file(self, name):
        path = os.path.join(self.appdir, name)
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def log_lines(self, name):
        """The finished lines of a log file as (time stamp, the rest after "-").

        A line still being written (no CR LF yet) is left out.
        """
        path = os.path.join(self.appdir, name)
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8", errors="replace", newline="") as f:
            text = f.read()
        lines = []
        for line in text.split("\r\n")[:-1]:
            stamp, _, rest = line.partition("-")
            lines.append((stamp, rest))
        return lines

    # -- Vorlane's substitute ---------------------------------------------------
    def sim(self, *commands, quiet=True):
        return subprocess.run(self.sim_prefix() + [self.binary("tools/vorlane-sim/vorlane-sim"),
                                                   "--socket", self.socket, *commands],
                              env=self.environment(), check=True,
                              stdout=subprocess.DEVNULL if quiet else None)

    def close_through_sim(self, sim, timeout=30):
        """Vorlane's close message through an open_sim(); Zentrel's exit status,
        None when it is still running after timeout seconds."""
        sim.stdin.write("close\n")
        sim.stdin.close()
        sim.wait(timeout)
        return self.wait_zentrel_end(timeout)

    def open_sim(self, stderr=None):
        """A vorlane-sim that reads commands from a pipe, one a line, and keeps the mapping."""
        return subprocess.Popen(self.sim_prefix() + [self.binary("tools/vorlane-sim/vorlane-sim"),
                                                     "--socket", self.socket, "--file", "-"],
                                env=self.environment(),
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=stderr,
                                text=True, encoding="utf-8")

    # -- cleanup -----------------------------------------------------------------
    def close(self):
        services = [entry["process"] for entry in self.services.values()]
        for proc in [self.zentrel, self.standin, self.p2p] + services:
            if proc is not None and proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
