"""zentrel.exe whole under Wine: Vorlane's substitute hands it records, it posts
them to the Twitter stand-in over HTTPS (Schannel), and the close message ends
it with its settings written; the single instance, a refused certificate, and
the OAuth signature through CNG."""

import json
import os
import subprocess
import tempfile
import time
import unittest

from winerig import RECORDS, ROOT, WineRig, run_windows, wait_until

EXIT_SECONDS = 30
FEED_SEQUENCE = os.path.join(ROOT, "tools", "p2p-standin", "demo-sequence.jsonl")


def main_windows(rig):
    """windowprobe's lines about TMainForm/"ZentrelForVorlane" windows, as dicts."""
    found = []
    for line in rig.probe("main"):
        fields = dict(pair.split("=") for pair in line.split()[1:])
        found.append(fields)
    return found


class WholeProgram(unittest.TestCase):
    def setUp(self):
        self.rig = WineRig()
        self.addCleanup(self.rig.close)

    def wait_end(self, process, seconds=EXIT_SECONDS):
        try:
            return process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.fail("zentrel.exe did not end within %d s" % seconds)

    def test_records_become_signed_posts_and_the_close_message_writes_the_settings(self):
        rig = self.rig
        rig.start_standin()
        rig.prepare_appdir()
        zentrel = rig.start_zentrel()

        # The window Vorlane finds: hidden and top level; after the splash,
        # the icon in the notification area.
        windows = main_windows(rig)
        self.assertEqual(len(windows), 1, windows)
        self.assertEqual((windows[0]["visible"], windows[0]["toplevel"]), ("0", "1"))
        self.assertTrue(wait_until(lambda: "shown" in rig.probe("tray"), 60, step=0.5),
                        "no tray icon: %s" % rig.probe("tray"))
        self.assertIn("tray pid=%s" % windows[0]["pid"], rig.probe("tray"))

        commands = ["area", "350"]
        for record in RECORDS:
            commands += ["record", record]
        sent = rig.sim(*commands, "wait", "1500")
        self.assertEqual(sent.returncode, 0, sent.stderr)
        self.assertTrue(wait_until(lambda: len(rig.posts()) >= len(RECORDS), 60),
                        "posts: %s" % rig.posts())
        posts = rig.posts()
        self.assertEqual(len(posts), len(RECORDS))
        for post in posts:
            self.assertTrue(post["verified"], post.get("reason"))
        self.assertEqual(posts[0]["path"], "/1.1/statuses/update_with_media.json")
        self.assertEqual(posts[0]["media"]["name"], "Img0001.png")
        self.assertTrue(posts[0]["status"].startswith("[緊急地震速報]"), posts[0]["status"])
        self.assertIn("\r\n第7報(終)　3地域に警報\r\n発生：22:49:02\r\n", posts[0]["status"])
        self.assertTrue(posts[1]["status"].startswith("[強震モニタ監視]"))
        self.assertTrue(posts[2]["status"].startswith("【訓練】[緊急地震速報]"))
        self.assertEqual(posts[3]["status"], "【キャンセル】地震ID 20240101171500")

        # A second start without argument ends at once, silently, and leaves
        # the first alone.
        second = rig.launch_zentrel()
        self.assertEqual(self.wait_end(second), 0)
        self.assertEqual(rig.output_of(second), "")
        self.assertEqual(len(main_windows(rig)), 1)

        closed = rig.sim("close")
        self.assertEqual(closed.returncode, 0, closed.stderr)
        self.assertEqual(self.wait_end(zentrel), 0, rig.output_of(zentrel))
        ini = rig.read_bytes("Zentrel.ini")
        text = ini.decode("utf-8")  # strict: the file is UTF-8
        self.assertNotIn("\n", text.replace("\r\n", ""), "a line end other than CR LF")
        self.assertTrue(text.startswith("[MainForm]\r\n"), text)
        self.assertIn("\r\nLeft=200\r\n", text)
        self.assertIn("AccessToken=1234567890-StandinAccessToken\r\n", text)
        self.assertEqual(rig.read_text("ZentrelError.log"), "")
        self.assertIn("From Vorlane:Close", rig.read_text("ZentrelInfo.log"))

    def test_a_certificate_the_program_does_not_trust_is_refused(self):
        rig = self.rig
        # Every connection shows a self-signed certificate until the faults
        # are taken back: Zentrel's warm connection and its re-openings, and
        # the post's own.
        rig.start_standin(faults=["untrusted"] * 30)
        rig.prepare_appdir()
        zentrel = rig.start_zentrel()
        sent = rig.sim("record", RECORDS[3], "wait", "500")
        self.assertEqual(sent.returncode, 0, sent.stderr)
        self.assertTrue(wait_until(lambda: "PostTweet" in rig.read_text("ZentrelError.log"), 60),
                        rig.read_text("ZentrelError.log"))
        self.assertEqual(rig.posts(), [])
        error = rig.read_text("ZentrelError.log")
        self.assertRegex(error, r"(?i)certificate|handshake|ssl", error)
        rig.clear_faults()

        # The next record goes out on a connection the stand-in's CA vouches
        # for. A second vorlane-sim is a Vorlane started anew: its list starts
        # empty (Zentrel's handle keeps the mapping), so it says so with init.
        sent = rig.sim("init", "record", RECORDS[2], "wait", "500")
        self.assertEqual(sent.returncode, 0, sent.stderr)
        self.assertTrue(wait_until(lambda: len(rig.posts()) == 1, 60), rig.requests())
        self.assertTrue(rig.posts()[0]["verified"])
        self.assertEqual(rig.sim("close").returncode, 0)
        self.assertEqual(self.wait_end(zentrel), 0)


