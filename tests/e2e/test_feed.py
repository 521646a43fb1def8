"""The whole program with its feed of P2P地震情報 on.

The real zentrel, its settings turning the feed on against the P2P stand-in
and threading later reports (Thread=1), posts to the Twitter stand-in (one CA
for both). vorlane-sim brings the first warning of an earthquake; then the
P2P stand-in replays demo-sequence.jsonl, times moved to now: the same first
warning, the second twice, the third, a test warning, the 震度速報 and the
各地の震度に関する情報; then vorlane-sim brings the third warning once more.
Each warning and information must be posted once, in order, each answering
the one before; what came twice is logged once, the test is not posted, and
Zentrel ends on the close message with the feed's settings in its file.
"""

import os
import sys
import unittest
from datetime import datetime, timedelta

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "harness"))
from zentrel_harness import ROOT, Rig, run_tests, wait_until  # noqa: E402

SEQUENCE = os.path.join(ROOT, "tools", "p2p-standin", "demo-sequence.jsonl")
EVENT = "20220811005302"  # the earthquake of the sequence


def vorlane_warning(serial, origin):
    """A warning of the sequence's earthquake as Vorlane writes it."""
    stamp = lambda moment: moment.strftime("%Y%m%d%H%M%S")  # noqa: E731
    now = datetime.now()
    return ",".join(["0", EVENT, str(serial), "0", stamp(now), stamp(now), stamp(origin),
                     "宗谷地方北部", "100", "44.90N 142.10E", "5.5", "10", "4.2", "5弱", "8.1", "15.2",
                     "0", "101", "正常", "", "90"])


class Feed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = Rig(offscreen=True)
        rig = cls.rig
        try:
            rig.start_standin()
            rig.start_p2p_standin()
            rig.prepare_appdir(pictures=0)
            rig.append_settings("[Posting]\nThread=1\n")
            rig.append_settings(rig.feed_section())
            rig.start_zentrel()
            cls.connected = wait_until(lambda: rig.p2p_connections() == 1, 30, step=0.1)
            # The sequence's earthquake happened 24.5 s before its first warning arrives.
            origin = datetime.now() - timedelta(seconds=24)
            sim = rig.open_sim()
            sim.stdin.write("record %s\n" % vorlane_warning(1, origin))
            sim.stdin.flush()
            wait_until(lambda: len(rig.posts()) == 1, 30, step=0.1)
            rig.replay_feed(SEQUENCE, pace=600)
            wait_until(lambda: len(rig.posts()) >= 5, 30, step=0.1)
            sim.stdin.write("record %s\nwait 1500\nclose\n" % vorlane_warning(3, origin))
            sim.stdin.close()
            sim.wait(30)
            cls.exit_code = rig.wait_zentrel_end(30)
            cls.posts = rig.destination_posts("twitter")
            cls.info_log = rig.read_app_file("ZentrelInfo.log")
            cls.error_log = rig.read_app_file("ZentrelError.log")
            cls.settings = rig.read_app_file("Zentrel.ini")
        except BaseException:
            rig.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.rig.close()

    def test_each_report_was_posted_once_in_order_each_answering_the_one_before(self):
        self.assertTrue(self.connected)
        texts = [post["text"] for post in self.posts]
        self.assertEqual(len(texts), 5, "\n---\n".join(texts))
        for text, part in zip(texts, ["第1報", "第2報", "第3報", "震度速報",
                                      "各地の震度に関する情報"]):
            self.assertIn(part, text)
        for text in texts[:3]:
            self.assertTrue(text.startswith("[緊急地震速報]"), text)
        for text in texts[3:]:
            self.assertTrue(text.startswith("[地震情報]"), text)
            self.assertTrue(text.endswith("出典: 気象庁"), text)
        self.assertIn("宗谷地方北部", texts[4])
        self.assertEqual([post["reply_to"] for post in self.posts], [None, 1, 2, 3, 4])

    def test_what_came_twice_or_as_a_test_was_logged_once_and_nothing_failed(self):
        self.assertEqual(self.error_log, "")
        duplicates = [line for line in self.info_log.splitlines() if "-Posting.Duplicate:" in line]
        self.assertEqual(len(duplicates), 2, self.info_log)
        self.assertTrue(duplicates[0].endswith(
            "Vorlaneから受信済みのため投稿しません: EEW %s 第1報" % EVENT), duplicates[0])
        self.assertTrue(duplicates[1].endswith(
            "P2P地震情報から受信済みのため投稿しません: EEW %s 第3報" % EVENT), duplicates[1])
        self.assertIn("-P2PQuake.Message:テストのため投稿しません: EEW 20220811005340 第1報",
                      self.info_log)
        self.assertEqual(self.info_log.count("-Info: PostTweet"), 5, self.info_log)

    def test_zentrel_ended_on_the_close_message_with_the_feed_in_its_settings(self):
        self.assertEqual(self.exit_code, 0)
        port = self.rig.p2p_state["port"]
        self.assertIn("\n[Feed]\nP2PQuake=1\nP2PQuakeHost=127.0.0.1:%d\n" % port, self.settings)
        self.assertNotIn("[QuakeInfo]", self.settings)


if __name__ == "__main__":
    run_tests(__doc__.split("\n\n")[0])
