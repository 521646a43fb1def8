#!/usr/bin/python3
"""A local stand-in for the Twitter REST API 1.1, X API v2 and their OAuth 1.0a endpoints.

Serves HTTPS on 127.0.0.1 with a certificate made at start, checks every
OAuth signature with oauthlib, records each API request as one JSON line and
can be told to misbehave for fault tests. See README.md beside this file.
"""

import argparse
import atexit
import email.parser
import email.policy
import hmac
import http
import http.server
import json
import os
import re
import secrets
import select
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from oauthlib.common import Request
from oauthlib.oauth1.rfc5849 import signature as oauth_signature

DEFAULTS = {
    "consumer_key": "StandinConsumerKey001",
    "consumer_secret": "StandinConsumerSecretForTestsOnly0123456789",
    "access_token": "1234567890-StandinAccessToken",
    "access_token_secret": "StandinAccessTokenSecretForTestsOnly",
}

FORM_TYPE = "application/x-www-form-urlencoded"
JSON_TYPE = "application/json"
V2_MEDIA_LIMIT = 5 * 1024 * 1024
V2_TEXT_LIMIT = 280
NONCE_SHAPE = re.compile(r"^[0-9A-Za-z]{32}$")

# Faults that act on the connection (before any request is read) and on the request.
# "pass" answers as usual: it holds a request's place in the queue, so that a
# whole sequence of faults can be queued before the requests arrive.
CONNECTION_FAULTS = ("untrusted", "stall-connect")
REQUEST_FAULTS = ("stall", "drop", "reset", "pass", "drip", "redirect", "huge")
# Where the redirect fault sends the client: this server under another host
# name. A client that follows it shows up in the records with this prefix.
ELSEWHERE = "/elsewhere"
STATUS_FAULT = re.compile(r"^status:([1-5][0-9][0-9])$")


def valid_fault(name):
    return (name in CONNECTION_FAULTS or name in REQUEST_FAULTS or bool(STATUS_FAULT.match(name))
            or rate_limit_fault(name) is not None
            or hostile_kind(name) is not None)


# --- a 429 that asks for any wait (hostile servers) ------------------------------
# "ratelimit:NAME=VALUE" answers 429 with the service's error body and the one
# header NAME: VALUE instead of its usual rate-limit headers, for example
# "ratelimit:Retry-After=1000000000000" or "ratelimit:ratelimit-reset=99999999999".
RATE_LIMIT_FAULT = re.compile(r"^ratelimit:([A-Za-z][A-Za-z0-9-]*)=([ -~]+)$")


def rate_limit_fault(name):
    """(header name, value) of a ratelimit fault; None for another name."""
    match = RATE_LIMIT_FAULT.match(name)
    return (match.group(1), match.group(2)) if match else None


# --- hostile answers -------------------------------------------------------------
# "hostile:<kind>": the next request is answered as a broken or hostile server
# would. The message kinds answer an error in the service's own form; the value
# kinds answer as usual, but with what the client keeps from the answer (a DID,
# a client_id, a user name, a token) spoilt (see README, "Hostile answers").
HOSTILE_MESSAGE_KINDS = ("huge-message", "control-message", "echo-credentials")
HOSTILE_VALUE_KINDS = ("value-newline", "value-nul", "value-huge", "value-missing",
                       "token-huge")
HOSTILE_FAULT = re.compile(r"^hostile:(%s)(?:@(.+))?$" % "|".join(HOSTILE_MESSAGE_KINDS
                                                                + HOSTILE_VALUE_KINDS))
HUGE_MESSAGE_CHARS = 4_000_000
FORGED_LINE = "2024/01/01 00:00:00-Info: FORGED.PostStatus:OK"
CONTROL_MESSAGE = ("refused\r\n" + FORGED_LINE + "\r\n\x1b[31mred\x1b[0m\x07\x08\x08"
                   "\u202eevil\u202c \u2066isolated\u2069 end")


def hostile_kind(fault):
    """The kind of a "hostile:<kind>" fault; None for any other fault."""
    match = HOSTILE_FAULT.match(fault or "")
    return match.group(1) if match else None


def hostile_target(fault):
    """The target of a "hostile:<kind>@<target>" fault; None for any other fault."""
    match = HOSTILE_FAULT.match(fault or "")
    return match.group(2) if match else None


def take_service_fault(faults, path, body, content_type=""):
    """The fault for a request to a service: a targeted hostile fault whose
    target ends the path or stands in the body (not of an upload, whose
    picture description names the report as well), wherever it is queued;
    else the head of the queue, unless that is a connection fault or a
    targeted fault waiting for its own request."""
    upload = content_type.startswith("multipart/")
    text = "" if upload else body.decode("utf-8", "replace")
    targeted = faults.take_first(lambda f: hostile_target(f) is not None and (
        path.endswith(hostile_target(f)) or hostile_target(f) in text))
    return targeted or faults.take_if(lambda f: f not in CONNECTION_FAULTS
                                      and hostile_target(f) is None)


def hostile_message(kind, headers, body):
    """(status, message) of a hostile error answer to a request with these headers and body."""
    if kind == "huge-message":
        return 400, "refused " + "x" * HUGE_MESSAGE_CHARS
    if kind == "control-message":
        return 400, CONTROL_MESSAGE
    return 401, "Unauthorized: Authorization: %s; body: %s" % (
        headers.get("Authorization", ""), body.decode("utf-8", "replace"))


def hostile_value(kind, value):
    """A value the client keeps, as a hostile server gives it back."""
    return {
        "value-newline": value + "\n[Posting]\nStaleAfter=5\n[Junk]",
        "value-nul": value + "\0",
        "value-huge": value + "x" * 1_100_000,
        "token-huge": value + "t" * 800_000,
    }[kind]


def spoilt(content, field, kind):
    """A copy of a JSON answer with field spoilt as kind says (value-missing: left out)."""
    copy = dict(content)
    if kind == "value-missing":
        copy.pop(field, None)
    else:
        copy[field] = hostile_value(kind, copy[field])
    return copy