class Feed(unittest.TestCase):
    def test_the_feed_connects_and_a_replayed_warning_is_posted(self):
        with WineRig() as rig:
            rig.start_standin()
            rig.start_p2p_standin()
            rig.prepare_appdir(pictures=0, more_settings="\n[Feed]\nP2PQuake=1\n"
                               "P2PQuakeHost=127.0.0.1:%d\n" % rig.p2p_state["port"])
            zentrel = rig.start_zentrel()
            self.assertTrue(wait_until(lambda: rig.p2p_connections() == 1, 60, step=0.5),
                            rig.read_text("ZentrelInfo.log"))
            # The first warning of the demo sequence, received now.
            with tempfile.NamedTemporaryFile("w", suffix=".jsonl", encoding="utf-8") as one:
                with open(FEED_SEQUENCE, encoding="utf-8") as sequence:
                    one.write(next(line for line in sequence if line.startswith("{")))
                one.flush()
                rig.replay_feed(one.name)
            self.assertTrue(wait_until(lambda: len(rig.posts()) == 1, 60),
                            rig.read_text("ZentrelInfo.log") + rig.read_text("ZentrelError.log"))
            post = rig.posts()[0]
            self.assertTrue(post["verified"], post.get("reason"))
            self.assertTrue(post["status"].startswith("[緊急地震速報]"), post["status"])
            self.assertIn("宗谷地方北部", post["status"])
            self.assertIn("-P2PQuake.Connection:接続しました: wss://127.0.0.1:",
                          rig.read_text("ZentrelInfo.log"))
            self.assertEqual(rig.read_text("ZentrelError.log"), "")
            self.assertEqual(rig.sim("close").returncode, 0)
            zentrel.wait(EXIT_SECONDS)


class CommandLine(unittest.TestCase):
    def test_signatures_through_cng_match_oauthlib(self):
        cases = [
            dict(method="POST", url="https://api.twitter.com/oauth/request_token",
                 consumer_key="Abc123ConsumerKey0001", consumer_secret="cs+/=", token="",
                 token_secret="", callback="oob", verifier="", status="",
                 nonce="kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg", timestamp="1397380572"),
            dict(method="POST", url="https://api.twitter.com/oauth/access_token",
                 consumer_key="Abc123ConsumerKey0001", consumer_secret="cs+/=", token="reqtoken",
                 token_secret="reqsecret", callback="", verifier="0123456", status="",
                 nonce="0123456789abcdefghijABCDEFGHIJ01", timestamp="1397380572"),
            dict(method="POST", url="https://api.twitter.com/1.1/statuses/update.json",
                 consumer_key="Abc123ConsumerKey0001", consumer_secret="Consumer+Secret/=",
                 token="1234-First", token_secret="FirstSec", callback="", verifier="",
                 status="地震 M5.0 1+1*~ 100% \"速報\"", nonce="n0nce", timestamp="1700000000"),
            dict(method="GET", url="https://api.twitter.com/1.1/help/configuration.json",
                 consumer_key="k", consumer_secret="a-much-longer-secret-" * 5, token="t",
                 token_secret="s", callback="", verifier="", status="", nonce="x",
                 timestamp="1"),
        ]
        expected = json.loads(subprocess.run(
            ["/usr/bin/python3", os.path.join(ROOT, "tests", "twitter", "oauthlib_sign.py")],
            input=json.dumps(cases), capture_output=True, text=True, check=True).stdout)
        with WineRig() as rig:
            for case, want in zip(cases, expected):
                args = ["sign", "--method", case["method"], "--url", case["url"],
                        "--consumer-key", case["consumer_key"],
                        "--consumer-secret", case["consumer_secret"],
                        "--nonce", case["nonce"], "--timestamp", case["timestamp"]]
                for option in ("token", "token_secret", "callback", "verifier", "status"):
                    if case[option]:
                        args += ["--" + option.replace("_", "-"), case[option]]
                done = rig.cli(*args)
                self.assertEqual(done.returncode, 0, done.stderr)
                lines = done.stdout.split("\n")
                with self.subTest(url=case["url"]):
                    self.assertEqual(lines[0], want["base_string"])
                    self.assertEqual(lines[1], want["signature"])

    def test_version_and_help_answer_without_starting(self):
        with WineRig() as rig:
            done = run_windows(rig.program("zentrel.exe"), "--version")
            self.assertEqual((done.returncode, done.stdout), (0, "zentrel 1.0\n"))
            # A copy in a folder of its own keeps its files beside the program.
            done = run_windows(rig.program("zentrel.exe"), "--help")
            self.assertEqual(done.returncode, 0)
            self.assertIn("Files (beside the program):", done.stdout)
            self.assertIn("Zentrel\\Zentrel.ini", done.stdout)
            done = run_windows(rig.program("zentrel.exe"), "--no-such-option")
            self.assertEqual(done.returncode, 2)
            self.assertIn("unknown option --no-such-option", done.stderr)


if __name__ == "__main__":
    unittest.main()
