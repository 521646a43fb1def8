"""The whole program posting a thread to the reference Bluesky server.

The real zentrel posts the sample records (four warnings of one earthquake,
a strong-motion detection, a training report and a cancel) with replies on,
pictures and a map link, to @atproto/pds on loopback behind a TLS terminator
with the test CA. The account and its app password are made through the
PDS's own XRPC; Zentrel starts with an access token that expired an hour
ago, which it must see from the token itself and renew before any call needs
it, without a new login, and the terminator loses the answer to
the second post's createRecord once. The PDS's own reads (listRecords,
getRecord, getBlob) must then show every report once, with its picture, its
links as facets over the right bytes and the thread's reply references.

Two pictures are larger than this server takes (1,000,000 bytes, while the
current lexicons allow 2,000,000): the first is refused with its record,
which then goes again without it; the second is left out before its upload,
the server's limit remembered.

Skipped only where Node.js or npm is missing; scripts/setup-pds.sh installs
the server into the cache on first use.
"""

import os
import re
import secrets
import struct
import sys
import unittest
import zlib

HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness")
sys.path.insert(0, HARNESS)
import reference_pds  # noqa: E402
from reference_pds import ReferencePds  # noqa: E402
from tls_terminator import TlsTerminator  # noqa: E402
from zentrel_harness import ROOT, Rig, run_tests, wait_until  # noqa: E402

RECORDS = os.path.join(ROOT, "tools", "vorlane-sim", "sample-records.txt")
HANDLE = "zentrel.test"
POST = "app.bsky.feed.post"
CREATE_RECORD = "/xrpc/com.atproto.repo.createRecord"
URL = re.compile(r"https?://[A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]+")

# The default early-warning template with the map link on a line of its own.
EEW_BODY = ("[[緊急地震速報]],現在時間,[現在],<改行>,報番号,最終報,<全角空白>,警報地域の数,<改行>,"
            "[発生：],地震発生時刻,<改行>,[震源：],震央地名,<全角空白>,震源の緯度・経度,<全角空白>,"
            "震源の深さ,<改行>,[規模：],[M],マグニチュード,<全角空白>,[最大],最大震度,<改行>,"
            "[予想：],現在地の予想震度,<全角空白>,S波の猶予時間,<全角空白>,現在地の警報,<改行>,"
            "震源地図URL,メイン画像URL,")

# Pictures of the sample records larger than the reference server takes.
LARGE_PICTURES = ("Img0003.png", "Img0005.png")
LARGE_PICTURE_BYTES = 1500000

# What the sample records become, in order: a text each post holds, whether it
# is part of the earthquake's thread, the picture it carries (None for a large
# one left out), and whether it has the map link (the early-warning template
# has, the others have not).
EXPECTED = [
    ("第1報", True, "Img0001.png", True),
    ("第2報", True, "Img0002.png", True),
    ("第3報", True, None, True),
    ("強震モニタ", False, "Img0004.png", False),
    ("第4報", True, None, True),
    ("訓練", False, None, True),
    ("キャンセル", False, None, False),
]


def write_large_png(path, size):
    """A PNG of about size bytes: random pixels do not compress."""
    side = int((size / 3) ** 0.5)
    rows = b"".join(b"\0" + os.urandom(side * 3) for _ in range(side))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                  + chunk(b"IDAT", zlib.compress(rows, 0)) + chunk(b"IEND", b""))


def strong_ref(record):
    return {"uri": record["uri"], "cid": record["cid"]}


