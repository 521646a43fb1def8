"""HTTPS on 127.0.0.1 in front of a plain-HTTP server on loopback.

Zentrel speaks HTTPS only and trusts the test CA (ZENTREL_CA_FILE); the
reference Bluesky server speaks plain HTTP. The terminator takes each request
whole, passes it on, and passes the answer back, recording every exchange.
On request it loses one answer: the request reaches the server, which does
its work, and the client's connection closes without a byte of the answer,
as when a connection breaks on the way back.
"""

import gzip
import http.client
import http.server
import json
import ssl
import threading
import urllib.parse

# Headers that belong to one connection, not to the message.
HOP_BY_HOP = {"connection", "keep-alive", "proxy-connection", "transfer-encoding", "te",
              "trailer", "upgrade", "content-length"}
UPSTREAM_TIMEOUT = 30
BODY_LIMIT = 16 * 1024 * 1024


class TlsTerminator:
    def __init__(self, upstream_port, cert_file, key_file):
        self.upstream_port = upstream_port
        self._lock = threading.Lock()
        self._exchanges = []
        self._losses = {}  # path -> how many of its requests pass before the lost answer
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert_file, key_file)
        self._server = _Server(self, context)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def lose_answer(self, path, passing=0):
        """The answer to a request for path is lost once, after `passing` such
        requests have been answered."""
        with self._lock:
            self._losses[path] = passing

    def exchanges(self, path=None):
        """The exchanges so far, in order: {"method", "path", "status", "answer"
        (the answer's JSON object, else {}), "error" (the XRPC error name of a
        refusal), "lost"}; only those for path when given."""
        with self._lock:
            return [e for e in self._exchanges if path is None or e["path"] == path]

    def close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(10)

    # -- called by the handler threads ----------------------------------------
    def _take_loss(self, path):
        with self._lock:
            if path not in self._losses:
                return False
            if self._losses[path] > 0:
                self._losses[path] -= 1
                return False
            del self._losses[path]
            return True

    def _record(self, exchange):
        with self._lock:
            self._exchanges.append(exchange)


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, terminator, context):
        super().__init__(("127.0.0.1", 0), _Handler)
        self.terminator = terminator
        self.context = context

    def get_request(self):
        sock, address = self.socket.accept()
        # The handshake runs in the handler's thread, not in the accept loop.
        sock = self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, address


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "zentrel-tls-terminator"

    def log_message(self, fmt, *args):
        pass

    def handle(self):
        try:
            self.request.settimeout(UPSTREAM_TIMEOUT)
            self.request.do_handshake()
        except (ssl.SSLError, OSError):
            return  # the client refused the certificate or went away
        super().handle()

    def do_GET(self):
        self.forward()

    def do_POST(self):
        self.forward()

    def forward(self):
        terminator = self.server.terminator
        path = urllib.parse.urlsplit(self.path).path
        length = int(self.headers.get("Content-Length") or 0)
        if self.headers.get("Transfer-Encoding") or not 0 <= length <= BODY_LIMIT:
            self.send_error(411 if self.headers.get("Transfer-Encoding") else 413)
            return
        body = self.rfile.read(length)
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in HOP_BY_HOP}
        upstream = http.client.HTTPConnection("127.0.0.1", terminator.upstream_port,
                                              timeout=UPSTREAM_TIMEOUT)
        try:
            upstream.request(self.command, self.path, body=body, headers=headers)
            answer = upstream.getresponse()
            data = answer.read()
        except OSError as error:
            upstream.close()
            terminator._record({"method": self.command, "path": path, "status": None,
                                "answer": {}, "error": str(error), "lost": False})
            self.send_error(502)
            return
        upstream.close()
        lost = terminator._take_loss(path)
        content = _json_content(data)
        terminator._record({"method": self.command, "path": path,
                            "status": answer.status, "answer": content,
                            "error": content.get("error") if answer.status >= 400 else None,
                            "lost": lost})
        if lost:
            self.close_connection = True
            return
        self.send_response_only(answer.status, answer.reason)
        for name, value in answer.getheaders():
            if name.lower() not in HOP_BY_HOP:
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def _json_content(data):
    """An answer's JSON object (the PDS may compress it), or an empty one."""
    try:
        if data.startswith(b"\x1f\x8b"):
            data = gzip.decompress(data)
        content = json.loads(data)
    except (ValueError, OSError):
        return {}
    return content if isinstance(content, dict) else {}