def hostile_service_answer(service, kind, request):
    """A service's (status, content, headers) for a hostile fault: services/*.py
    give hostile_error(status, message) -> (content, headers) and
    spoil(kind, request, content) -> a copy of a success answer, spoilt."""
    if kind in HOSTILE_MESSAGE_KINDS:
        status, message = hostile_message(kind, request.headers, request.body)
        return (status,) + tuple(service.hostile_error(status, message))
    status, content, headers = service.answer(request)
    if 200 <= status < 300 and isinstance(content, dict):
        content = service.spoil(kind, request, content)
    return status, content, headers


def twitter_hostile_answer(kind, record, headers, body, answer):
    """Twitter's answer for a hostile fault: an error in 1.1's or v2's form, or
    an access token pair whose token (a value kind) or secret (token-huge) is spoilt."""
    if kind in HOSTILE_MESSAGE_KINDS:
        status, message = hostile_message(kind, headers, body)
        if is_v2(record["path"]):
            return status, problem(status, "Hostile", message)
        return status, twitter_error(32, message)
    status, content = answer[0], answer[1]
    if record["path"] != "/oauth/access_token" or status != 200:
        return answer
    pairs = dict(urllib.parse.parse_qsl(content))
    field = "oauth_token_secret" if kind == "token-huge" else "oauth_token"
    return status, urllib.parse.urlencode(spoilt(pairs, field, kind))


class FaultQueue:
    """Faults waiting for the next connections and requests, in order."""

    def __init__(self, initial):
        self._lock = threading.Lock()
        self._items = list(initial)

    def add(self, names):
        with self._lock:
            self._items.extend(names)

    def clear(self):
        with self._lock:
            self._items.clear()

    def items(self):
        with self._lock:
            return list(self._items)

    def take_if(self, accepts):
        """Removes and returns the head when accepts(head) holds, else None."""
        with self._lock:
            if self._items and accepts(self._items[0]):
                return self._items.pop(0)
            return None

    def take_first(self, accepts):
        """Removes and returns the first item, wherever it stands, for which
        accepts(item) holds; None when there is none."""
        with self._lock:
            for i, item in enumerate(self._items):
                if accepts(item):
                    return self._items.pop(i)
            return None


class Certificates:
    """A CA, a server certificate it signed, and a self-signed one nobody trusts."""

    def __init__(self, folder, address="127.0.0.1"):
        self.folder = folder
        self.address = address
        self.ca_file = os.path.join(folder, "ca.pem")
        self.server = (os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
        self.untrusted = (os.path.join(folder, "untrusted.pem"), os.path.join(folder, "untrusted.key"))
        # Stand-ins started one after the other on one folder share one CA,
        # so that a client trusting that CA reaches all of them.
        if not all(os.path.exists(f) for f in (self.ca_file, *self.server, *self.untrusted)):
            self._make()

    def _openssl(self, *args):
        subprocess.run(["openssl", *args], cwd=self.folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _make(self):
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        san = "subjectAltName=IP:127.0.0.1,DNS:localhost"
        if self.address != "127.0.0.1":
            san += ",IP:" + self.address
        self._openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "7",
                      "-subj", "/CN=Zentrel API Stand-in CA",
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        self._openssl("req", "-new", *ec, "-keyout", "server.key", "-out", "server.csr",
                      "-subj", "/CN=127.0.0.1")
        with open(os.path.join(self.folder, "server.ext"), "w") as ext:
            ext.write(san + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
        self._openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                      "-set_serial", "0x" + secrets.token_hex(8), "-days", "7",
                      "-extfile", "server.ext", "-out", "server.pem")
        self._openssl("req", "-x509", *ec, "-keyout", "untrusted.key", "-out", "untrusted.pem",
                      "-days", "7", "-subj", "/CN=127.0.0.1", "-addext", san)

    def server_with_ca(self):
        """The server certificate followed by the CA's, for a client that
        needs the whole chain to trust the CA (Schannel under Wine)."""
        chain = os.path.join(self.folder, "server-chain.pem")
        if not os.path.exists(chain):
            with open(self.server[0]) as leaf, open(self.ca_file) as ca:
                text = leaf.read() + ca.read()
            temporary = "%s.%d" % (chain, os.getpid())
            with open(temporary, "w") as out:
                out.write(text)
            os.replace(temporary, chain)
        return (chain, self.server[1])

    @staticmethod
    def context(pair):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*pair)
        return context


class RecordFile:
    """Appends one JSON object a line; each line is flushed before the answer goes out."""

    def __init__(self, path):
        self._lock = threading.Lock()
        self._path = path
        open(path, "a").close()

    def write(self, record):
        line = json.dumps(record, ensure_ascii=False)
        with self._lock, open(self._path, "a", encoding="utf-8") as out:
            out.write(line + "\n")


class Accounts:
    """Keys, the request tokens handed out with their PINs, and the statuses posted."""

    def __init__(self, options):
        self.consumer_key = options.consumer_key
        self.consumer_secret = options.consumer_secret
        self.access_token = options.access_token
        self.access_token_secret = options.access_token_secret
        self.fixed_pin = options.pin
        self._lock = threading.Lock()
        self._request_tokens = {}  # token -> (secret, pin)
        self._nonces = set()
        self.statuses = []
        self.media = {}  # v2 media id -> {"name", "size"}

    def new_request_token(self):
        token = secrets.token_hex(16)
        secret = secrets.token_hex(20)
        pin = self.fixed_pin or "%07d" % secrets.randbelow(10_000_000)
        with self._lock:
            self._request_tokens[token] = (secret, pin)
        return token, secret

    def request_token(self, token):
        with self._lock:
            return self._request_tokens.get(token)

    def drop_request_token(self, token):
        with self._lock:
            self._request_tokens.pop(token, None)

    def nonce_is_new(self, consumer, timestamp, nonce):
        with self._lock:
            key = (consumer, timestamp, nonce)
            if key in self._nonces:
                return False
            self._nonces.add(key)
            return True

    def add_status(self, text, media):
        with self._lock:
            tweet = {
                "id": len(self.statuses) + 1,
                "id_str": str(len(self.statuses) + 1),
                "created_at": time.strftime("%a %b %d %H:%M:%S +0000 %Y", time.gmtime()),
                "text": text,
                "user": {"screen_name": "zentrel_standin"},
            }
            if media:
                tweet["entities"] = {"media": [{"type": "photo", "name": media["name"],
                                                "size": media["size"]}]}
            self.statuses.append(tweet)
            return tweet

    def add_media(self, name, size):
        with self._lock:
            media_id = str(1700000000000000000 + len(self.media) + 1)
            self.media[media_id] = {"name": name, "size": size}
            return media_id

    def media_exists(self, media_id):
        with self._lock:
            return media_id in self.media

    def has_text(self, text):
        """Whether a status of this text was posted: X refuses it again."""
        with self._lock:
            return any(t["text"] == text for t in self.statuses)

    def status_exists(self, status_id):
        with self._lock:
            return any(t["id_str"] == status_id for t in self.statuses)

    def timeline(self):
        with self._lock:
            return list(reversed(self.statuses[-20:]))


CONFIGURATION = {
    "characters_reserved_per_media": 23,
    "dm_text_character_limit": 10000,
    "max_media_per_upload": 1,
    "photo_size_limit": 3145728,
    "photo_sizes": {
        "large": {"h": 2048, "resize": "fit", "w": 1024},
        "medium": {"h": 1200, "resize": "fit", "w": 600},
        "small": {"h": 480, "resize": "fit", "w": 340},
        "thumb": {"h": 150, "resize": "crop", "w": 150},
    },
    "short_url_length": 23,
    "short_url_length_https": 23,
    "non_username_paths": ["about", "account", "settings"],
}


class OAuthCheck:
    """The outcome of checking one request's signature."""

    def __init__(self, ok, reason="", params=None):
        self.ok = ok
        self.reason = reason
        self.params = params or {}


def check_signature(method, uri, headers, body, token_secret_for):
    """Verifies the HMAC-SHA1 signature with oauthlib.

    token_secret_for(oauth_params) returns the token secret to sign with, or
    raises ValueError with the reason the token is refused.
    """
    form = headers.get("Content-Type", "").startswith(FORM_TYPE)
    text_body = body.decode("utf-8") if form else ""
    if "oauth" not in headers.get("Authorization", "").lower():
        return OAuthCheck(False, "no OAuth Authorization header")
    try:
        request = Request(uri, method, text_body, dict(headers))
        header_params = oauth_signature.collect_parameters(headers=request.headers,
                                                           exclude_oauth_signature=False)
        body_params = oauth_signature.collect_parameters(body=text_body) if form else []
    except ValueError as error:
        return OAuthCheck(False, "unreadable parameters: %s" % error)
    oauth = dict(header_params)
    for name, value in body_params:
        oauth.setdefault(name, value)
    problem = shape_problem(oauth)
    if problem:
        return OAuthCheck(False, problem, oauth)
    try:
        token_secret = token_secret_for(oauth)
    except ValueError as error:
        return OAuthCheck(False, str(error), oauth)
    request.params = [(k, v) for k, v in header_params + body_params if k != "oauth_signature"]
    request.signature = oauth.get("oauth_signature", "")
    if not oauth_signature.verify_hmac_sha1(request, SERVER.accounts.consumer_secret, token_secret):
        return OAuthCheck(False, "signature does not match", oauth)
    if not SERVER.accounts.nonce_is_new(oauth["oauth_consumer_key"], oauth["oauth_timestamp"],
                                        oauth["oauth_nonce"]):
        return OAuthCheck(False, "nonce used before", oauth)
    return OAuthCheck(True, "", oauth)


def shape_problem(oauth):
    if oauth.get("oauth_signature_method") != "HMAC-SHA1":
        return "oauth_signature_method is not HMAC-SHA1"
    if oauth.get("oauth_version") != "1.0":
        return "oauth_version is not 1.0"
    if oauth.get("oauth_consumer_key") != SERVER.accounts.consumer_key:
        return "unknown consumer key"
    if not NONCE_SHAPE.match(oauth.get("oauth_nonce", "")):
        return "oauth_nonce is not 32 letters and digits"
    if not re.match(r"^-?[0-9]+$", oauth.get("oauth_timestamp", "")):
        return "oauth_timestamp is not a whole number"
    return ""


def parse_multipart(content_type, body):
    """The parts of a multipart/form-data body: name, filename, content type, bytes."""
    message = email.parser.BytesParser(policy=email.policy.compat32).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    if not message.is_multipart():
        raise ValueError("not a multipart body")
    parts = []
    for part in message.get_payload():
        parts.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "content_type": part.get("Content-Type", ""),
            "data": part.get_payload(decode=True) or b"",
        })
    return parts


