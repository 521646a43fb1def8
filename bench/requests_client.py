#!/usr/bin/python3
"""The simplest Python client posting what Zentrel posts, for comparison.

Posts with python3-requests to the four stand-ins, each destination on a
thread of its own: X API v2 (OAuth 1.0a signed with oauthlib), Mastodon,
Misskey and Bluesky, a picture first uploaded, then the post. Reads one
JSON command a line on stdin,

    {"destination": "twitter", "text": "...", "picture": true, "mode": "kept"}

and answers each with a JSON line {"destination", "sent", "ok", "error"}:
sent is the moment (seconds since 1970) the first request was begun. Mode
"new" opens a new connection for every request (requests.post); "kept"
reuses one session per destination, as a long-running client would.

    requests_client.py CONFIG_JSON   {"hosts": {destination: "host:port"},
                                       "ca_file": ..., "picture": path}
"""

import datetime
import json
import os
import queue
import secrets
import sys
import threading
import time

import requests
from oauthlib.oauth1 import Client as OAuthClient

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "harness"))
from zentrel_harness import (ACCESS_SECRET, ACCESS_TOKEN, BLUESKY_APP_PASSWORD,  # noqa: E402
                             BLUESKY_HANDLE, CONSUMER_KEY, CONSUMER_SECRET, MASTODON_TOKEN,
                             MISSKEY_TOKEN)

TIMEOUT = 20


class Poster:
    """One destination's posts; send is requests.post or a kept session's post."""

    def __init__(self, destination, host, ca_file, picture):
        self.destination = destination
        self.base = "https://%s" % host
        self.verify = ca_file
        with open(picture, "rb") as f:
            self.png = f.read()
        self.session = requests.Session()
        self.login = None  # (access token, did), logged in before the first post

    def post(self, text, picture, mode):
        send = self.session.post if mode == "kept" else requests.post
        return getattr(self, self.destination)(send, text, picture)

    def call(self, send, path, **kwargs):
        answer = send(self.base + path, verify=self.verify, timeout=TIMEOUT, **kwargs)
        answer.raise_for_status()
        return answer.json()

    def oauth_header(self, url):
        client = OAuthClient(CONSUMER_KEY, client_secret=CONSUMER_SECRET,
                             resource_owner_key=ACCESS_TOKEN, resource_owner_secret=ACCESS_SECRET,
                             nonce=secrets.token_hex(16))
        return client.sign(url, http_method="POST")[1]

    def twitter(self, send, text, picture):
        body = {"text": text}
        if picture:
            media = self.call(send, "/2/media/upload",
                              headers=self.oauth_header(self.base + "/2/media/upload"),
                              data={"media_category": "tweet_image"},
                              files={"media": ("Img0001.png", self.png, "image/png")})
            body["media"] = {"media_ids": [media["data"]["id"]]}
        self.call(send, "/2/tweets", headers=self.oauth_header(self.base + "/2/tweets"), json=body)

    def mastodon(self, send, text, picture):
        bearer = {"Authorization": "Bearer " + MASTODON_TOKEN}
        body = {"status": text, "visibility": "public"}
        if picture:
            media = self.call(send, "/api/v2/media", headers=bearer,
                              files={"file": ("Img0001.png", self.png, "image/png")})
            body["media_ids"] = [media["id"]]
        self.call(send, "/api/v1/statuses", json=body,
                  headers=dict(bearer, **{"Idempotency-Key": secrets.token_hex(16)}))

    def misskey(self, send, text, picture):
        body = {"i": MISSKEY_TOKEN, "text": text, "visibility": "public"}
        if picture:
            drive = self.call(send, "/api/drive/files/create", data={"i": MISSKEY_TOKEN},
                              files={"file": ("Img0001.png", self.png, "image/png")})
            body["fileIds"] = [drive["id"]]
        self.call(send, "/api/notes/create", json=body)

    def log_in(self):
        session = self.call(self.session.post, "/xrpc/com.atproto.server.createSession",
                            json={"identifier": BLUESKY_HANDLE, "password": BLUESKY_APP_PASSWORD})
        self.login = (session["accessJwt"], session["did"])

    def bluesky(self, send, text, picture):
        token, did = self.login
        bearer = {"Authorization": "Bearer " + token}
        now = datetime.datetime.now(datetime.timezone.utc).isoformat().replace("+00:00", "Z")
        record = {"$type": "app.bsky.feed.post", "text": text, "createdAt": now, "langs": ["ja"]}
        if picture:
            blob = self.call(send, "/xrpc/com.atproto.repo.uploadBlob", data=self.png,
                             headers=dict(bearer, **{"Content-Type": "image/png"}))
            record["embed"] = {"$type": "app.bsky.embed.images",
                               "images": [{"alt": "", "image": blob["blob"]}]}
        self.call(send, "/xrpc/com.atproto.repo.createRecord", headers=bearer,
                  json={"repo": did, "collection": "app.bsky.feed.post", "record": record})


def worker(poster, commands, answers):
    while True:
        command = commands.get()
        sent = time.time()
        try:
            poster.post(command["text"], command["picture"], command["mode"])
            answers.put({"destination": poster.destination, "sent": sent, "ok": True})
        except (requests.RequestException, ValueError, KeyError) as error:
            answers.put({"destination": poster.destination, "sent": sent, "ok": False,
                         "error": str(error)})


def main(argv):
    config = json.loads(argv[0])
    answers = queue.Queue()
    inboxes = {}
    for destination, host in config["hosts"].items():
        poster = Poster(destination, host, config["ca_file"], config["picture"])
        if destination == "bluesky":
            poster.log_in()
        inboxes[destination] = queue.Queue()
        threading.Thread(target=worker, args=(poster, inboxes[destination], answers),
                         daemon=True).start()

    def write_answers():
        while True:
            sys.stdout.write(json.dumps(answers.get()) + "\n")
            sys.stdout.flush()

    threading.Thread(target=write_answers, daemon=True).start()
    print(json.dumps({"ready": True}), flush=True)
    for line in sys.stdin:
        if line.strip():
            command = json.loads(line)
            inboxes[command["destination"]].put(command)
    time.sleep(0.5)  # the last answers
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
