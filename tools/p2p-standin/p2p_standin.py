#!/usr/bin/python3
"""A local stand-in for the P2P地震情報 JSON API v2: the WebSocket /v2/ws and /v2/history.

Serves both over TLS on one port of 127.0.0.1, on the certificates of the API
stand-ins (tools/api-standin), pushes the messages it is given to every client
connected to /v2/ws, keeps them for /v2/history, and misbehaves on request.
See README.md beside this file.
"""

import argparse
import base64
import hashlib
import http.server
import json
import os
import queue
import re
import secrets
import select
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
from datetime import datetime, timedelta, timezone

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "api-standin"))
import api_standin  # noqa: E402
from api_standin import Certificates, FaultQueue, certificates_in, serve  # noqa: E402

WS_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
JST = timezone(timedelta(hours=9))
TIME_FORMAT = "%Y/%m/%d %H:%M:%S"

OP_CONTINUATION, OP_TEXT, OP_BINARY, OP_CLOSE, OP_PING, OP_PONG = 0x0, 0x1, 0x2, 0x8, 0x9, 0xA

# Faults taken by the next connections (before the upgrade is read) ...
CONNECTION_FAULTS = ("refuse", "untrusted", "stall-connect", "reject-upgrade", "redirect-upgrade",
                     "bad-accept", "endless-upgrade", "stall-upgrade")
# ... by the next /v2/history request ...
HISTORY_FAULTS = ("history-drop", "history-garbage", "history-huge", "history-stall")
HISTORY_STATUS = re.compile(r"^history-status:([1-5][0-9][0-9])$")
# ... and at once by every open WebSocket connection.
STREAM_FAULTS = ("drop", "close", "silent", "repeat", "garbage:not-json", "garbage:unknown-code",
                 "garbage:missing-fields", "garbage:wrong-types", "garbage:huge-frame",
                 "garbage:endless", "garbage:binary", "garbage:bad-utf8", "garbage:flood",
                 "garbage:masked", "garbage:reserved-bits", "garbage:reserved-opcode", "ping",
                 "fragment-next")


def valid_fault(name):
    return (name in CONNECTION_FAULTS or name in HISTORY_FAULTS or name in STREAM_FAULTS
            or bool(HISTORY_STATUS.match(name)))


def jst_now():
    return datetime.now(JST)


