"""The whole program posting to all four destinations at once.

The real zentrel, with its settings connecting Twitter and the Mastodon,
Misskey and Bluesky stand-ins (one CA for all), gets one early warning with a
picture from vorlane-sim. Each stand-in must make exactly one post with the
same text and the picture, Zentrel must log each destination's success and no
error, and end with status 0 on Vorlane's close message.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "harness"))
from zentrel_harness import (DESTINATIONS, SECTIONS, SERVICES, Rig,  # noqa: E402
                             test_arguments, wait_until)

BUILD_DIR = None

EEW = ("0,20140413181612,1,0,20140413181702,20140413224802,20140413224902,福島県沖,289,"
       "37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,0001,98")


class AllDestinations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = Rig(BUILD_DIR, offscreen=True)
        rig = cls.rig
        try:
            rig.start_standin()
            rig.start_services(SERVICES)
            rig.prepare_appdir(pictures=1, services=SERVICES)
            cls.picture_size = os.path.getsize(os.path.join(rig.appdir, "UpImages", "Img0001.png"))
            rig.start_zentrel()
            sim = rig.open_sim()
            sim.stdin.write("record %s\n" % EEW)
            sim.stdin.flush()
            # Bounded so that a post that never comes fails the checks below.
            wait_until(lambda: all(rig.destination_posts(d) for d in DESTINATIONS), 90, step=0.1)
            sim.stdin.write("close\n")
            sim.stdin.close()
            sim.wait(30)
            cls.exit_code = rig.wait_zentrel_end(30)
            cls.posts = {d: rig.destination_posts(d) for d in DESTINATIONS}
            cls.info_log = rig.read_app_file("ZentrelInfo.log")
            cls.error_log = rig.read_app_file("ZentrelError.log")
        except BaseException:
            rig.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.rig.close()

    def test_each_destination_posted_the_report_once_with_its_picture(self):
        text = self.posts["twitter"][0]["text"] if self.posts["twitter"] else None
        for destination in DESTINATIONS:
            with self.subTest(destination=destination):
                posts = self.posts[destination]
                self.assertEqual(len(posts), 1, posts)
                self.assertIn("福島県沖", posts[0]["text"])
                self.assertEqual(posts[0]["text"], text)
                self.assertIsNotNone(posts[0]["picture"])
                self.assertEqual(posts[0]["picture"]["size"], self.picture_size)
                self.assertIsNone(posts[0]["reply_to"])

    def test_each_destination_logged_its_success_and_nothing_failed(self):
        self.assertEqual(self.error_log, "")
        for service in SERVICES:
            with self.subTest(service=service):
                self.assertIn(SECTIONS[service], self.info_log)

    def test_zentrel_ended_on_the_close_message(self):
        self.assertEqual(self.exit_code, 0)


def main(argv):
    global BUILD_DIR
    BUILD_DIR, arguments = test_arguments(argv, __doc__.split("\n\n")[0])
    unittest.main(argv=arguments, verbosity=2)


if __name__ == "__main__":
    main(sys.argv[1:])
