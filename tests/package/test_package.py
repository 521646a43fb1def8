"""The Debian package, built from a build tree and unpacked into a scratch root.

Checks what it holds and where, its control fields and desktop entry, and runs
the installed programs: the command line without a display, and an installed
Zentrel whose program folder it may not write, against the API stand-in, which
must keep its settings, logs and pictures in the user's folders, owner-only.
As root the programs run as the user "nobody", since root may write any folder,
and the whole test in a mount namespace with a /dev/shm of its own, so that
nobody's shared list cannot meet one that root's tests hold.

    test_package.py --build-dir BUILD [unittest options]
"""

import argparse
import gzip
import json
import os
import pwd
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "harness"))
from zentrel_harness import (ACCESS_SECRET, ACCESS_TOKEN, CONSUMER_SECRET,  # noqa: E402
                             standin_arguments, standin_environment, wait_until, write_png)

BUILD = None
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
PROGRAMS = ("zentrel", "zentrel-cli", "vorlane-sim")
EEW_WITH_PICTURE = ("0,20140413181612,7,1,20140413181702,20140413224802,20140413224902,福島県沖,289,"
                    "37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,0001,98")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="zentrel-package.")
        os.chmod(cls.work, 0o755)  # the unprivileged user reads the programs from here
        made = subprocess.run([os.path.join(ROOT, "scripts", "package.sh"), "--from", BUILD,
                               "--output", os.path.join(cls.work, "out")],
                              capture_output=True, text=True)
        if made.returncode != 0:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise AssertionError("scripts/package.sh failed:\n" + made.stdout + made.stderr)
        cls.lintian = made.stderr
        cls.deb = made.stdout.strip().splitlines()[-1]
        cls.root = os.path.join(cls.work, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        bindir = os.path.join(cls.root, "usr", "bin")
        if os.path.isdir(bindir):
            os.chmod(bindir, 0o755)
        shutil.rmtree(cls.work, ignore_errors=True)

    def installed(self, relative):
        return os.path.join(self.root, relative)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    # -- what the package holds ----------------------------------------------
    def test_control_fields_and_dependencies(self):
        self.assertEqual(self.field("Package"), "zentrel")
        version = subprocess.run([self.installed("usr/bin/zentrel"), "--version"],
                                 capture_output=True, text=True).stdout.split()[-1]
        self.assertEqual(self.field("Version"), version + "-1")
        self.assertEqual(self.field("Section"), "net")
        depends = [d.strip() for d in self.field("Depends").split(",")]
        names = [d.split()[0] for d in depends]
        # Found by dpkg-shlibdeps in the programs ...
        for library in ("libc6", "libqt6core6", "libqt6gui6", "libqt6network6", "libqt6widgets6"):
            self.assertIn(library, names)
        # ... and what it cannot see.
        for needed in ("libssl3", "ca-certificates"):
            self.assertIn(needed, names)
        self.assertTrue(any(d.startswith("fonts-noto-cjk |") for d in depends), depends)
        self.assertNotIn("E: ", self.lintian)

    def test_layout(self):
        expected = {"usr/bin/" + p for p in PROGRAMS}
        expected |= {"usr/share/applications/zentrel.desktop",
                     "usr/share/icons/hicolor/scalable/apps/zentrel.svg",
                     "usr/share/doc/zentrel/README.md", "usr/share/doc/zentrel/copyright",
                     "usr/share/doc/zentrel/changelog.Debian.gz",
                     "usr/share/lintian/overrides/zentrel"}
        expected |= {"usr/share/icons/hicolor/%dx%d/apps/zentrel.png" % (n, n) for n in ICON_SIZES}
        expected |= {"usr/share/man/man1/%s.1.gz" % p for p in PROGRAMS}
        found = set()
        for folder, _, files in os.walk(self.root):
            for name in files:
                found.add(os.path.relpath(os.path.join(folder, name), self.root))
        self.assertEqual(found, expected)

        for program in PROGRAMS:
            self.assertEqual(mode(self.installed("usr/bin/" + program)), 0o755)
        for n in ICON_SIZES:
            self.assertEqual(png_size(self.installed(
                "usr/share/icons/hicolor/%dx%d/apps/zentrel.png" % (n, n))), (n, n))
        with gzip.open(self.installed("usr/share/doc/zentrel/changelog.Debian.gz"), "rt") as log:
            self.assertTrue(log.readline().startswith("zentrel (%s) " % self.field("Version")))
        # Every entry belongs to root, directories 0755, files 0644 or 0755.
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], check=True, capture_output=True,
                                 text=True).stdout.splitlines()
        for line in listing:
            permissions, owner = line.split()[:2]
            self.assertEqual(owner, "root/root", line)
            self.assertIn(permissions, ("drwxr-xr-x", "-rw-r--r--", "-rwxr-xr-x"), line)

    def test_desktop_entry(self):
        entry = self.installed("usr/share/applications/zentrel.desktop")
        checked = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertEqual(checked.stdout + checked.stderr, "")
        with open(entry, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for line in ("Type=Application", "Exec=zentrel", "Icon=zentrel", "Terminal=false"):
            self.assertIn(line, lines)

    def test_command_line_without_a_display(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        zentrel = self.installed("usr/bin/zentrel")
        version = subprocess.run([zentrel, "--version"], env=env, capture_output=True, text=True,
                                 timeout=30)
        self.assertEqual((version.returncode, version.stderr), (0, ""))
        self.assertRegex(version.stdout, r"^zentrel \d+\.\d+\n$")
        wrong = subprocess.run([zentrel, "--no-such-option"], env=env, capture_output=True,
                               text=True, timeout=30)
        self.assertEqual(wrong.returncode, 2)
        self.assertIn("unknown option --no-such-option", wrong.stderr)
        for tool in ("zentrel-cli", "vorlane-sim"):
            helped = subprocess.run([self.installed("usr/bin/" + tool), "--help"], env=env,
                                    capture_output=True, text=True, timeout=30)
            self.assertEqual(helped.returncode, 0, tool + helped.stderr)

    # -- an installed Zentrel in a folder it may not write ----------------------
    def test_installed_program_keeps_its_files_in_the_users_folders(self):
        run = InstalledRun(self.root, os.path.join(self.work, "user"))
        try:
            run.check_program_folder_is_not_writable(self)
            help_text = run.run("zentrel", "--help").stdout
            self.assertIn("Files (in your folders;", help_text)
            self.assertIn("settings  %s/.config/zentrel/Zentrel.ini\n" % run.home, help_text)
            self.assertIn("logs      %s/.local/state/zentrel\n" % run.home, help_text)
            self.assertIn("pictures  %s/.local/share/zentrel/UpImages\n" % run.home, help_text)

            # A first start on an empty home: the folders appear, owner-only.
            # Offscreen there is no tray: after the splash the window stays.
            run.start_zentrel()
            info_log = ".local/state/zentrel/ZentrelInfo.log"
            self.assertTrue(wait_until(lambda: os.path.exists(run.user_path(info_log))
                                       and "TMainForm.NoTray" in run.read(info_log), 20))
            run.run("vorlane-sim", "--socket", run.socket, "close")
            self.assertEqual(run.wait_zentrel_end(), 0, run.zentrel_errors())
            folders = [".config/zentrel", ".local/state/zentrel", ".local/share/zentrel",
                       ".local/share/zentrel/UpImages", ".config", ".local", ".local/state",
                       ".local/share"]
            for folder in folders:
                self.assertEqual(mode(run.user_path(folder)), 0o700, folder)
            files = [".config/zentrel/Zentrel.ini", ".local/state/zentrel/ZentrelInfo.log"]
            for name in files:
                self.assertEqual(mode(run.user_path(name)), 0o600, name)
            for path in folders + files:
                self.assertEqual(os.stat(run.user_path(path)).st_uid, run.uid, path)
            info = run.read(info_log)
            self.assertIn("-TMainForm.NoTray:no system tray", info)  # offscreen has none
            self.assertIn("-From Vorlane:Close", info)
            self.assertEqual(sorted(os.listdir(self.installed("usr/bin"))), sorted(PROGRAMS))

            # Authorized, it posts a report with its picture from the data folder.
            run.start_standin()
            with open(run.user_path(".config/zentrel/Zentrel.ini"), "w", encoding="utf-8") as ini:
                ini.write("[MainForm]\nAccessToken=%s\nAccessTokenSecret=%s\n\n[Twitter]\nApi=1.1\n"
                          % (ACCESS_TOKEN, run.encrypt(ACCESS_SECRET)))
            write_png(run.user_path(".local/share/zentrel/UpImages/Img0001.png"), (200, 40, 40))
            # Zentrel reads only settings and pictures of its own user.
            for name in (".config/zentrel/Zentrel.ini",
                         ".local/share/zentrel/UpImages/Img0001.png"):
                os.chown(run.user_path(name), run.uid, run.gid)
            run.start_zentrel()
            # The simulator keeps the shared list a while after its message.
            run.run("vorlane-sim", "--socket", run.socket, "record", EEW_WITH_PICTURE, "wait",
                    "1500")
            self.assertTrue(wait_until(lambda: run.posts(), 30), run.diagnosis())
            run.run("vorlane-sim", "--socket", run.socket, "close")
            self.assertEqual(run.wait_zentrel_end(), 0, run.zentrel_errors())
            post = run.posts()[0]
            self.assertEqual(post["path"], "/1.1/statuses/update_with_media.json")
            self.assertTrue(post["verified"])
            self.assertEqual(post["media"]["name"], "Img0001.png")
            self.assertEqual(mode(run.user_path(".config/zentrel/Zentrel.ini")), 0o600)
            self.assertIn("AccessToken=%s" % ACCESS_TOKEN,
                          run.read(".config/zentrel/Zentrel.ini"))
            self.assertIn("Info: PostTweet", run.read(info_log))
            self.assertFalse(os.path.exists(run.user_path(".local/state/zentrel/ZentrelError.log")),
                             run.diagnosis())
            self.assertEqual(sorted(os.listdir(self.installed("usr/bin"))), sorted(PROGRAMS))
        finally:
            run.close()


class InstalledRun:
    """The installed programs run as a user who may not write their folder."""

    def __init__(self, root, work):
        self.root = root
        self.work = work
        self.home = os.path.join(work, "home")
        self.runtime = os.path.join(work, "run")
        self.standin_dir = os.path.join(work, "standin")
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            self.uid, self.gid = nobody.pw_uid, nobody.pw_gid
            self.prefix = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid,
                           "--clear-groups", "--"]
        else:
            self.uid, self.gid = os.geteuid(), os.getegid()
            self.prefix = []
        for folder in (work, self.home, self.runtime, self.standin_dir):
            os.makedirs(folder, mode=0o700)
            os.chown(folder, self.uid, self.gid)
        os.chmod(work, 0o755)
        os.chmod(os.path.join(root, "usr", "bin"), 0o555)
        self.zentrel = None
        self.zentrel_err = os.path.join(self.standin_dir, "zentrel.err")
        self.zentrel_err_file = None
        self.standin = None
        self.state = None
        self.records = None

    @property
    def socket(self):
        return os.path.join(self.runtime, "zentrel", "TMainForm.ZentrelForVorlane")

    def user_path(self, relative):
        return os.path.join(self.home, relative)

    def read(self, relative):
        with open(self.user_path(relative), encoding="utf-8", errors="replace") as f:
            return f.read()

    def environment(self):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
               "QT_QPA_PLATFORM": "offscreen", "LANG": "C.UTF-8"}
        if self.state:
            env.update(standin_environment(self.state, self.encrypt(CONSUMER_SECRET)))
        return env

    def command(self, program, *args):
        return self.prefix + [os.path.join(self.root, "usr", "bin", program), *args]

    def run(self, program, *args):
        done = subprocess.run(self.command(program, *args), env=self.environment(),
                              capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise AssertionError("%s %s ended with %d:\n%s" % (program, " ".join(args),
                                                              done.returncode, done.stderr))
        return done

    def encrypt(self, text):
        return subprocess.run(self.command("zentrel-cli", "encrypt", text), check=True,
                              capture_output=True, text=True, timeout=60).stdout.strip()

    def check_program_folder_is_not_writable(self, test):
        probe = subprocess.run(self.prefix + ["touch", os.path.join(self.root, "usr/bin/probe")],
                               capture_output=True)
        test.assertNotEqual(probe.returncode, 0, "the program folder is writable")

    def start_standin(self):
        state_file = os.path.join(self.standin_dir, "state.json")
        self.records = os.path.join(self.standin_dir, "requests.jsonl")
        # As the same user, so that its certificate is readable and its files removable.
        self.standin = subprocess.Popen(
            self.prefix + standin_arguments(state_file, self.records)
            + ["--cert-dir", self.standin_dir],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: os.path.exists(state_file), 20):
            raise RuntimeError("the API stand-in did not start")
        with open(state_file) as f:
            self.state = json.load(f)

    def posts(self):
        if not self.records or not os.path.exists(self.records):
            return []
        with open(self.records, encoding="utf-8") as f:
            requests = [json.loads(line) for line in f if line.strip()]
        return [r for r in requests if r["path"].startswith("/1.1/statuses/update")]

    def start_zentrel(self):
        if self.zentrel_err_file is None:
            self.zentrel_err_file = open(self.zentrel_err, "a")
        self.zentrel = subprocess.Popen(self.command("zentrel"), env=self.environment(),
                                        stdout=subprocess.DEVNULL, stderr=self.zentrel_err_file)
        if not wait_until(lambda: os.path.exists(self.socket), 20):
            raise RuntimeError("Zentrel did not open its message socket: " + self.zentrel_errors())

    def wait_zentrel_end(self):
        try:
            return self.zentrel.wait(20)
        except subprocess.TimeoutExpired:
            return None

    def diagnosis(self):
        """Zentrel's standard error and its logs, for a failure message."""
        text = self.zentrel_errors()
        for log in ("ZentrelInfo.log", "ZentrelError.log"):
            path = self.user_path(".local/state/zentrel/" + log)
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    text += "\n== %s\n%s" % (log, f.read())
        return text

    def zentrel_errors(self):
        with open(self.zentrel_err, errors="replace") as f:
            return f.read()

    def close(self):
        for proc in (self.zentrel, self.standin):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        if self.zentrel_err_file is not None:
            self.zentrel_err_file.close()


def with_own_shared_memory():
    """As root, runs this script again with an empty /dev/shm of its own."""
    if os.geteuid() != 0 or os.environ.get("ZENTREL_OWN_SHM"):
        return
    if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode != 0:
        return  # not allowed here: the shared /dev/shm it is
    env = dict(os.environ, ZENTREL_OWN_SHM="1")
    os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                           'mount -t tmpfs -o mode=1777 zentrel-shm /dev/shm && exec "$@"', "sh",
                           sys.executable, *sys.argv], env)


if __name__ == "__main__":
    with_own_shared_memory()
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    options, rest = parser.parse_known_args()
    BUILD = os.path.abspath(options.build_dir)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