def shown_part(part):
    """A part as the record shows it: the size of its bytes, and short text values."""
    shown = {k: (len(v) if k == "data" else v) for k, v in part.items()}
    if not part["filename"] and len(part["data"]) <= 200:
        shown["value"] = part["data"].decode("utf-8", "replace")
    return shown


def status_from(content_type, body):
    """(status text, media, form body, parts, in_reply_to_status_id) of a status update."""
    if content_type.startswith(JSON_TYPE):
        return None, None, None, None, None
    if content_type.startswith(FORM_TYPE):
        form = body.decode("utf-8")
        pairs = dict(urllib.parse.parse_qsl(form, keep_blank_values=True))
        return pairs.get("status"), None, form, None, pairs.get("in_reply_to_status_id")
    if content_type.startswith("multipart/form-data"):
        parts = parse_multipart(content_type, body)
        status = next((p for p in parts if p["name"] == "status"), None)
        media = next((p for p in parts if p["name"] in ("media[]", "media")), None)
        reply = next((p for p in parts if p["name"] == "in_reply_to_status_id"), None)
        text = status["data"].decode("utf-8") if status else None
        media_info = {"name": media["filename"], "size": len(media["data"])} if media else None
        shown = [shown_part(p) for p in parts]
        reply_to = reply["data"].decode("utf-8") if reply else None
        return text, media_info, None, shown, reply_to
    return None, None, None, None, None


def twitter_error(code, message):
    return {"errors": [{"code": code, "message": message}]}


def problem(status, title, detail):
    """X API v2's problem-details error body."""
    return {"title": title, "type": "about:blank", "status": status, "detail": detail}


def is_v2(path):
    return path.startswith("/2/")


def weighted_length(text):
    """Twitter's weighted count: most Latin and punctuation count 1, the rest 2."""
    light = ((0, 4351), (8192, 8205), (8208, 8223), (8242, 8247))
    return sum(1 if any(lo <= ord(c) <= hi for lo, hi in light) else 2 for c in text)


