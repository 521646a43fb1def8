"""Stand-in for a Bluesky PDS (AT Protocol XRPC): sessions, blobs and post records.

Loaded by api_standin.py with --service bluesky. Settings (--service-option NAME=VALUE):

  handle, app_password, did   the one account it knows
  access_seconds              lifetime of an access token (default 7200)
  access_uses=N               an access token serves N calls, then has expired (default: any number)
  opaque_tokens=1             tokens are random strings; by default they are JWTs whose payload
                              says when they were issued and run out ("iat", "exp"), as the
                              reference PDS gives them (unsigned here: nobody checks the signature)
  refresh_fails=1             every refreshSession is refused (the session was revoked)
  login_limit                 createSession calls allowed before 429 (default 30)
  refuse_replies=1            a post with a reply is refused (400 InvalidRequest)
  duplicate_status            status of a create whose rkey is taken (default 400)
  lose_create_answers=N       the first N successful creates are stored, then answered 502
  upload_limit                the largest uploadBlob body (default 5000000); larger: 400 BlobTooLarge
  image_max_bytes             the largest image a post's images embed may name (default 2000000,
                              the lexicon's maxSize; 1000000 as on older PDS releases); a record
                              with a larger one is refused with 400 InvalidRequest "blob too big
                              (maximum N, got M) at $.record.embed.images[0].image", as the
                              reference PDS refuses it
"""

import base64
import hashlib
import json
import math
import re
import secrets
import threading
import time
import unicodedata

from api_standin import spoilt

POST = "app.bsky.feed.post"
UPLOAD_LIMIT = 5000000
IMAGE_MAX_BYTES = 2000000
TEXT_GRAPHEMES = 300
TEXT_BYTES = 3000
TID = re.compile(r"^[234567abcdefghij][234567abcdefghijklmnopqrstuvwxyz]{12}$")
AT_URI = re.compile(r"^at://did:[a-z]+:[A-Za-z0-9._:%-]+/[A-Za-z0-9.-]+/[A-Za-z0-9._:~-]{1,512}$")
DATETIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$")


def xrpc_error(name, message):
    return {"error": name, "message": message}


def grapheme_count(text):
    """Graphemes as a reader counts them: combining marks, variation selectors,
    emoji modifiers and joined sequences stay with the character before them."""
    count = 0
    joined = False
    for char in text:
        code = ord(char)
        extends = (unicodedata.combining(char) or 0xFE00 <= code <= 0xFE0F
                   or 0x1F3FB <= code <= 0x1F3FF or 0xE0020 <= code <= 0xE007F)
        if code == 0x200D:
            joined = True
            continue
        if count and (extends or joined):
            joined = False
            continue
        joined = False
        count += 1
    return count


def fake_cid(data):
    digest = hashlib.sha256(data).digest()
    return "bafyrei" + base64.b32encode(digest).decode("ascii").lower().rstrip("=")


