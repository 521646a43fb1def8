"""Zentrel's Windows programs under Wine, for the tests in this folder and the benchmarks.

The programs come from the folder "cmake --install" made of the Windows build
(the stage); each WineRig copies it into a temporary folder of its own, which
Zentrel then takes as its AppDir: its settings, logs and pictures stay there.
The API stand-ins run on Linux, as in every other test. scripts/test-windows.sh
sets up the display, the Wine prefix and the environment variables read here.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "harness"))

from zentrel_harness import (ACCESS_TOKEN, ACCESS_SECRET, CONSUMER_KEY,  # noqa: E402
                             CONSUMER_SECRET, standin_arguments, wait_until, write_png)

WINE64 = os.environ.get("ZENTREL_WINE64") or shutil.which("wine64") or "/usr/lib/wine/wine64"
STAGE = os.environ.get("ZENTREL_WINDOWS_STAGE", os.path.join(ROOT, "build-windows", "stage"))
PACKAGES = os.environ.get("ZENTREL_WINDOWS_PACKAGES", os.path.join(ROOT, "build-windows", "packages"))
BIN = os.environ.get("ZENTREL_WINDOWS_BIN", os.path.join(ROOT, "build-windows", "bin"))

# The records of the whole-program test on Linux: an early warning with a
# picture, a strong-motion detection, a training report and a cancel.
RECORDS = [
    "0,20140413181612,7,1,20140413181702,20140413224802,20140413224902,福島県沖,289,"
    "37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,0001,98",
    "5,20140417210548,1,2.5,7,220325210154250083300003220325,0001",
    "1,20240101170000,1,1,20240101170010,20240101170011,20240101170000,千葉県東方沖,340,"
    "35.70N 140.80E,5.0,40,3.0,4,12.0,21.5,0,,正常,,90",
    "3,20240101171500,2",
]


def windows_path(path):
    """A Linux path as Windows programs under Wine see it (drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_environment(**extra):
    env = dict(os.environ, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
    # Wine reads the command line's bytes in the locale's encoding: records are UTF-8.
    env["LC_ALL"] = "C.UTF-8"
    # No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    env.update(extra)
    return env


def run_windows(program, *args, env=None, timeout=120):
    """Runs a Windows program to its end; a CompletedProcess with text output.

    The output goes through files, not pipes: Wine's own processes (the
    server, the desktop's shell), when this run starts them, keep a pipe
    open long after the program has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen([WINE64, program, *args], env=env or wine_environment(),
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        try:
            code = process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            raise
        out.seek(0)
        err.seek(0)
        # Text mode on Windows ends lines with CR LF; read them as a pipe would be.
        def text(file):
            return file.read().decode("utf-8", errors="replace").replace("\r\n", "\n")
        return subprocess.CompletedProcess(process.args, code, text(out), text(err))


def copy_folder(source, target):
    """The stage's files in target: hard links where the file system allows."""
    def link_or_copy(src, dst):
        try:
            os.link(src, dst)
        except OSError:
            shutil.copy2(src, dst)
    shutil.copytree(source, target, copy_function=link_or_copy)


class WineRig:
    def __init__(self, stage=STAGE):
        self.work = tempfile.mkdtemp(prefix="zentrel-wine.")
        self.appdir = os.path.join(self.work, "Zentrel")
        copy_folder(stage, self.appdir)
        os.makedirs(os.path.join(self.appdir, "UpImages"))
        self.standin = None
        self.state = None
        self.p2p = None
        self.p2p_state = None
        self.processes = []  # every zentrel.exe started
        self.enciphered_consumer_secret = None
        self.cert_dir = os.path.join(self.work, "certs")
        self.records_file = os.path.join(self.work, "requests.jsonl")

    # -- programs ----------------------------------------------------------
    def program(self, name):
        return os.path.join(self.appdir, name)

    def cli(self, *args):
        return run_windows(self.program("zentrel-cli.exe"), *args, env=self.environment())

    def encrypt(self, text):
        done = self.cli("encrypt", text)
        if done.returncode != 0:
            raise RuntimeError("zentrel-cli.exe encrypt failed: " + done.stderr)
        return done.stdout.strip()

    def sim(self, *commands, timeout=120):
        return run_windows(self.program("vorlane-sim.exe"), *commands, env=self.environment(),
                           timeout=timeout)

    @staticmethod
    def probe(question):
        """windowprobe.exe's answer lines (see windowprobe.cpp)."""
        done = run_windows(os.path.join(BIN, "windowprobe.exe"), question)
        return done.stdout.splitlines()

    @classmethod
    def wait_for_desktop(cls):
        """The shell with its notification area up, as on a Windows desktop
        before any program starts (Wine starts it with the first program)."""
        if not wait_until(lambda: "shell" in cls.probe("tray"), 60, step=0.5):
            raise RuntimeError("Wine's desktop shell did not start")

    # -- the stand-ins (Schannel under Wine trusts the test CA only when the
    #    server sends it too: --send-ca) -------------------------------------
    def start_standin(self, faults=()):
        state_file = os.path.join(self.work, "standin.json")
        args = standin_arguments(state_file, self.records_file) + [
            "--cert-dir", self.cert_dir, "--send-ca"]
        if faults:
            args += ["--faults", ",".join(faults)]
        self.standin, self.state = self._launch(args, state_file, "standin.log",
                                                "the API stand-in")

    def start_p2p_standin(self):
        """The feed's server (tools/p2p-standin), on the API stand-in's CA."""
        state_file = os.path.join(self.work, "p2p.json")
        args = [sys.executable, os.path.join(ROOT, "tools", "p2p-standin", "p2p_standin.py"),
                "--state-file", state_file, "--cert-dir", self.cert_dir, "--send-ca"]
        self.p2p, self.p2p_state = self._launch(args, state_file, "p2p.log", "the P2P stand-in")

    def _launch(self, args, state_file, log_name, what):
        """A stand-in started, and the state it wrote once listening."""
        with open(os.path.join(self.work, log_name), "w") as log:
            process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log)
        if not wait_until(lambda: os.path.exists(state_file) or process.poll() is not None, 20) \
                or process.poll() is not None:
            raise RuntimeError(what + " did not start")
        with open(state_file) as f:
            return process, json.load(f)

    def clear_faults(self):
        """Takes back the faults still queued on the API stand-in."""
        url = "http://127.0.0.1:%d/faults" % self.state["control_port"]
        urllib.request.urlopen(urllib.request.Request(url, method="DELETE"), timeout=10).read()

    def p2p_connections(self):
        url = "http://127.0.0.1:%d/state" % self.p2p_state["control_port"]
        with urllib.request.urlopen(url, timeout=10) as answer:
            return json.loads(answer.read())["connections"]

    def replay_feed(self, path):
        """Sends the messages of a file to the feed's clients, times moved to now."""
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "p2p-standin", "p2p_replay.py"),
                        "--state-file", os.path.join(self.work, "p2p.json"), "--now",
                        "--pace", "0", path], check=True, stdout=subprocess.DEVNULL)

    def requests(self):
        if not os.path.exists(self.records_file):
            return []
        with open(self.records_file, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def posts(self):
        return [r for r in self.requests() if r["path"].startswith("/1.1/statuses/update")]

    # -- Zentrel -------------------------------------------------------------
    def environment(self):
        env = wine_environment()
        if self.state:
            host = "127.0.0.1:%d" % self.state["port"]
            env.update(ZENTREL_API_HOST=host, ZENTREL_WEB_HOST=host,
                       ZENTREL_CA_FILE=windows_path(self.state["ca_file"]),
                       ZENTREL_CONSUMER_KEY=CONSUMER_KEY)
            if self.enciphered_consumer_secret:
                env["ZENTREL_CONSUMER_SECRET"] = self.enciphered_consumer_secret
        return env

    def prepare_appdir(self, pictures=1, more_settings=""):
        """Settings holding the stand-in's token pair (and more_settings, INI
        text), and the pictures records name."""
        self.enciphered_consumer_secret = self.encrypt(CONSUMER_SECRET)
        with open(self.program("Zentrel.ini"), "w", encoding="utf-8", newline="\r\n") as ini:
            ini.write("[MainForm]\nAccessToken=%s\nAccessTokenSecret=%s\n\n[Contents]\n"
                      "KMMEnabled=1\n\n[Twitter]\nApi=1.1\n%s" % (ACCESS_TOKEN, self.encrypt(ACCESS_SECRET),
                                                       more_settings))
        for n in range(1, pictures + 1):
            write_png(self.program(os.path.join("UpImages", "Img%04d.png" % n)), (200, 40 * n, 40))

    def start_zentrel(self, *args):
        """zentrel.exe, and the wait until Vorlane could find its window."""
        self.wait_for_desktop()
        process = self.launch_zentrel(*args)
        found = self.sim("find", "60000")
        if found.returncode != 0:
            raise RuntimeError("Zentrel's window did not appear: " + found.stderr)
        return process

    def launch_zentrel(self, *args):
        out = open(os.path.join(self.work, "zentrel-%d.out" % time.monotonic_ns()), "w")
        process = subprocess.Popen([WINE64, self.program("zentrel.exe"), *args],
                                   env=self.environment(), stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=subprocess.STDOUT)
        out.close()
        process.output_file = out.name
        self.processes.append(process)
        return process

    @staticmethod
    def output_of(process):
        with open(process.output_file, encoding="utf-8", errors="replace") as f:
            return f.read()

    def read_bytes(self, name):
        path = self.program(name)
        if not os.path.exists(path):
            return b""
        with open(path, "rb") as f:
            return f.read()

    def read_text(self, name):
        return self.read_bytes(name).decode("utf-8", errors="replace")

    # -- cleanup -------------------------------------------------------------
    def close(self):
        for process in self.processes + [self.standin, self.p2p]:
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