def rate_limit_headers():
    return [("x-rate-limit-limit", "100"), ("x-rate-limit-remaining", "0"),
            ("x-rate-limit-reset", str(int(time.time()) + 900))]


class DailyCounts:
    """X's 24-hour post counts of the user and of the application: every post
    answer carries them, a post taken spends one of each, and a post is
    refused with 429 while either is spent."""

    def __init__(self, options):
        self._lock = threading.Lock()
        self.counts = {"user": [options.daily_user_limit, options.daily_user_remaining],
                       "app": [options.daily_app_limit, options.daily_app_remaining]}
        for pair in self.counts.values():
            if pair[1] < 0:
                pair[1] = pair[0]
        self.reset = int(time.time()) + 24 * 3600

    def set(self, changes):
        """Sets "user_limit", "user_remaining", "app_limit", "app_remaining", "reset"."""
        with self._lock:
            for key, value in changes.items():
                if key == "reset":
                    self.reset = int(value)
                    continue
                who, _, what = key.partition("_")
                self.counts[who][0 if what == "limit" else 1] = int(value)

    def state(self):
        with self._lock:
            state = {"reset": self.reset}
            for who, (limit, remaining) in self.counts.items():
                state[who + "_limit"] = limit
                state[who + "_remaining"] = remaining
            return state

    def spent(self):
        """Which count is spent, "user" first; None while both have posts left."""
        with self._lock:
            return next((who for who, pair in self.counts.items() if pair[1] <= 0), None)

    def spend(self):
        with self._lock:
            for pair in self.counts.values():
                pair[1] = max(0, pair[1] - 1)

    def headers(self):
        with self._lock:
            headers = []
            for who, (limit, remaining) in self.counts.items():
                prefix = "x-%s-limit-24hour-" % who
                headers += [(prefix + "limit", str(limit)), (prefix + "remaining", str(remaining)),
                            (prefix + "reset", str(self.reset))]
            return headers


def rate_limit_headers_left():
    """The 15-minute window of a post refused for its daily count: not spent."""
    return [("x-rate-limit-limit", "100"), ("x-rate-limit-remaining", "99"),
            ("x-rate-limit-reset", str(int(time.time()) + 900))]


class ApiHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "api-standin/1.0"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("api-standin: " + (fmt % args) + "\n")

    # --- connection level -------------------------------------------------

    def handle(self):
        _, _, self.connection_id, fault = self.client_address
        if fault == "stall-connect":
            self.wait_for_client(self.request)
            return
        try:
            self.request.do_handshake()
        except (ssl.SSLError, OSError):
            return  # the client refused our certificate: nothing was sent
        self.server.count_handshake(self.request.session_reused)
        self.serve_kept_connection()

    # --- keep-alive -------------------------------------------------------

    def serve_kept_connection(self):
        """Requests one after the other on one connection, as HTTP/1.1 servers
        do, until the client closes it or it has been idle for idle_seconds.
        An answer's head and body are two writes: without TCP_NODELAY (which
        real servers set) the body would wait a round trip for the head's ACK."""
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.tls_resumed = self.request.session_reused
        self.close_connection = True
        self.handle_one_request()
        while not self.close_connection and self.next_request_comes():
            self.handle_one_request()

    def next_request_comes(self):
        """Waits for the next request; False once the connection has been idle
        too long (the server then closes it, as nginx does after its
        keepalive_timeout). Clients do not pipeline, so nothing waits unread
        in the handler's buffer here."""
        if self.request.pending():
            return True
        wake, self.wake_signal = socket.socketpair()
        self.reset_done = threading.Event()
        self.server.idle_handlers.add(self)
        try:
            readable, _, _ = select.select([self.request, wake], [], [], self.server.idle_seconds)
        finally:
            self.server.idle_handlers.discard(self)
            wake.close()
            self.wake_signal.close()
        if wake in readable:
            self.reset_connection()
            self.reset_done.set()
            return False
        return bool(readable)

    def reset_connection(self):
        """Closes the connection with a TCP reset (no TLS close_notify, no
        FIN), as a server or a middlebox that dropped it does."""
        self.close_connection = True
        try:
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.request.close()
        except OSError:
            pass

    def wait_for_client(self, sock):
        """Answers nothing until the client gives up or the stall time has passed."""
        deadline = time.monotonic() + self.server.stall_seconds
        while time.monotonic() < deadline:
            readable, _, _ = select.select([sock], [], [], max(0.0, deadline - time.monotonic()))
            if not readable:
                continue
            try:
                if not sock.recv(4096):
                    return
            except (ssl.SSLError, OSError):
                return

    # --- requests ---------------------------------------------------------

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if self.server.service is not None:
            self.service_request()
        elif path == "/oauth/authorize":
            self.authorize_page()
        else:
            self.api_request()

    def do_POST(self):
        if self.server.service is not None:
            self.service_request()
        else:
            self.api_request()

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def api_request(self):
        body = self.read_body()
        received = time.time()
        path = urllib.parse.urlsplit(self.path).path
        route = ROUTES.get((self.command, path))
        uri = "https://%s%s" % (self.headers.get("Host", ""), self.path)
        token_rule = route[0] if route else api_token_secret
        check = check_signature(self.command, uri, self.headers, body, token_rule)
        record = {
            "time": time.strftime("%Y-%m-%dT%H:%M:%S"),
            "received": received,
            "connection": self.connection_id,
            "tls_resumed": self.tls_resumed,
            "method": self.command,
            "path": path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "verified": check.ok,
            "reason": check.reason,
            "oauth": {k: v for k, v in check.params.items() if k != "oauth_signature"},
        }
        content_type = self.headers.get("Content-Type", "")
        try:
            status, media, form, parts, reply_to = status_from(content_type, body)
        except (ValueError, UnicodeDecodeError) as error:
            status, media, form, parts, reply_to = None, None, None, None, None
            record["body_error"] = str(error)
        record.update({"status": status, "media": media, "form_body": form, "parts": parts,
                       "reply_to": reply_to})
        if content_type.startswith(JSON_TYPE):
            try:
                record["json"] = json.loads(body.decode("utf-8"))
            except (ValueError, UnicodeDecodeError) as error:
                record["body_error"] = "not JSON: %s" % error
        elsewhere = path.startswith(ELSEWHERE + "/")
        record["elsewhere"] = elsewhere
        fault = None if elsewhere else self.server.faults.take_if(lambda f: f not in CONNECTION_FAULTS)
        record["fault"] = fault
        if fault and fault != "pass" and not hostile_kind(fault):
            self.server.records.write(record)
            self.apply_fault(fault)
            return
        answer = self.answer(route, check, record)
        if hostile_kind(fault):
            answer = twitter_hostile_answer(hostile_kind(fault), record, self.headers, body, answer)
        record["answer"] = answer[0]
        self.server.records.write(record)
        self.send(*answer)

    def service_request(self):
        """A request to another service's stand-in (see services/): same faults, same records."""
        body = self.read_body()
        split = urllib.parse.urlsplit(self.path)
        record = {
            "time": time.strftime("%Y-%m-%dT%H:%M:%S"),
            "received": time.time(),
            "connection": self.connection_id,
            "tls_resumed": self.tls_resumed,
            "method": self.command,
            "path": split.path,
            "query": urllib.parse.parse_qs(split.query),
            "headers": [[k, v] for k, v in self.headers.items()],
        }
        fault = take_service_fault(self.server.faults, split.path, body,
                                   self.headers.get("Content-Type", ""))
        record["fault"] = fault
        if fault and fault != "pass" and not hostile_kind(fault):
            self.server.records.write(record)
            self.apply_fault(fault)
            return
        request = ServiceRequest(self.command, split.path, record["query"], self.headers, body,
                                 record)
        if hostile_kind(fault):
            status, content, headers = hostile_service_answer(self.server.service,
                                                              hostile_kind(fault), request)
        else:
            status, content, headers = self.server.service.answer(request)
        record["answer"] = status
        self.server.records.write(record)
        self.send(status, content, headers)

    def answer(self, route, check, record):
        if record["elsewhere"]:
            return 200, {"redirect_followed": True}
        v2 = is_v2(record["path"])
        if route is None:
            if v2:
                return 404, problem(404, "Not Found Error", "The requested resource was not found.")
            return 404, twitter_error(34, "Sorry, that page does not exist.")
        if not check.ok:
            if v2:
                return 401, problem(401, "Unauthorized", "Unauthorized: " + check.reason)
            return 401, twitter_error(32, "Could not authenticate you: " + check.reason)
        if self.server.only_v2 and record["path"] in V11_POSTING:
            return 403, twitter_error(453, "You currently have access to a subset of X API V2 "
                                           "endpoints and limited v1.1 endpoints only.")
        if record["path"] in POSTING:
            return self.counted_post(route, check, record)
        return route[1](check.params, record)

    def counted_post(self, route, check, record):
        """A post under the daily counts: refused while one is spent, else
        taken and counted; either answer carries the counts."""
        daily = self.server.daily
        spent = daily.spent()
        if spent:
            record["daily_spent"] = spent
            content = problem(429, "Too Many Requests", "Too Many Requests")
            if not is_v2(record["path"]):
                content = twitter_error(88, "Rate limit exceeded")
            return 429, content, daily.headers() + rate_limit_headers_left()
        answer = route[1](check.params, record)
        if 200 <= answer[0] < 300:
            daily.spend()
        own_headers = list(answer[2]) if len(answer) > 2 else []
        return answer[0], answer[1], own_headers + daily.headers()

    def apply_fault(self, fault):
        if fault == "drop":
            self.close_connection = True
            self.request.shutdown(socket.SHUT_RDWR)
        elif fault == "reset":
            self.reset_connection()
        elif fault == "stall":
            self.close_connection = True
            self.wait_for_client(self.request)
        elif fault == "drip":
            self.close_connection = True
            self.drip()
        elif fault == "redirect":
            self.send_response(302)
            self.send_header("Location", "https://localhost:%d%s%s"
                             % (self.server.server_address[1], ELSEWHERE, self.path))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif fault == "huge":
            self.close_connection = True
            self.huge()
        elif rate_limit_fault(fault):
            self.send_rate_limit(*rate_limit_fault(fault))
        else:
            code = int(STATUS_FAULT.match(fault).group(1))
            self.send_fault_status(code)

    def client_gone(self, seconds):
        """Waits up to seconds; True when the client closed the connection meanwhile."""
        readable, _, _ = select.select([self.request], [], [], seconds)
        if not readable:
            return False
        try:
            return not self.request.recv(4096)
        except (ssl.SSLError, OSError):
            return True

    def drip(self):
        """A 200 answer whose announced body comes one byte per drip interval."""
        body = json.dumps({"id": 0, "text": "drip"}).encode("utf-8").ljust(1000)
        try:
            self.send_response(200)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                if self.client_gone(self.server.drip_seconds):
                    return
        except OSError:
            return

    def huge(self):
        """A 200 answer without a length, huge_bytes long, until the client closes."""
        chunk = b" " * 65536
        sent = 0
        try:
            self.send_response(200)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"[")
            while sent < self.server.huge_bytes:
                self.wfile.write(chunk)
                sent += len(chunk)
            self.wfile.write(b"]")
        except OSError:
            return

    def send_fault_status(self, code):
        if self.server.service is not None:
            self.send(code, *self.server.service.fault_answer(code))
            return
        path = urllib.parse.urlsplit(self.path).path
        headers = rate_limit_headers() if code == 429 else []
        if code == 429:
            content = {"title": "Too Many Requests", "detail": "Too Many Requests", "type":
                       "about:blank", "status": 429}
        elif is_v2(path):
            content = problem(code, "Fault", "Fault requested by the test (%d)" % code)
        else:
            content = twitter_error(130 if code == 503 else 131, "Fault requested by the test")
        self.send(code, content, headers)

    def send_rate_limit(self, header, value):
        """A 429 whose only word on the wait is header: value."""
        if self.server.service is not None:
            content, _ = self.server.service.fault_answer(429)
        else:
            content = {"title": "Too Many Requests", "detail": "Too Many Requests",
                       "type": "about:blank", "status": 429}
        self.send(429, content, [(header, value)])

    def send(self, code, content, headers=()):
        if isinstance(content, (dict, list)):
            data = json.dumps(content, ensure_ascii=False).encode("utf-8")
            content_type = "application/json; charset=utf-8"
        else:
            data = content.encode("utf-8")
            content_type = "text/html; charset=utf-8"
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def authorize_page(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        token = (query.get("oauth_token") or [""])[0]
        entry = SERVER.accounts.request_token(token)
        if entry is None:
            self.send(404, "<html><body><p>Unknown or used request token.</p></body></html>")
            return
        self.send(200, "<html><head><meta charset=\"utf-8\"><title>Authorize</title></head>"
                       "<body><p>Enter this PIN in the application:</p>"
                       "<p><code id=\"oauth_pin\">%s</code></p></body></html>" % entry[1])


# --- endpoints: (token secret rule, answer) ----------------------------------

def no_token_secret(oauth):
    if oauth.get("oauth_callback") != "oob":
        raise ValueError("oauth_callback is not oob")
    return ""


def request_token_secret(oauth):
    entry = SERVER.accounts.request_token(oauth.get("oauth_token", ""))
    if entry is None:
        raise ValueError("invalid or expired request token")
    return entry[0]


def api_token_secret(oauth):
    if oauth.get("oauth_token") != SERVER.accounts.access_token:
        raise ValueError("invalid or expired token")
    return SERVER.accounts.access_token_secret


def issue_request_token(oauth, record):
    token, secret = SERVER.accounts.new_request_token()
    return 200, "oauth_token=%s&oauth_token_secret=%s&oauth_callback_confirmed=true" % (token, secret)


def issue_access_token(oauth, record):
    token = oauth.get("oauth_token", "")
    entry = SERVER.accounts.request_token(token)
    if not hmac.compare_digest(oauth.get("oauth_verifier", ""), entry[1]):
        return 401, "Invalid oauth_verifier parameter"
    SERVER.accounts.drop_request_token(token)
    accounts = SERVER.accounts
    return 200, "oauth_token=%s&oauth_token_secret=%s&user_id=1234567890&screen_name=zentrel_standin" % (
        accounts.access_token, accounts.access_token_secret)


def configuration(oauth, record):
    return 200, CONFIGURATION


def home_timeline(oauth, record):
    return 200, SERVER.accounts.timeline()


# What X answers a reply it does not allow (--refuse-replies), and one to a
# post it does not know.
V2_REPLY_REFUSED = ("Reply to this conversation is not allowed because you have not been "
                    "mentioned or otherwise engaged by the author of the post you are replying to.")
V11_REPLY_REFUSED = (433, "The original Tweet author restricted who can reply to this Tweet.")
V11_REPLY_UNKNOWN = (385, "You attempted to reply to a Tweet that is deleted or not visible to you.")


def v11_reply_problem(record):
    """The 1.1 refusal of the reply a status update asks for; None when it may go."""
    reply_to = record.get("reply_to")
    if reply_to is None:
        return None
    if SERVER.refuse_replies:
        return 403, twitter_error(*V11_REPLY_REFUSED)
    if not SERVER.accounts.status_exists(reply_to):
        return 403, twitter_error(*V11_REPLY_UNKNOWN)
    return None


def v11_duplicate_problem(record):
    """1.1's refusal of a text posted before (code 187); None for a new one."""
    if record["status"] and SERVER.accounts.has_text(record["status"]):
        record["duplicate"] = True
        return 403, twitter_error(187, "Status is a duplicate.")
    return None


def update(oauth, record):
    if not record["status"]:
        return 403, twitter_error(170, "Missing required parameter: status.")
    return v11_reply_problem(record) or v11_duplicate_problem(record) or (
        200, SERVER.accounts.add_status(record["status"], None))


def update_with_media(oauth, record):
    if record["media"] is None:
        return 403, twitter_error(195, "Missing or invalid url parameter.")
    return v11_reply_problem(record) or v11_duplicate_problem(record) or (
        200, SERVER.accounts.add_status(record["status"] or "", record["media"]))


V2_DUPLICATE = "You are not allowed to create a Tweet with duplicate content."


def v2_tweet(oauth, record):
    """POST /2/tweets: text, media ids and a reply, as X API v2 checks them."""
    body = record.get("json")
    if not isinstance(body, dict):
        return 400, problem(400, "Invalid Request", record.get("body_error", "The body is not a JSON object."))
    text = body.get("text")
    media_ids = (body.get("media") or {}).get("media_ids") or []
    reply_to = (body.get("reply") or {}).get("in_reply_to_tweet_id")
    record["reply_to"] = reply_to
    if text is not None and not isinstance(text, str):
        return 400, problem(400, "Invalid Request", "text is not a string")
    if not text and not media_ids:
        return 400, problem(400, "Invalid Request", "The request must have text or media.")
    if text and weighted_length(text) > V2_TEXT_LIMIT:
        return 403, problem(403, "Forbidden", "You are not allowed to create a Tweet with "
                                             "a text longer than %d." % V2_TEXT_LIMIT)
    for media_id in media_ids:
        if not isinstance(media_id, str) or not SERVER.accounts.media_exists(media_id):
            return 400, problem(400, "Invalid Request", "Your media IDs are invalid.")
    if reply_to is not None and SERVER.refuse_replies:
        return 403, problem(403, "Forbidden", V2_REPLY_REFUSED)
    if reply_to is not None and not SERVER.accounts.status_exists(str(reply_to)):
        return 403, problem(403, "Forbidden", "You attempted to reply to a Tweet that is "
                                             "deleted or not visible to you.")
    if text and SERVER.accounts.has_text(text):
        record["duplicate"] = True
        record["status"] = text
        return 403, problem(403, "Forbidden", V2_DUPLICATE)
    record["status"] = text or ""
    record["media_ids"] = media_ids
    media = SERVER.accounts.media[media_ids[0]] if media_ids else None
    record["media"] = media
    tweet = SERVER.accounts.add_status(text or "", media)
    return 201, {"data": {"id": tweet["id_str"], "text": tweet["text"],
                          "edit_history_tweet_ids": [tweet["id_str"]]}}


def v2_media_upload(oauth, record):
    """POST /2/media/upload, the one-shot form: parts media and media_category."""
    parts = record.get("parts") or []
    media = next((p for p in parts if p["name"] == "media"), None)
    category = next((p for p in parts if p["name"] == "media_category"), None)
    if media is None:
        return 400, problem(400, "Invalid Request", "The media part is missing.")
    if category is None or category.get("value") != "tweet_image":
        return 400, problem(400, "Invalid Request", "media_category is not tweet_image.")
    size = media["data"]
    if size > V2_MEDIA_LIMIT:
        return 400, problem(400, "Invalid Request", "Images must be at most 5 MB.")
    media_id = SERVER.accounts.add_media(media["filename"], size)
    record["media"] = {"name": media["filename"], "size": size}
    return 200, {"data": {"id": media_id, "media_key": "3_" + media_id, "size": size,
                          "expires_after_secs": 86400}}


V2_ALT_TEXT_LIMIT = 1000


def v2_media_metadata(oauth, record):
    """POST /2/media/metadata: {"id", "metadata": {"alt_text": {"text"}}} for an uploaded picture."""
    body = record.get("json")
    if not isinstance(body, dict):
        return 400, problem(400, "Invalid Request", "The body is not a JSON object.")
    media_id = body.get("id")
    alt = ((body.get("metadata") or {}).get("alt_text") or {}).get("text")
    if not isinstance(media_id, str) or not SERVER.accounts.media_exists(media_id):
        return 400, problem(400, "Invalid Request", "Your media IDs are invalid.")
    if not isinstance(alt, str) or len(alt) > V2_ALT_TEXT_LIMIT:
        return 400, problem(400, "Invalid Request",
                            "metadata.alt_text.text must be a string of at most %d characters."
                            % V2_ALT_TEXT_LIMIT)
    record["alt_text"] = alt
    SERVER.accounts.media[media_id]["alt_text"] = alt
    return 200, {"data": {"id": media_id, "associated_metadata": {"alt_text": {"text": alt}}}}


def v2_users_me(oauth, record):
    return 200, {"data": {"id": "1234567890", "name": "Zentrel Stand-in",
                          "username": "zentrel_standin"}}


# The 1.1 posting calls a v2-only application is refused (--only-v2).
V11_POSTING = ("/1.1/statuses/update.json", "/1.1/statuses/update_with_media.json")
# Every call that makes a post, under the daily counts.
POSTING = V11_POSTING + ("/2/tweets",)

ROUTES = {
    ("POST", "/oauth/request_token"): (no_token_secret, issue_request_token),
    ("POST", "/oauth/access_token"): (request_token_secret, issue_access_token),
    ("GET", "/1.1/help/configuration.json"): (api_token_secret, configuration),
    ("GET", "/1.1/statuses/home_timeline.json"): (api_token_secret, home_timeline),
    ("POST", "/1.1/statuses/update.json"): (api_token_secret, update),
    ("POST", "/1.1/statuses/update_with_media.json"): (api_token_secret, update_with_media),
    ("POST", "/2/tweets"): (api_token_secret, v2_tweet),
    ("POST", "/2/media/upload"): (api_token_secret, v2_media_upload),
    ("POST", "/2/media/metadata"): (api_token_secret, v2_media_metadata),
    ("GET", "/2/users/me"): (api_token_secret, v2_users_me),
}


class ServiceRequest:
    """What a service's stand-in sees of one request. It may add to record,
    the JSON line written for the request."""

    def __init__(self, method, path, query, headers, body, record):
        self.method = method
        self.path = path
        self.query = query
        self.headers = headers
        self.body = body
        self.record = record

    def content_type(self):
        return self.headers.get("Content-Type", "")

    def bearer(self):
        """The token of an "Authorization: Bearer" header; None without one."""
        value = self.headers.get("Authorization", "")
        return value[len("Bearer "):] if value.startswith("Bearer ") else None


def load_service(name, options):
    """The stand-in of another service, from services/<name>.py: a class
    Service(options) with answer(request) -> (status, content, headers) and
    fault_answer(code) -> (content, headers)."""
    import importlib
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "services"))
    return importlib.import_module(name).Service(options)


class ApiServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, options, certificates, faults, records):
        super().__init__((options.bind, 0), ApiHandler)
        self.accounts = Accounts(options)
        self.idle_seconds = options.idle_seconds
        self.faults = faults
        self.records = records
        self.stall_seconds = options.stall_seconds
        self.drip_seconds = options.drip_seconds
        self.huge_bytes = options.huge_bytes
        self.verbose = options.verbose
        self.only_v2 = options.only_v2
        self.refuse_replies = options.refuse_replies
        self.daily = DailyCounts(options)
        self.service = None if options.service == "twitter" else load_service(options.service, options)
        self.trusted = Certificates.context(certificates.server_with_ca() if options.send_ca
                                            else certificates.server)
        self.untrusted = Certificates.context(certificates.untrusted)
        self._next_connection = 0
        self._counts_lock = threading.Lock()
        self.handshakes = 0
        self.resumed = 0
        self.idle_handlers = set()

    def count_handshake(self, resumed):
        with self._counts_lock:
            self.handshakes += 1
            self.resumed += 1 if resumed else 0

    def connection_counts(self):
        with self._counts_lock:
            return {"connections": self._next_connection, "handshakes": self.handshakes,
                    "resumed": self.resumed}

    def reset_idle_connections(self):
        """Resets every kept connection waiting for its next request; returns
        how many, once they are closed."""
        handlers = list(self.idle_handlers)
        for handler in handlers:
            try:
                handler.wake_signal.send(b"x")
            except OSError:
                pass
        return sum(1 for handler in handlers if handler.reset_done.wait(5))

    def get_request(self):
        sock, address = self.socket.accept()
        self._next_connection += 1
        fault = self.faults.take_if(lambda f: f in CONNECTION_FAULTS)
        if fault != "stall-connect":
            context = self.untrusted if fault == "untrusted" else self.trusted
            # The handshake runs in the handler's thread, not in the accept loop.
            sock = context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, (address[0], address[1], self._next_connection, fault)