class Service:
    def __init__(self, options):
        settings = options.service_options
        self.handle = settings.get("handle", "zentrel.standin.test")
        self.password = settings.get("app_password", "abcd-efgh-ijkl-mnop")
        self.did = settings.get("did", "did:plc:zentrelstandin00000001")
        self.access_seconds = float(settings.get("access_seconds", "7200"))
        self.access_uses = int(settings.get("access_uses", "0"))
        self.opaque_tokens = settings.get("opaque_tokens", "0") == "1"
        self.refresh_fails = settings.get("refresh_fails", "0") == "1"
        self.login_limit = int(settings.get("login_limit", "30"))
        self.refuse_replies = settings.get("refuse_replies", "0") == "1"
        self.duplicate_status = int(settings.get("duplicate_status", "400"))
        self.lose_create_answers = int(settings.get("lose_create_answers", "0"))
        self.upload_limit = int(settings.get("upload_limit", str(UPLOAD_LIMIT)))
        self.image_max_bytes = int(settings.get("image_max_bytes", str(IMAGE_MAX_BYTES)))
        self._lock = threading.Lock()
        self._access = {}  # token -> expiry (time.time())
        self._uses = {}  # token -> calls it served
        self._refresh = set()
        self._logins = 0
        self._blobs = {}  # cid -> {"mimeType", "size"}
        self.posts = {}  # rkey -> {"uri", "cid", "value"}

    # --- the fault queue's status answers -----------------------------------

    def fault_answer(self, code):
        if code == 429:
            return xrpc_error("RateLimitExceeded", "Rate Limit Exceeded"), self.rate_headers()
        names = {400: "InvalidRequest", 401: "AuthenticationRequired", 403: "Forbidden"}
        name = names.get(code, "InternalServerError" if code >= 500 else "InvalidRequest")
        return xrpc_error(name, "Fault requested by the test (%d)" % code), []

    @staticmethod
    def rate_headers():
        return [("ratelimit-limit", "3000"), ("ratelimit-remaining", "0"),
                ("ratelimit-reset", str(int(time.time()) + 300)),
                ("ratelimit-policy", "3000;w=300")]

    # --- hostile answers (api_standin's "hostile:<kind>" faults) ----------------

    @staticmethod
    def hostile_error(status, message):
        return xrpc_error("AuthenticationRequired" if status == 401 else "InvalidRequest",
                          message), []

    @staticmethod
    def spoil(kind, request, content):
        """A login's or refresh's session with its DID (token-huge: its access token) spoilt."""
        if request.path not in ("/xrpc/com.atproto.server.createSession",
                                "/xrpc/com.atproto.server.refreshSession"):
            return content
        return spoilt(content, "accessJwt" if kind == "token-huge" else "did", kind)

    # --- requests ---------------------------------------------------------

    def answer(self, request):
        routes = {
            ("POST", "/xrpc/com.atproto.server.createSession"): self.create_session,
            ("POST", "/xrpc/com.atproto.server.refreshSession"): self.refresh_session,
            ("POST", "/xrpc/com.atproto.repo.uploadBlob"): self.upload_blob,
            ("POST", "/xrpc/com.atproto.repo.createRecord"): self.create_record,
            ("GET", "/xrpc/com.atproto.repo.getRecord"): self.get_record,
        }
        route = routes.get((request.method, request.path))
        if route is None:
            return 404, xrpc_error("MethodNotImplemented", "Method Not Implemented"), []
        return route(request)

    def json_body(self, request):
        if not request.content_type().startswith("application/json"):
            raise ValueError("Content-Type is not application/json")
        body = json.loads(request.body.decode("utf-8"))
        if not isinstance(body, dict):
            raise ValueError("the body is not an object")
        return body

    def access_problem(self, request):
        """None when the bearer is a live access token, else the answer."""
        token = request.bearer()
        with self._lock:
            expiry = self._access.get(token)
            uses = self._uses.get(token, 0)
            if self.access_uses and uses >= self.access_uses:
                expiry = min(expiry, time.time()) if expiry is not None else None
            self._uses[token] = uses + 1
        request.record["token_ok"] = expiry is not None and expiry > time.time()
        if token is None:
            return 401, xrpc_error("AuthenticationRequired", "Authentication Required"), []
        if expiry is None:
            return 400, xrpc_error("InvalidToken", "Token could not be verified"), []
        if expiry <= time.time():
            return 400, xrpc_error("ExpiredToken", "Token has expired"), []
        return None

    def token(self, scope, issued, lifetime):
        if self.opaque_tokens:
            return scope.split(".")[-1] + "." + secrets.token_urlsafe(24)
        payload = {"scope": scope, "sub": self.did, "iat": int(issued),
                   "exp": int(math.ceil(issued + lifetime)), "jti": secrets.token_urlsafe(12)}
        return ".".join(base64.urlsafe_b64encode(json.dumps(part).encode()).decode().rstrip("=")
                        for part in ({"typ": "at+jwt", "alg": "ES256K"}, payload, "unsigned"))

    def new_session(self):
        issued = time.time()
        access = self.token("com.atproto.access", issued, self.access_seconds)
        refresh = self.token("com.atproto.refresh", issued, 90 * 24 * 3600)
        with self._lock:
            self._access[access] = issued + self.access_seconds
            self._refresh.add(refresh)
        return {"accessJwt": access, "refreshJwt": refresh, "handle": self.handle,
                "did": self.did, "active": True}

    def create_session(self, request):
        try:
            body = self.json_body(request)
        except (ValueError, UnicodeDecodeError) as error:
            return 400, xrpc_error("InvalidRequest", str(error)), []
        request.record["identifier"] = body.get("identifier")
        with self._lock:
            self._logins += 1
            over = self._logins > self.login_limit
        if over:
            return 429, xrpc_error("RateLimitExceeded", "Rate Limit Exceeded"), self.rate_headers()
        if body.get("identifier") not in (self.handle, self.did) or \
                body.get("password") != self.password:
            return 401, xrpc_error("AuthenticationRequired", "Invalid identifier or password"), []
        return 200, self.new_session(), []

    def refresh_session(self, request):
        token = request.bearer()
        with self._lock:
            known = token in self._refresh
            self._refresh.discard(token)
        request.record["token_ok"] = known and not self.refresh_fails
        if token is None:
            return 401, xrpc_error("AuthenticationRequired", "Authentication Required"), []
        if self.refresh_fails:
            return 400, xrpc_error("ExpiredToken", "Token has been revoked"), []
        if not known:
            return 400, xrpc_error("InvalidToken", "Token could not be verified"), []
        return 200, self.new_session(), []

    def upload_blob(self, request):
        problem = self.access_problem(request)
        if problem:
            return problem
        mime = request.content_type()
        size = len(request.body)
        request.record["blob"] = {"mimeType": mime, "size": size}
        if not mime.startswith("image/"):
            return 400, xrpc_error("InvalidRequest", "Wrong type of file"), []
        if size > self.upload_limit:
            return 400, xrpc_error("BlobTooLarge", "This file is too large"), []
        cid = fake_cid(request.body)
        with self._lock:
            self._blobs[cid] = {"mimeType": mime, "size": size}
        return 200, {"blob": {"$type": "blob", "ref": {"$link": cid}, "mimeType": mime,
                              "size": size}}, []

    def create_record(self, request):
        problem = self.access_problem(request)
        if problem:
            return problem
        try:
            body = self.json_body(request)
        except (ValueError, UnicodeDecodeError) as error:
            return 400, xrpc_error("InvalidRequest", str(error)), []
        request.record["json"] = body
        wrong = self.record_problem(body)
        if wrong:
            return 400, xrpc_error("InvalidRequest", wrong), []
        record = body["record"]
        request.record["facet_texts"] = facet_texts(record)
        if record.get("reply") is not None and self.refuse_replies:
            return 400, xrpc_error("InvalidRequest", "Replies to this post are not allowed"), []
        rkey = body.get("rkey") or tid_now()
        uri = "at://%s/%s/%s" % (self.did, POST, rkey)
        cid = fake_cid(json.dumps(record, sort_keys=True).encode("utf-8"))
        with self._lock:
            if rkey in self.posts:
                request.record["duplicate"] = True
                taken = True
            else:
                self.posts[rkey] = {"uri": uri, "cid": cid, "value": record}
                taken = False
                lose = self.lose_create_answers > 0
                if lose:
                    self.lose_create_answers -= 1
        if taken:
            return self.duplicate_status, xrpc_error(
                "InvalidRequest" if self.duplicate_status < 500 else "InternalServerError",
                "Record already exists: " + uri), []
        request.record["created"] = uri
        if lose:
            return 502, xrpc_error("UpstreamFailure", "The answer was lost"), []
        return 200, {"uri": uri, "cid": cid, "validationStatus": "valid",
                     "commit": {"cid": fake_cid(cid.encode()), "rev": tid_now()}}, []

    def record_problem(self, body):
        if body.get("repo") not in (self.did, self.handle):
            return "Invalid repo: %s" % body.get("repo")
        if body.get("collection") != POST:
            return "Invalid collection"
        rkey = body.get("rkey")
        if rkey is not None and not (isinstance(rkey, str) and TID.match(rkey)):
            return "Invalid record key: not a TID"
        record = body.get("record")
        if not isinstance(record, dict) or record.get("$type") != POST:
            return "Invalid app.bsky.feed.post record: $type"
        text = record.get("text")
        if not isinstance(text, str):
            return "Record/text must be a string"
        if grapheme_count(text) > TEXT_GRAPHEMES or len(text.encode("utf-8")) > TEXT_BYTES:
            return "Record/text must not be longer than 300 graphemes"
        if not DATETIME.match(str(record.get("createdAt", ""))):
            return "Record/createdAt must be a valid datetime"
        langs = record.get("langs", [])
        if not isinstance(langs, list) or len(langs) > 3:
            return "Record/langs must not be longer than 3 elements"
        return (self.facets_problem(record, text) or self.embed_problem(record)
                or self.reply_problem(record))

    @staticmethod
    def facets_problem(record, text):
        size = len(text.encode("utf-8"))
        for facet in record.get("facets") or []:
            index = facet.get("index", {})
            start, end = index.get("byteStart"), index.get("byteEnd")
            if not (isinstance(start, int) and isinstance(end, int) and 0 <= start < end <= size):
                return "Record/facets: byte range out of the text"
            for feature in facet.get("features", []):
                if feature.get("$type") == "app.bsky.richtext.facet#link" and \
                        not str(feature.get("uri", "")).startswith(("http://", "https://")):
                    return "Record/facets: link without a URI"
        return None

    def embed_problem(self, record):
        embed = record.get("embed")
        if embed is None:
            return None
        if embed.get("$type") != "app.bsky.embed.images":
            return "Record/embed: unknown type"
        images = embed.get("images")
        if not isinstance(images, list) or not 1 <= len(images) <= 4:
            return "Record/embed/images must hold 1 to 4 images"
        for index, image in enumerate(images):
            if not isinstance(image.get("alt"), str):
                return "Record/embed/images/alt must be a string"
            blob = image.get("image", {})
            cid = blob.get("ref", {}).get("$link")
            with self._lock:
                stored = self._blobs.get(cid)
            if blob.get("$type") != "blob" or stored is None:
                return "Could not find blob: %s" % cid
            if stored["size"] > self.image_max_bytes:
                return "blob too big (maximum %d, got %d) at $.record.embed.images[%d].image" % (
                    self.image_max_bytes, stored["size"], index)
        return None

    @staticmethod
    def reply_problem(record):
        reply = record.get("reply")
        if reply is None:
            return None
        for end in ("root", "parent"):
            ref = reply.get(end) if isinstance(reply, dict) else None
            if not isinstance(ref, dict) or not AT_URI.match(str(ref.get("uri", ""))) or \
                    not str(ref.get("cid", "")).startswith("b"):
                return "Record/reply/%s must be a strongRef" % end
        return None

    def get_record(self, request):
        rkey = (request.query.get("rkey") or [""])[0]
        repo = (request.query.get("repo") or [""])[0]
        collection = (request.query.get("collection") or [""])[0]
        with self._lock:
            post = self.posts.get(rkey)
        if repo not in (self.did, self.handle) or collection != POST or post is None:
            return 400, xrpc_error("RecordNotFound", "Could not locate record"), []
        return 200, post, []


def facet_texts(record):
    """The text each facet covers, as the server reads the byte offsets."""
    data = record.get("text", "").encode("utf-8")
    texts = []
    for facet in record.get("facets") or []:
        index = facet.get("index", {})
        texts.append(data[index.get("byteStart", 0):index.get("byteEnd", 0)].decode(
            "utf-8", "replace"))
    return texts


def tid_now():
    alphabet = "234567abcdefghijklmnopqrstuvwxyz"
    value = (int(time.time() * 1000000) << 10) | secrets.randbelow(1024)
    return "".join(alphabet[(value >> (60 - 5 * i)) & 31] for i in range(13))