class ReferencePdsThread(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = reference_pds.node_missing()
        if missing:
            raise unittest.SkipTest("the reference Bluesky server needs Node.js and npm: "
                                    + missing)
        modules = reference_pds.install(timeout=1800)
        cls.rig = rig = Rig(offscreen=True)
        cls.pds = cls.terminator = None
        try:
            # Twitter's stand-in makes the CA that Zentrel trusts and the terminator uses.
            rig.start_standin()
            cls.pds = pds = ReferencePds(modules, os.path.join(rig.work, "pds"))
            account = pds.create_account(HANDLE, secrets.token_urlsafe(18))
            app_password = pds.create_app_password(account, "Zentrel")
            session = pds.log_in(HANDLE, app_password)
            cls.did = session["did"]
            cls.terminator = TlsTerminator(pds.port, os.path.join(rig.cert_dir, "server.pem"),
                                           os.path.join(rig.cert_dir, "server.key"))
            cls.terminator.lose_answer(CREATE_RECORD, passing=1)

            rig.prepare_appdir(contents=("KMMEnabled=1", "Body=" + EEW_BODY), pictures=5)
            for name in LARGE_PICTURES:
                write_large_png(os.path.join(rig.appdir, "UpImages", name), LARGE_PICTURE_BYTES)
            with open(os.path.join(rig.appdir, "Zentrel.ini"), "a", encoding="utf-8") as ini:
                ini.write("\n[Bluesky]\nEnabled=1\nHost=127.0.0.1:%d\nHandle=%s\n"
                          "AppPassword=%s\nAccessJwt=%s\nRefreshJwt=%s\nDid=%s\n"
                          % (cls.terminator.port, HANDLE, rig.encrypt(app_password),
                             rig.encrypt(pds.expired_access_token(cls.did)),
                             rig.encrypt(session["refreshJwt"]), cls.did))
                ini.write("\n[Posting]\nThread=1\n")
            rig.start_zentrel()
            sim = rig.open_sim()
            sim.stdin.write("area 350\nreplay --pace 700 --now %s\n" % RECORDS)
            sim.stdin.flush()
            # Bounded, so that a post that never comes fails the checks below.
            wait_until(lambda: len(pds.list_records(cls.did, POST)) >= len(EXPECTED), 120, step=0.5)
            cls.exit_code = rig.close_through_sim(sim)
            records = pds.list_records(cls.did, POST)
            cls.posts = sorted(records, key=lambda r: r["value"]["createdAt"])
            cls.exchanges = cls.terminator.exchanges()
            cls.info_log = rig.read_app_file("ZentrelInfo.log")
            cls.error_log = rig.read_app_file("ZentrelError.log")
        except BaseException:
            cls.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.close()

    @classmethod
    def close(cls):
        for part in (cls.terminator, cls.pds, cls.rig):
            if part is not None:
                part.close()

    def expected_posts(self):
        self.assertEqual(len(self.posts), len(EXPECTED), self.texts())
        return zip(self.posts, EXPECTED)

    def texts(self):
        return [post["value"]["text"] for post in self.posts]

    def test_every_report_is_there_once_in_order(self):
        for post, (words, *_) in self.expected_posts():
            with self.subTest(words=words):
                self.assertIn(words, post["value"]["text"])
        self.assertEqual(len(set(self.texts())), len(self.posts), self.texts())

    def test_the_server_validated_each_post_and_reads_it_back_as_listed(self):
        created = [e["answer"] for e in self.exchanges
                   if e["path"] == CREATE_RECORD and e["status"] == 200]
        self.assertEqual(sorted(a["uri"] for a in created), sorted(p["uri"] for p in self.posts))
        self.assertEqual({a.get("validationStatus") for a in created}, {"valid"})
        for post in self.posts:
            with self.subTest(uri=post["uri"]):
                stored = self.pds.get_record(post["uri"])
                self.assertEqual(stored["cid"], post["cid"])
                self.assertEqual(stored["value"], post["value"])
                value = post["value"]
                self.assertEqual(value["$type"], POST)
                self.assertEqual(value["langs"], ["ja"])
                self.assertRegex(value["createdAt"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z$")

    def test_the_thread_answers_each_report_with_the_next(self):
        thread = [post for post, (_, threaded, *_) in self.expected_posts() if threaded]
        root = strong_ref(thread[0])
        self.assertNotIn("reply", thread[0]["value"])
        for parent, post in zip(thread, thread[1:]):
            with self.subTest(text=post["value"]["text"][:40]):
                self.assertEqual(post["value"]["reply"],
                                 {"root": root, "parent": strong_ref(parent)})
        for post, (words, threaded, *_) in self.expected_posts():
            if not threaded:
                with self.subTest(words=words):
                    self.assertNotIn("reply", post["value"])

    def test_each_picture_is_stored_with_its_post(self):
        for post, (words, _, picture, _) in self.expected_posts():
            with self.subTest(words=words):
                embed = post["value"].get("embed")
                if picture is None:
                    self.assertIsNone(embed)
                    continue
                with open(os.path.join(self.rig.appdir, "UpImages", picture), "rb") as f:
                    sent = f.read()
                self.assertEqual(embed["$type"], "app.bsky.embed.images")
                self.assertEqual(len(embed["images"]), 1)
                image = embed["images"][0]
                # The description names the report it shows.
                self.assertIn(words if "報" in words else "強震モニタ", image["alt"])
                self.assertEqual(image.get("aspectRatio"), {"width": 32, "height": 32})
                blob = image["image"]
                self.assertEqual((blob["mimeType"], blob["size"]), ("image/png", len(sent)))
                self.assertEqual(self.pds.get_blob(self.did, blob["ref"]["$link"]), sent)

    def test_every_link_is_a_facet_over_its_exact_bytes(self):
        for post, (words, _, _, map_link) in self.expected_posts():
            text = post["value"]["text"]
            data = text.encode("utf-8")
            with self.subTest(words=words):
                links = []
                for facet in post["value"].get("facets", []):
                    index, features = facet["index"], facet["features"]
                    self.assertEqual(len(features), 1)
                    self.assertEqual(features[0]["$type"], "app.bsky.richtext.facet#link")
                    covered = data[index["byteStart"]:index["byteEnd"]].decode("utf-8")
                    self.assertEqual(covered, features[0]["uri"])
                    links.append(covered)
                self.assertEqual(links, URL.findall(text))
                self.assertEqual(len(links), 1 if map_link else 0)

    def test_the_expired_token_is_renewed_first_without_a_new_login(self):
        calls = [(e["path"].rsplit("/", 1)[-1], e["status"], e["error"]) for e in self.exchanges]
        self.assertEqual(calls[0], ("com.atproto.server.refreshSession", 200, None), calls)
        self.assertEqual([c for c in calls if c[0] == "com.atproto.server.refreshSession"],
                         calls[:1], calls)
        self.assertEqual([c for c in calls if c[2] == "ExpiredToken"], [], calls)
        self.assertNotIn("com.atproto.server.createSession", [c[0] for c in calls])

    def test_the_lost_answer_is_taken_as_posted(self):
        creates = [e for e in self.exchanges if e["path"] == CREATE_RECORD]
        lost = [n for n, e in enumerate(creates) if e["lost"]]
        self.assertEqual(lost, [1], creates)
        # The thread and the single copy of each report are checked above;
        # the report whose answer was lost counts as posted, not failed.
        self.assertEqual(self.info_log.count("Bluesky.CreateRecord:OK"), len(EXPECTED))
        others = [line for line in self.error_log.splitlines() if "画像" not in line]
        self.assertEqual(others, [])

    def test_a_picture_too_large_for_this_server_is_refused_once_then_left_out(self):
        refused = [e for e in self.exchanges
                   if e["path"] == CREATE_RECORD and e["status"] == 400]
        self.assertEqual(len(refused), 1, refused)
        uploads = [e for e in self.exchanges
                   if e["path"].endswith("uploadBlob") and e["status"] == 200]
        posted_pictures = [p for _, _, p, _ in EXPECTED if p is not None]
        # The refused picture went up once; the second large one never did.
        self.assertEqual(len(uploads), len(posted_pictures) + 1, uploads)
        lines = self.error_log.splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("1000000バイトを超える画像を受け付けない", lines[0])
        self.assertIn("第3報", lines[0])
        self.assertIn("1000000バイトを超えるため画像なしで投稿します", lines[1])
        self.assertIn("第4報", lines[1])

    def test_zentrel_ended_on_the_close_message(self):
        self.assertEqual(self.exit_code, 0)


if __name__ == "__main__":
    run_tests(__doc__.split("\n\n")[0])