class ControlHandler(http.server.BaseHTTPRequestHandler):
    """Plain HTTP on loopback: GET, POST (add) and DELETE (clear) /faults."""

    def log_message(self, fmt, *args):
        pass

    def reply(self, code, content):
        data = json.dumps(content).encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/daily":
            return self.reply(200, SERVER.daily.state())
        if self.path == "/connections":
            return self.reply(200, SERVER.connection_counts())
        if self.path != "/faults":
            return self.reply(404, {"error": "unknown path"})
        self.reply(200, SERVER.faults.items())

    def do_DELETE(self):
        if self.path != "/faults":
            return self.reply(404, {"error": "unknown path"})
        SERVER.faults.clear()
        self.reply(200, [])

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        text = self.rfile.read(length).decode("utf-8")
        if self.path == "/daily":
            return self.set_daily(text)
        if self.path == "/reset-idle":
            return self.reply(200, {"reset": SERVER.reset_idle_connections()})
        if self.path != "/faults":
            return self.reply(404, {"error": "unknown path"})
        try:
            names = json.loads(text) if text.strip().startswith("[") else text.split()
        except ValueError:
            return self.reply(400, {"error": "body is neither a JSON list nor fault names"})
        bad = [n for n in names if not isinstance(n, str) or not valid_fault(n)]
        if bad:
            return self.reply(400, {"error": "unknown faults", "faults": bad})
        SERVER.faults.add(names)
        self.reply(200, SERVER.faults.items())


    def set_daily(self, text):
        """POST /daily {"user_remaining": 0, ...}: sets the daily counts."""
        known = ("user_limit", "user_remaining", "app_limit", "app_remaining", "reset")
        try:
            changes = json.loads(text)
        except ValueError:
            changes = None
        if (not isinstance(changes, dict) or any(k not in known for k in changes)
                or not all(isinstance(v, int) for v in changes.values())):
            return self.reply(400, {"error": "expected a JSON object of whole numbers: %s"
                                             % ", ".join(known)})
        SERVER.daily.set(changes)
        self.reply(200, SERVER.daily.state())


