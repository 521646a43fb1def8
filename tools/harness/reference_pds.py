"""The reference Bluesky server (@atproto/pds) on loopback, for the tests.

scripts/setup-pds.sh installs the pinned packages into a cache folder;
tools/pds/run-pds.js runs a PLC directory in memory and the PDS beside it,
SQLite and blobs in a folder of the caller's. The PDS speaks plain HTTP on
127.0.0.1; a TlsTerminator in front of it gives Zentrel the HTTPS it needs.
Its secrets are made anew for each start and stay in this process.
"""

import base64
import hashlib
import hmac
import json
import os
import secrets
import shutil
import signal
import subprocess
import time
import urllib.error
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETUP = os.path.join(ROOT, "scripts", "setup-pds.sh")
LAUNCHER = os.path.join(ROOT, "tools", "pds", "run-pds.js")


def node_missing():
    """Why the reference PDS cannot run here, or None."""
    missing = [tool for tool in ("node", "npm") if shutil.which(tool) is None]
    return "%s not installed" % " and ".join(missing) if missing else None


def install(timeout):
    """The folder holding the installed packages (installs them when missing)."""
    setup = subprocess.Popen([SETUP], stdout=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, _ = setup.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(setup.pid, signal.SIGKILL)  # npm and the compiler with it
        setup.communicate()
        raise
    if setup.returncode != 0:
        raise RuntimeError("scripts/setup-pds.sh failed with status %d" % setup.returncode)
    return out.strip().splitlines()[-1]


class XrpcError(Exception):
    def __init__(self, status, body):
        super().__init__("HTTP %d: %s" % (status, body[:300]))
        self.status = status
        self.body = body


class ReferencePds:
    def __init__(self, modules, folder):
        self.folder = folder
        self.jwt_secret = secrets.token_hex(32)
        os.makedirs(folder, exist_ok=True)
        state_file = os.path.join(folder, "state.json")
        env = dict(os.environ,
                   PDS_DATA_DIRECTORY=os.path.join(folder, "data"),
                   PDS_BLOBSTORE_DISK_LOCATION=os.path.join(folder, "blobs"),
                   PDS_JWT_SECRET=self.jwt_secret,
                   PDS_ADMIN_PASSWORD=secrets.token_hex(16),
                   LOG_ENABLED="true", LOG_LEVEL="info",
                   LOG_DESTINATION=os.path.join(folder, "pds.log"))
        self._log = open(os.path.join(folder, "run-pds.err"), "w")
        # Its standard input stays open while we live: the launcher ends with it.
        self.process = subprocess.Popen(["node", LAUNCHER, modules, state_file], env=env,
                                        stdin=subprocess.PIPE, stdout=self._log,
                                        stderr=subprocess.STDOUT)
        self.state = self._wait_for(state_file, 120)
        self.port = self.state["pds_port"]
        self.url = "http://127.0.0.1:%d" % self.port

    def _wait_for(self, state_file, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.process.poll() is None:
            if os.path.exists(state_file):
                with open(state_file) as f:
                    return json.load(f)
            time.sleep(0.1)
        self.close()
        raise RuntimeError("the reference PDS did not start: %s" % self.startup_log())

    def startup_log(self):
        with open(os.path.join(self.folder, "run-pds.err"), errors="replace") as f:
            return f.read()[-2000:]

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        self._log.close()

    # -- XRPC ------------------------------------------------------------------
    def call(self, nsid, params=None, body=None, token=None, raw=False):
        """A query (GET with params) or, with a body, a procedure (POST JSON);
        the answer as JSON, or as bytes with raw."""
        url = "%s/xrpc/%s" % (self.url, nsid)
        if params:
            url += "?" + urllib.parse.urlencode(params)
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(url, data=data, method="GET" if data is None else "POST")
        if data is not None:
            request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, timeout=30) as answer:
                content = answer.read()
        except urllib.error.HTTPError as error:
            raise XrpcError(error.code, error.read().decode("utf-8", "replace")) from None
        return content if raw else json.loads(content)

    def create_account(self, handle, password):
        """A new account; its session (accessJwt, refreshJwt, did, handle)."""
        return self.call("com.atproto.server.createAccount",
                         body={"handle": handle, "email": handle + "@example.com",
                               "password": password})

    def create_app_password(self, session, name):
        return self.call("com.atproto.server.createAppPassword", body={"name": name},
                         token=session["accessJwt"])["password"]

    def log_in(self, identifier, password):
        return self.call("com.atproto.server.createSession",
                         body={"identifier": identifier, "password": password})

    def list_records(self, did, collection):
        """Every record of a collection, oldest first."""
        records, cursor = [], None
        while True:
            params = {"repo": did, "collection": collection, "limit": 100, "reverse": "true"}
            if cursor:
                params["cursor"] = cursor
            page = self.call("com.atproto.repo.listRecords", params)
            records += page["records"]
            cursor = page.get("cursor")
            if not cursor or not page["records"]:
                return records

    def get_record(self, uri):
        did, collection, rkey = uri[len("at://"):].split("/")
        return self.call("com.atproto.repo.getRecord",
                         {"repo": did, "collection": collection, "rkey": rkey})

    def get_blob(self, did, cid):
        return self.call("com.atproto.sync.getBlob", {"did": did, "cid": cid}, raw=True)

    def expired_access_token(self, did, scope="com.atproto.appPass"):
        """An access token as this PDS issues them for an app password (HS256
        with its secret), whose life ended an hour ago."""
        now = int(time.time())
        header = {"typ": "at+jwt", "alg": "HS256"}
        claims = {"scope": scope, "aud": self.state["service_did"], "sub": did,
                  "iat": now - 3 * 3600, "exp": now - 3600}
        signing_input = b".".join(_b64url(json.dumps(part, separators=(",", ":")).encode())
                                  for part in (header, claims))
        signature = hmac.new(self.jwt_secret.encode(), signing_input, hashlib.sha256).digest()
        return (signing_input + b"." + _b64url(signature)).decode("ascii")


def _b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=")