def format_time(moment, with_msec=False):
    text = moment.strftime(TIME_FORMAT)
    return text + ".%03d" % (moment.microsecond // 1000) if with_msec else text


def completed(message):
    """The message as the server sends it: with an id and a reception time."""
    message = dict(message)
    message.setdefault("id", secrets.token_hex(12))
    message.setdefault("time", format_time(jst_now(), with_msec=True))
    return message


# --- WebSocket frames -----------------------------------------------------------

def frame(opcode, payload, fin=True, first_bits=0, mask=None):
    """A server frame (never masked unless a fault asks for it)."""
    head = bytes([(0x80 if fin else 0) | first_bits | opcode])
    size = len(payload)
    if size < 126:
        head += bytes([size])
    elif size < 1 << 16:
        head += bytes([126]) + struct.pack(">H", size)
    else:
        head += bytes([127]) + struct.pack(">Q", size)
    if mask is not None:
        head = head[:1] + bytes([head[1] | 0x80]) + head[2:] + mask
        payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return head + payload


def fragments(payload):
    """A text message in three frames with a ping between, each frame written in two parts."""
    third = max(1, len(payload) // 3)
    parts = [payload[:third], payload[third:2 * third], payload[2 * third:]]
    frames = [frame(OP_TEXT, parts[0], fin=False), frame(OP_PING, b"between"),
              frame(OP_CONTINUATION, parts[1], fin=False), frame(OP_CONTINUATION, parts[2])]
    return [piece for f in frames for piece in (f[:len(f) // 2], f[len(f) // 2:])]


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def read_frame(sock):
    """(opcode, payload) of one client frame; client frames are masked."""
    first, second = read_exactly(sock, 2)
    size = second & 0x7F
    if size == 126:
        size = struct.unpack(">H", read_exactly(sock, 2))[0]
    elif size == 127:
        size = struct.unpack(">Q", read_exactly(sock, 8))[0]
    if size > 1 << 20:
        raise ConnectionError("client frame too large")
    mask = read_exactly(sock, 4) if second & 0x80 else b"\0\0\0\0"
    payload = bytes(b ^ mask[i % 4] for i, b in enumerate(read_exactly(sock, size)))
    return first & 0x0F, payload


# --- Garbage ------------------------------------------------------------------

def garbage_message(kind):
    """The text of a bad message of that kind."""
    now = format_time(jst_now(), with_msec=True)
    if kind == "not-json":
        return "this is not JSON {"
    if kind == "unknown-code":
        return json.dumps({"id": secrets.token_hex(12), "code": 999, "time": now})
    if kind == "missing-fields":
        return json.dumps({"id": secrets.token_hex(12), "code": 556, "time": now,
                           "cancelled": False})
    if kind == "wrong-types":
        return json.dumps({"id": secrets.token_hex(12), "code": 556, "time": now,
                           "cancelled": "no", "issue": {"time": now, "eventId": 20220811005302,
                                                        "serial": ["1"]}})
    raise ValueError(kind)


class Session:
    """One client of /v2/ws. Its own thread reads the client's frames and
    writes what others queue for it, so the TLS connection is used by one
    thread only."""

    def __init__(self, server, sock):
        self.server = server
        self.sock = sock
        self.outbox = queue.Queue()
        self.silent = False
        self.fragment_next = False

    def queue(self, action, payload=b""):
        self.outbox.put((action, payload))

    def run(self):
        self.sock.settimeout(self.server.send_timeout)
        try:
            while True:
                if not self._drain_outbox():
                    return
                if self.sock.pending() or select.select([self.sock], [], [], 0.05)[0]:
                    if not self._answer(*read_frame(self.sock)):
                        return
        except (ConnectionError, OSError, ssl.SSLError, socket.timeout):
            pass
        finally:
            self._close()

    def _answer(self, opcode, payload):
        """Handles one client frame; False when the connection is to end."""
        if opcode == OP_PONG:
            self.server.count("pongs")
        elif opcode == OP_PING:
            self.server.count("pings")
            if not self.silent:
                self.sock.sendall(frame(OP_PONG, payload))
        elif opcode == OP_CLOSE:
            if not self.silent:
                self.sock.sendall(frame(OP_CLOSE, payload[:2]))
            return False
        return True

    def _drain_outbox(self):
        """Sends what waits; False when the connection is to end."""
        while True:
            try:
                action, payload = self.outbox.get_nowait()
            except queue.Empty:
                return True
            if action == "drop":
                return False
            if action == "silent":
                self.silent = True
            elif self.silent:
                continue
            elif action == "close":
                self.sock.sendall(frame(OP_CLOSE, struct.pack(">H", 1001) + b"going away"))
            elif action == "fragment-next":
                self.fragment_next = True
            elif action == "text" and self.fragment_next:
                self.fragment_next = False
                for piece in fragments(payload):
                    self.sock.sendall(piece)
                    time.sleep(0.01)  # so that the client reads the parts apart
            elif action == "text":
                self.sock.sendall(frame(OP_TEXT, payload))
            elif action == "raw":
                self.sock.sendall(payload)
            elif action == "stream":
                self._stream(payload)
                return False

    def _stream(self, announced):
        """A frame without end: announced bytes long when announced, else
        continuation frames for as long as the client reads them."""
        chunk = b"x" * 65536
        if announced:
            self.sock.sendall(bytes([0x80 | OP_TEXT, 127]) + struct.pack(">Q", announced))
        else:
            self.sock.sendall(frame(OP_TEXT, b'{"id": "', fin=False))
        deadline = time.monotonic() + self.server.stream_seconds
        while time.monotonic() < deadline:
            self.sock.sendall(chunk if announced else frame(OP_CONTINUATION, chunk, fin=False))
            self.server.count("streamed_bytes", len(chunk))

    def _close(self):
        self.server.forget(self)
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class FeedServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, options, certificates):
        super().__init__(("127.0.0.1", 0), FeedHandler)
        self.faults = FaultQueue(options.initial_faults)
        self.trusted = Certificates.context(certificates.server_with_ca() if options.send_ca
                                            else certificates.server)
        self.untrusted = Certificates.context(certificates.untrusted)
        self.stall_seconds = options.stall_seconds
        self.stream_seconds = options.stream_seconds
        self.send_timeout = options.send_timeout
        self.verbose = options.verbose
        self._lock = threading.Lock()
        self._sessions = []
        self._history = []  # newest last
        self._last_sent = None
        self._counts = {"accepted": 0, "pings": 0, "pongs": 0, "history_requests": 0,
                        "streamed_bytes": 0}

    # --- bookkeeping, from any thread --------------------------------------

    def count(self, name, by=1):
        with self._lock:
            self._counts[name] += by

    def join(self, session):
        with self._lock:
            self._sessions.append(session)
            self._counts["accepted"] += 1

    def forget(self, session):
        with self._lock:
            if session in self._sessions:
                self._sessions.remove(session)

    def state(self):
        with self._lock:
            return dict(self._counts, connections=len(self._sessions), history=len(self._history),
                        faults=self.faults.items())

    def sessions(self):
        with self._lock:
            return list(self._sessions)

    def store(self, messages):
        with self._lock:
            self._history.extend(messages)

    def history(self, codes, limit):
        with self._lock:
            kept = [m for m in reversed(self._history) if not codes or m.get("code") in codes]
        return kept[:limit]

    def broadcast(self, texts):
        with self._lock:
            if texts:
                self._last_sent = texts[-1]
            sessions = list(self._sessions)
        for session in sessions:
            for text in texts:
                session.queue("text", text.encode("utf-8"))
        return len(sessions)

    def send(self, messages, live=True):
        """Keeps the messages for the history and, when live, pushes them."""
        messages = [completed(m) for m in messages]
        self.store(messages)
        return self.broadcast([json.dumps(m, ensure_ascii=False) for m in messages]) if live else 0

    def misbehave(self, fault):
        """A stream fault, at once, on every open connection."""
        sessions = self.sessions()
        for session in sessions:
            if fault in ("drop", "close", "silent"):
                session.queue(fault)
            elif fault == "repeat" and self._last_sent is not None:
                session.queue("text", self._last_sent.encode("utf-8"))
            elif fault == "garbage:huge-frame":
                session.queue("stream", 1 << 36)
            elif fault == "garbage:endless":
                session.queue("stream", 0)
            elif fault == "garbage:binary":
                session.queue("raw", frame(OP_BINARY, b"\x00\x01\x02binary"))
            elif fault == "garbage:masked":
                session.queue("raw", frame(OP_TEXT, b'{"id": "masked"}', mask=b"\x01\x02\x03\x04"))
            elif fault == "garbage:reserved-bits":
                session.queue("raw", frame(OP_TEXT, b'{"id": "rsv"}', first_bits=0x40))
            elif fault == "garbage:reserved-opcode":
                session.queue("raw", frame(0x3, b"reserved"))
            elif fault == "ping":
                session.queue("raw", frame(OP_PING, b"are you there"))
            elif fault == "fragment-next":
                session.queue("fragment-next")
            elif fault == "garbage:bad-utf8":
                session.queue("raw", frame(OP_TEXT, b'{"id": "\xff\xfe"}'))
            elif fault == "garbage:flood":
                for _ in range(200):
                    session.queue("text", garbage_message("not-json").encode("utf-8"))
            elif fault.startswith("garbage:"):
                session.queue("text", garbage_message(fault.split(":", 1)[1]).encode("utf-8"))
        return len(sessions)

    # --- connections --------------------------------------------------------

    def get_request(self):
        sock, address = self.socket.accept()
        fault = self.faults.take_if(lambda f: f in CONNECTION_FAULTS)
        if fault not in ("refuse", "stall-connect"):
            context = self.untrusted if fault == "untrusted" else self.trusted
            sock = context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, (address[0], address[1], fault)


class FeedHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "p2p-standin/1.0"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("p2p-standin: " + (fmt % args) + "\n")

    def handle(self):
        self.fault = self.client_address[2]
        if self.fault == "refuse":
            return  # closed at once, before any handshake
        if self.fault == "stall-connect":
            time.sleep(self.server.stall_seconds)
            return
        try:
            self.request.do_handshake()
        except (ssl.SSLError, OSError):
            return  # the client refused our certificate
        try:
            super().handle()
        except (ssl.SSLError, OSError):
            pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/v2/ws":
            self.websocket()
        elif url.path == "/v2/history":
            self.history(urllib.parse.parse_qs(url.query))
        else:
            self.answer(404, {"error": "unknown path"})

    def answer(self, code, content, raw=None):
        data = raw if raw is not None else json.dumps(content, ensure_ascii=False).encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def websocket(self):
        key = self.headers.get("Sec-WebSocket-Key", "")
        if self.headers.get("Upgrade", "").lower() != "websocket" or not key:
            return self.answer(400, {"error": "not a WebSocket upgrade"})
        if self.fault == "reject-upgrade":
            return self.answer(503, {"error": "rejected"})
        if self.fault == "redirect-upgrade":
            self.send_response(301)
            self.send_header("Location", "wss://elsewhere.invalid/v2/ws")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.fault in ("endless-upgrade", "stall-upgrade"):
            return self.endless_upgrade()
        if self.fault == "bad-accept":
            key = "not the key"
        accept = base64.b64encode(hashlib.sha1((key + WS_GUID).encode("ascii")).digest())
        self.send_response(101)
        self.send_header("Upgrade", "websocket")
        self.send_header("Connection", "Upgrade")
        self.send_header("Sec-WebSocket-Accept", accept.decode("ascii"))
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        if self.fault == "bad-accept":
            return  # the client is to refuse it: no session
        session = Session(self.server, self.request)
        self.server.join(session)
        session.run()

    def endless_upgrade(self):
        """101, then header lines without end (endless-upgrade) or nothing more (stall-upgrade)."""
        self.wfile.write(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n")
        self.wfile.flush()
        deadline = time.monotonic() + self.server.stall_seconds
        while time.monotonic() < deadline:
            if self.fault == "endless-upgrade":
                self.wfile.write(b"X-Padding: " + b"x" * 1000 + b"\r\n")
                self.wfile.flush()
            time.sleep(0.01)
        self.close_connection = True

    def history(self, query):
        self.server.count("history_requests")
        fault = self.server.faults.take_if(
            lambda f: f in HISTORY_FAULTS or bool(HISTORY_STATUS.match(f)))
        status = HISTORY_STATUS.match(fault or "")
        if status:
            return self.answer(int(status.group(1)), {"error": "fault"})
        if fault == "history-drop":
            self.close_connection = True
            return
        if fault == "history-stall":
            time.sleep(self.server.stall_seconds)
            return
        if fault == "history-garbage":
            return self.answer(200, None, raw=b"<html>not json</html>")
        if fault == "history-huge":
            return self.answer(200, None, raw=b"[" + b" " * (8 << 20) + b"]")
        try:
            codes = {int(c) for c in query.get("codes", [])}
            limit = int(query.get("limit", ["10"])[0])
        except ValueError:
            return self.answer(400, {"error": "bad parameters"})
        if not 1 <= limit <= 100:
            return self.answer(400, {"error": "limit is 1 to 100"})
        self.answer(200, self.server.history(codes, limit))


class ControlHandler(api_standin.ControlHandler):
    """Plain HTTP on loopback.

    POST /send     a JSON list of messages: kept for /v2/history and pushed to every client
    POST /history  the same, kept only (as if sent while nobody listened)
    POST /faults   a JSON list of fault names; GET lists the queued ones, DELETE clears them
    GET  /state    connections open, accepted so far, pings, history requests, ...
    """

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return json.loads(self.rfile.read(length).decode("utf-8") or "null")

    def do_GET(self):
        if self.path == "/state":
            return self.reply(200, SERVER.state())
        if self.path == "/faults":
            return self.reply(200, SERVER.faults.items())
        self.reply(404, {"error": "unknown path"})

    def do_DELETE(self):
        if self.path != "/faults":
            return self.reply(404, {"error": "unknown path"})
        SERVER.faults.clear()
        self.reply(200, [])

    def do_POST(self):
        try:
            content = self.body()
        except ValueError:
            return self.reply(400, {"error": "the body is not JSON"})
        if not isinstance(content, list):
            return self.reply(400, {"error": "the body is not a JSON list"})
        if self.path in ("/send", "/history"):
            if not all(isinstance(m, dict) for m in content):
                return self.reply(400, {"error": "every message is a JSON object"})
            reached = SERVER.send(content, live=self.path == "/send")
            return self.reply(200, {"clients": reached})
        if self.path == "/faults":
            bad = [n for n in content if not isinstance(n, str) or not valid_fault(n)]
            if bad:
                return self.reply(400, {"error": "unknown faults", "faults": bad})
            reached = 0
            for name in content:
                if name in STREAM_FAULTS:
                    reached = SERVER.misbehave(name)
                else:
                    SERVER.faults.add([name])
            return self.reply(200, {"clients": reached, "queued": SERVER.faults.items()})
        self.reply(404, {"error": "unknown path"})


def parse_options(argv):
    parser = argparse.ArgumentParser(
        description="Local stand-in for the P2P地震情報 API (WebSocket and history over TLS on 127.0.0.1).")
    parser.add_argument("--state-file", required=True,
                        help="JSON written once listening: port, control_port, ca_file, pid")
    parser.add_argument("--cert-dir", help="folder for the certificates (default: a temporary one)")
    parser.add_argument("--stall-seconds", type=float, default=60.0,
                        help="how long stall-connect and history-stall keep silent")
    parser.add_argument("--stream-seconds", type=float, default=30.0,
                        help="how long a huge or endless frame goes on at most")
    parser.add_argument("--send-timeout", type=float, default=5.0,
                        help="a client that reads nothing this long is dropped")
    parser.add_argument("--send-ca", action="store_true",
                        help="send the CA after the server certificate (Schannel under Wine needs it)")
    parser.add_argument("--faults", default="", help="comma-separated connection or history faults")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args(argv)
    options.initial_faults = [f for f in options.faults.split(",") if f]
    bad = [f for f in options.initial_faults if f in STREAM_FAULTS or not valid_fault(f)]
    if bad:
        parser.error("not faults to queue at start: " + ", ".join(bad))
    return options


SERVER = None


def main(argv):
    global SERVER
    options = parse_options(argv)
    certificates = certificates_in(options.cert_dir, "p2p-standin-")
    SERVER = FeedServer(options, certificates)
    return serve(SERVER, ControlHandler, options.state_file, certificates.ca_file)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
