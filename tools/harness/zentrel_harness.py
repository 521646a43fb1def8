"""A whole Zentrel installation on this machine, for the demo, benchmarks and soaks.

The API stand-in plays Twitter on 127.0.0.1, Zentrel runs from the build with
its own AppDir and runtime folder (settings holding the stand-in's token pair),
and vorlane-sim plays Vorlane. Everything lives in a temporary folder that goes
away with the Rig.
"""

import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import urllib.request
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PYTHON = "/usr/bin/python3"

# The stand-in's test credentials: they open nothing but the stand-in.
CONSUMER_KEY = "StandinConsumerKey001"
CONSUMER_SECRET = "StandinConsumerSecretForTestsOnly0123456789"
ACCESS_TOKEN = "1234567890-StandinAccessToken"
ACCESS_SECRET = "StandinAccessTokenSecretForTestsOnly"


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


def standin_environment(state, enciphered_consumer_secret):
    """What points Zentrel at a running stand-in (state: its state file's content)."""
    host = "127.0.0.1:%d" % state["port"]
    return dict(ZENTREL_API_HOST=host, ZENTREL_WEB_HOST=host, ZENTREL_CA_FILE=state["ca_file"],
                ZENTREL_CONSUMER_KEY=CONSUMER_KEY,
                ZENTREL_CONSUMER_SECRET=enciphered_consumer_secret)


def wait_until(predicate, timeout, step=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


class Rig:
    def __init__(self, build_dir=None, offscreen=None):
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
        args = standin_arguments(state_file, self.records_file)
        if faults:
            args += ["--faults", ",".join(faults)]
        if stall_seconds is not None:
            args += ["--stall-seconds", str(stall_seconds)]
        if only_v2:
            args += ["--only-v2"]
        self.standin = subprocess.Popen(args, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.work, "standin.log"), "w"))
        if not wait_until(lambda: os.path.exists(state_file), 20):
            raise RuntimeError("the API stand-in did not start")
        with open(state_file) as f:
            self.state = json.load(f)

    def queue_faults(self, faults):
        body = json.dumps(list(faults)).encode("utf-8")
        url = "http://127.0.0.1:%d/faults" % self.state["control_port"]
        urllib.request.urlopen(urllib.request.Request(url, data=body, method="POST"), timeout=10).read()

    def pending_faults(self):
        url = "http://127.0.0.1:%d/faults" % self.state["control_port"]
        with urllib.request.urlopen(url, timeout=10) as answer:
            return json.loads(answer.read())

    def requests(self):
        if not os.path.exists(self.records_file):
            return []
        with open(self.records_file, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def posts(self, accepted_only=True):
        """The posts the stand-in received, through Twitter 1.1 or X API v2."""
        return [r for r in self.requests()
                if (r["path"].startswith("/1.1/statuses/update") or r["path"] == "/2/tweets")
                and (not accepted_only or r.get("answer") in (200, 201))]

    # -- Zentrel -------------------------------------------------------------
    def encrypt(self, text):
        return subprocess.run([self.binary("tools/zentrel-cli/zentrel-cli"), "encrypt", text],
                              check=True, capture_output=True, text=True).stdout.strip()

    def prepare_appdir(self, contents=("KMMEnabled=1",), pictures=5, api="1.1"):
        with open(os.path.join(self.appdir, "Zentrel.ini"), "w", encoding="utf-8") as ini:
            ini.write("[MainForm]\nAccessToken=%s\nAccessTokenSecret=%s\n\n[Contents]\n%s\n"
                      % (ACCESS_TOKEN, self.encrypt(ACCESS_SECRET), "\n".join(contents)))
            if api != "1.1":
                ini.write("\n[Twitter]\nApi=%s\n" % api)
        for n in range(1, pictures + 1):
            write_png(os.path.join(self.appdir, "UpImages", "Img%04d.png" % n), (200, 40 * n % 256, 40))

    def environment(self):
        env = dict(os.environ, ZENTREL_APPDIR=self.appdir, XDG_RUNTIME_DIR=self.runtime)
        if self.offscreen:
            env["QT_QPA_PLATFORM"] = "offscreen"
        if self.state:
            env.update(standin_environment(self.state, self.encrypt(CONSUMER_SECRET)))
        return env

    def start_zentrel(self):
        self.zentrel = subprocess.Popen([self.binary("src/app/zentrel")], env=self.environment(),
                                        stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.work, "zentrel.err"), "w"))
        if not wait_until(lambda: os.path.exists(self.socket), 20):
            raise RuntimeError("Zentrel did not open its message socket")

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
        return subprocess.run([self.binary("tools/vorlane-sim/vorlane-sim"), "--socket", self.socket,
                               *commands], env=self.environment(), check=True,
                              stdout=subprocess.DEVNULL if quiet else None)

    def open_sim(self, stderr=None):
        """A vorlane-sim that reads commands from a pipe, one a line, and keeps the mapping."""
        return subprocess.Popen([self.binary("tools/vorlane-sim/vorlane-sim"), "--socket",
                                 self.socket, "--file", "-"], env=self.environment(),
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=stderr,
                                text=True, encoding="utf-8")

    # -- cleanup -----------------------------------------------------------------
    def close(self):
        for proc in (self.zentrel, self.standin):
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