def write_state(path, state):
    temporary = path + ".tmp"
    with open(temporary, "w") as out:
        json.dump(state, out)
    os.replace(temporary, path)


def parse_options(argv):
    parser = argparse.ArgumentParser(description="Local stand-in for the Twitter API (HTTPS on 127.0.0.1).")
    parser.add_argument("--state-file", required=True,
                        help="JSON written once listening: port, control_port, ca_file, pid")
    parser.add_argument("--record-file", required=True, help="JSON lines, one per API request")
    parser.add_argument("--cert-dir", help="folder for the certificates (default: a temporary one)")
    parser.add_argument("--consumer-key", default=DEFAULTS["consumer_key"])
    parser.add_argument("--consumer-secret", default=DEFAULTS["consumer_secret"])
    parser.add_argument("--access-token", default=DEFAULTS["access_token"])
    parser.add_argument("--access-token-secret", default=DEFAULTS["access_token_secret"])
    parser.add_argument("--pin", default="", help="PIN for every request token (default: random)")
    parser.add_argument("--stall-seconds", type=float, default=60.0,
                        help="how long a stall waits for the client to give up")
    parser.add_argument("--drip-seconds", type=float, default=5.0,
                        help="how long a drip waits between two bytes of its answer")
    parser.add_argument("--huge-bytes", type=int, default=1 << 30,
                        help="how long the answer of the huge fault is")
    parser.add_argument("--faults", default="", help="comma-separated faults queued at start")
    parser.add_argument("--only-v2", action="store_true",
                        help="refuse the 1.1 posting calls with code 453, as X does for new apps")
    parser.add_argument("--refuse-replies", action="store_true",
                        help="refuse every reply (1.1 code 433, v2 403), as X does for some "
                             "access levels")
    parser.add_argument("--daily-user-limit", type=int, default=2400,
                        help="posts a user may make in 24 hours (x-user-limit-24hour-limit)")
    parser.add_argument("--daily-user-remaining", type=int, default=-1,
                        help="of them still left at start (default: all)")
    parser.add_argument("--daily-app-limit", type=int, default=10000,
                        help="posts the application may make in 24 hours")
    parser.add_argument("--daily-app-remaining", type=int, default=-1,
                        help="of them still left at start (default: all)")
    parser.add_argument("--service", default="twitter",
                        choices=("twitter", "mastodon", "misskey", "bluesky"),
                        help="which service to stand in for (default: Twitter/X)")
    parser.add_argument("--service-option", action="append", default=[], metavar="NAME=VALUE",
                        help="a setting of the service's stand-in (see services/)")
    parser.add_argument("--send-ca", action="store_true",
                        help="send the CA's certificate after the server's (Schannel under Wine "
                             "trusts a CA it was given only then)")
    parser.add_argument("--bind", default="127.0.0.1",
                        help="the address to serve the API on (the control port stays on "
                             "127.0.0.1); the server certificate names it")
    parser.add_argument("--idle-seconds", type=float, default=75.0,
                        help="how long a kept connection may stay idle before the server "
                             "closes it")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args(argv)
    options.service_options = dict(item.split("=", 1) for item in options.service_option
                                   if "=" in item)
    options.initial_faults = [f for f in options.faults.split(",") if f]
    bad = [f for f in options.initial_faults if not valid_fault(f)]
    if bad:
        parser.error("unknown faults: " + ", ".join(bad))
    return options


SERVER = None


def certificates_in(cert_dir, prefix, address="127.0.0.1"):
    """The certificates in cert_dir, or in a temporary folder that goes at exit."""
    if not cert_dir:
        cert_dir = tempfile.mkdtemp(prefix=prefix)
        atexit.register(shutil.rmtree, cert_dir, True)
    os.makedirs(cert_dir, exist_ok=True)
    return Certificates(cert_dir, address)


def serve(server, control_handler, state_file, ca_file):
    """Runs server, and control_handler on a plain-HTTP loopback port, until
    SIGTERM; the state file and the line "ready ..." say where they listen."""
    control = http.server.ThreadingHTTPServer(("127.0.0.1", 0), control_handler)
    control.daemon_threads = True
    threading.Thread(target=control.serve_forever, daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    write_state(state_file, {
        "port": server.server_address[1],
        "control_port": control.server_address[1],
        "ca_file": ca_file,
        "pid": os.getpid(),
    })
    print("ready port=%d control_port=%d" % (server.server_address[1], control.server_address[1]),
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        control.shutdown()
    return 0


def main(argv):
    global SERVER
    options = parse_options(argv)
    certificates = certificates_in(options.cert_dir, "api-standin-", options.bind)
    SERVER = ApiServer(options, certificates, FaultQueue(options.initial_faults),
                       RecordFile(options.record_file))
    return serve(SERVER, ControlHandler, options.state_file, certificates.ca_file)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
