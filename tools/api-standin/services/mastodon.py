"""A stand-in for one Mastodon instance: applications, the OAuth code flow,
media, statuses with Idempotency-Key, the instance's limits.

Loaded by api_standin.py with --service mastodon. Options (--service-option):
  token=T            an access token accepted from the start (default below)
  username=NAME      the account's user name (default "zentrel")
  max_characters=N   the instance's status length limit (default 500)
  processing_polls=N a picture answers 202 and N polls of it answer 206 before it is ready
  lost_answers=N     the first N statuses created are answered 503 all the same, as a
                     proxy does when the instance answers too late
  rate_limit_reset_seconds=N  how far ahead a 429's X-RateLimit-Reset lies (default 300)
  characters_reserved_per_url=N  what the instance says a URL counts (default 23); the
                     statuses it takes are still checked with 23
  instance_stall_seconds=N  /api/v2/instance answers only after N seconds (a hung instance)
  numeric_ids=1      statuses and media carry their ids as JSON numbers, not strings
  image_size_limit=N the largest picture it takes (default 16 MiB), told in
                     configuration.media_attachments.image_size_limit; larger: 422
  token_scopes=S     the scopes of the default token (default "write:statuses write:media
                     read:accounts", what Zentrel asked for before it asked read:statuses)
  create_seconds=N   making a status takes N seconds. As in Mastodon, the Idempotency-Key is
                     stored only once the status is made: a repeat that arrives meanwhile
                     makes a second status
  repeat_status=N    a repeat of a key already stored is answered with status N (500, as some
                     Mastodon versions do) instead of the first status

GET /api/v1/accounts/:id/statuses lists the account's statuses, newest first, with their
content as HTML as Mastodon renders plain text; with a token it needs read or read:statuses
(403 otherwise), without one it shows public and unlisted statuses only.
"""

import datetime
import email.parser
import html
import email.policy
import json
import re
import secrets
import threading
import time
import unicodedata
import urllib.parse

from api_standin import spoilt

DEFAULT_TOKEN = "StandinMastodonAccessToken0123456789"
OOB = "urn:ietf:wg:oauth:2.0:oob"
KNOWN_SCOPES = {"read", "write", "push", "profile", "read:accounts", "write:statuses",
                "write:media", "read:statuses"}
VISIBILITIES = ("public", "unlisted", "private", "direct")
IMAGE_TYPES = ("image/png", "image/jpeg", "image/gif", "image/webp")
IMAGE_SIZE_LIMIT = 16 * 1024 * 1024
MAX_DESCRIPTION = 1500
URL_LENGTH = 23
URL = re.compile(r"https?://[^\s]+")
ACCOUNT_ID = "109000000000000001"
STATUSES_PATH = re.compile(r"^/api/v1/accounts/([^/]+)/statuses$")
OLD_SCOPES = "write:statuses write:media read:accounts"


def mastodon_length(text):
    """Characters as the instance counts them: grapheme clusters (CR LF is one),
    every URL as 23."""
    text = URL.sub("x" * URL_LENGTH, text).replace("\r\n", "\n")
    count = 0
    joined = False
    for char in text:
        extends = (unicodedata.category(char) in ("Mn", "Me", "Mc")
                   or 0xFE00 <= ord(char) <= 0xFE0F or 0x1F3FB <= ord(char) <= 0x1F3FF)
        if char == "\u200d":
            joined = True
            continue
        if not extends and not joined:
            count += 1
        joined = False
    return count


def error(message):
    return {"error": message}


def status_html(text):
    """A plain-text status as Mastodon renders it: escaped, paragraphs and line
    breaks as tags, a URL as a link that shows it shortened."""
    def link(match):
        url = match.group(0)
        scheme, rest = url.split("://", 1)
        return ('<a href="%s" rel="nofollow noopener" target="_blank">'
                '<span class="invisible">%s://</span><span class="ellipsis">%s</span>'
                '<span class="invisible">%s</span></a>'
                % (html.escape(url), html.escape(scheme), html.escape(rest[:30]),
                   html.escape(rest[30:])))
    paragraphs = []
    for paragraph in text.strip().replace("\r\n", "\n").split("\n\n"):
        pieces = []
        last = 0
        for match in URL.finditer(paragraph):
            pieces.append(html.escape(paragraph[last:match.start()]))
            pieces.append(link(match))
            last = match.end()
        pieces.append(html.escape(paragraph[last:]))
        paragraphs.append("<p>%s</p>" % "".join(pieces).replace("\n", "<br />"))
    return "".join(paragraphs)


class Service:
    def __init__(self, options):
        settings = options.service_options
        self.username = settings.get("username", "zentrel")
        self.max_characters = int(settings.get("max_characters", "500"))
        self.processing_polls = int(settings.get("processing_polls", "0"))
        self.lost_answers = int(settings.get("lost_answers", "0"))
        self.image_size_limit = int(settings.get("image_size_limit", str(IMAGE_SIZE_LIMIT)))
        self.reset_seconds = int(settings.get("rate_limit_reset_seconds", "300"))
        self.create_seconds = float(settings.get("create_seconds", "0"))
        self.repeat_status = int(settings.get("repeat_status", "200"))
        self.hostile = HostileInstance(settings)
        self._lock = threading.Lock()
        self.apps = {}  # client_id -> {secret, scopes, redirect_uris}
        self.codes = {}  # code -> {client_id, scopes, redirect_uri}
        scopes = settings.get("token_scopes", OLD_SCOPES)
        self.tokens = {settings.get("token", DEFAULT_TOKEN): {"client_id": None, "scopes": scopes}}
        self.media = {}  # id -> {size, type, polls_left, attached}
        self.statuses = []
        self.idempotency = {}  # (token, key) -> status

    # --- the server's answers ------------------------------------------------

    def fault_answer(self, code):
        if code == 429:
            reset = (datetime.datetime.now(datetime.timezone.utc)
                     + datetime.timedelta(seconds=self.reset_seconds))
            return error("Too many requests"), [
                ("X-RateLimit-Limit", "300"), ("X-RateLimit-Remaining", "0"),
                ("X-RateLimit-Reset", reset.strftime("%Y-%m-%dT%H:%M:%S.%fZ"))]
        messages = {401: "The access token is invalid",
                    403: "This action is outside the authorized scopes",
                    404: "Record not found"}
        return error(messages.get(code, "Fault requested by the test (%d)" % code)), []

    # --- hostile answers (api_standin's "hostile:<kind>" faults) -----------------

    @staticmethod
    def hostile_error(status, message):
        return error(message), []

    # The field each answer gives that the client keeps: spoilt by the value
    # kinds, and by token-huge where the field is a secret.
    SPOILT_FIELDS = {
        "/api/v1/apps": ("client_id", "client_secret"),
        "/oauth/token": ("access_token", "access_token"),
        "/api/v1/accounts/verify_credentials": ("username", None),
    }

    def spoil(self, kind, request, content):
        value_field, token_field = self.SPOILT_FIELDS.get(request.path, (None, None))
        field = token_field if kind == "token-huge" else value_field
        return content if field is None else spoilt(content, field, kind)

    def answer(self, request):
        try:
            params = self.params(request)
        except (ValueError, UnicodeDecodeError) as problem:
            request.record["body_error"] = str(problem)
            return 400, error("The request body could not be read: %s" % problem), []
        route = ROUTES.get((request.method, request.path))
        if route is None and request.method == "GET" and request.path.startswith("/api/v1/media/"):
            route = (Service.media_status, "write:media")
        if route is None and request.method == "GET" and STATUSES_PATH.match(request.path):
            return self.account_statuses(request, params)
        if route is None:
            return 404, error("Record not found"), []
        handler, scope = route
        if scope is not None:
            refused = self.check_token(request, scope)
            if refused:
                return refused
        if handler is Service.instance:
            self.hostile.stall_instance()  # outside the lock: other requests go on
        if handler is Service.post_status:
            return self.post_status(request, params)  # takes the lock itself
        with self._lock:
            status, content, headers = handler(self, request, params)
        return status, self.hostile.shape(content), headers

    def params(self, request):
        """The request's parameters, from the query and a form, JSON or multipart body."""
        params = {k: v if k.endswith("[]") else v[-1] for k, v in request.query.items()}
        content_type = request.content_type()
        if not request.body:
            return params
        if content_type.startswith("application/x-www-form-urlencoded"):
            text = request.body.decode("utf-8")
            request.record["form"] = text
            for name, value in urllib.parse.parse_qsl(text, keep_blank_values=True,
                                                       strict_parsing=True):
                if name.endswith("[]"):
                    params.setdefault(name, []).append(value)
                else:
                    params[name] = value
        elif content_type.startswith("application/json"):
            body = json.loads(request.body.decode("utf-8"))
            if not isinstance(body, dict):
                raise ValueError("the JSON body is not an object")
            request.record["json"] = body
            params.update(body)
        elif content_type.startswith("multipart/form-data"):
            parts = parse_multipart(content_type, request.body)
            request.record["parts"] = [{k: (len(v) if k == "data" else v) for k, v in p.items()}
                                       for p in parts]
            for part in parts:
                params[part["name"]] = part
        else:
            raise ValueError("unknown content type %r" % content_type)
        return params

    def check_token(self, request, scope):
        token = request.bearer()
        entry = self.tokens.get(token) if token else None
        request.record["token_ok"] = entry is not None
        if entry is None:
            return 401, error("The access token is invalid"), [
                ("WWW-Authenticate", 'Bearer realm="Doorkeeper", error="invalid_token"')]
        granted = entry["scopes"].split()
        if scope not in granted and scope.split(":")[0] not in granted:
            return 403, error("This action is outside the authorized scopes"), []
        return None

    # --- applications and OAuth ----------------------------------------------

    def create_app(self, request, params):
        name = params.get("client_name")
        redirect = params.get("redirect_uris")
        scopes = params.get("scopes", "read")
        if not isinstance(name, str) or not name or not isinstance(redirect, str) or not redirect:
            return 422, error("Validation failed: Application name can't be blank, "
                              "Redirect URI can't be blank"), []
        if not set(scopes.split()) <= KNOWN_SCOPES:
            return 422, error("Validation failed: Scopes are invalid"), []
        client_id = secrets.token_urlsafe(32)
        secret = secrets.token_urlsafe(32)
        self.apps[client_id] = {"secret": secret, "scopes": scopes, "redirect_uris": redirect,
                                "name": name}
        request.record["app"] = {"client_name": name, "redirect_uris": redirect, "scopes": scopes}
        return 200, {"id": str(len(self.apps)), "name": name, "website": params.get("website"),
                     "redirect_uri": redirect, "client_id": client_id,
                     "client_secret": secret, "vapid_key": ""}, []

    def authorize_page(self, request, params):
        """What the browser shows once the user has approved: the code to paste."""
        app = self.apps.get(params.get("client_id", ""))
        scopes = params.get("scope", "read")
        if (params.get("response_type") != "code" or app is None
                or params.get("redirect_uri") not in app["redirect_uris"].split()
                or not set(scopes.split()) <= set(app["scopes"].split())):
            return 400, "<html><body><p>The request is invalid.</p></body></html>", []
        code = secrets.token_urlsafe(32)
        self.codes[code] = {"client_id": params["client_id"], "scopes": scopes,
                            "redirect_uri": params["redirect_uri"]}
        return 200, ("<html><head><meta charset=\"utf-8\"><title>Authorization code</title></head>"
                     "<body><p>Copy this authorization code and paste it to the application.</p>"
                     "<input class=\"oauth-code\" readonly type=\"text\" value=\"%s\">"
                     "</body></html>" % code), []

    def token(self, request, params):
        app = self.apps.get(params.get("client_id", ""))
        if app is None or app["secret"] != params.get("client_secret"):
            return 401, {"error": "invalid_client", "error_description":
                         "Client authentication failed due to unknown client, no client "
                         "authentication included, or unsupported authentication method."}, []
        if params.get("grant_type") != "authorization_code":
            return 400, {"error": "unsupported_grant_type", "error_description":
                         "The authorization grant type is not supported."}, []
        grant = self.codes.pop(params.get("code", ""), None)
        if (grant is None or grant["client_id"] != params["client_id"]
                or grant["redirect_uri"] != params.get("redirect_uri")):
            return 400, {"error": "invalid_grant", "error_description":
                         "The provided authorization grant is invalid, expired, revoked, does "
                         "not match the redirection URI used in the authorization request, or "
                         "was issued to another client."}, []
        token = secrets.token_urlsafe(32)
        self.tokens[token] = {"client_id": params["client_id"], "scopes": grant["scopes"]}
        return 200, {"access_token": token, "token_type": "Bearer", "scope": grant["scopes"],
                     "created_at": 1700000000}, []

    def revoke(self, request, params):
        app = self.apps.get(params.get("client_id", ""))
        if app is None or app["secret"] != params.get("client_secret"):
            return 403, {"error": "unauthorized_client", "error_description":
                         "You are not authorized to revoke this token"}, []
        entry = self.tokens.get(params.get("token", ""))
        if entry is not None and entry["client_id"] == params["client_id"]:
            del self.tokens[params["token"]]
            request.record["revoked"] = True
        return 200, {}, []

    def verify_credentials(self, request, params):
        return 200, {"id": ACCOUNT_ID, "username": self.username,
                     "acct": self.username, "display_name": "Zentrel"}, []

    def instance(self, request, params):
        return 200, {"domain": "mastodon.standin", "title": "Stand-in", "version": "4.3.0",
                     "configuration": {
                         "statuses": {"max_characters": self.max_characters,
                                      "max_media_attachments": 4,
                                      "characters_reserved_per_url":
                                          self.hostile.url_length(URL_LENGTH)},
                         "media_attachments": {"supported_mime_types": list(IMAGE_TYPES),
                                               "image_size_limit": self.image_size_limit}}}, []

    # --- media and statuses ----------------------------------------------------

    def upload_media(self, request, params):
        part = params.get("file")
        if not isinstance(part, dict) or not part.get("filename"):
            return 422, error("Validation failed: File can't be blank"), []
        content_type = part["content_type"].split(";")[0].strip()
        if content_type not in IMAGE_TYPES:
            return 422, error("Validation failed: File content type is invalid, "
                              "File is invalid"), []
        if len(part["data"]) > self.image_size_limit:
            return 422, error("Validation failed: File file size must be less than %d bytes"
                              % self.image_size_limit), []
        description = params.get("description")
        if isinstance(description, dict):
            description = description["data"].decode("utf-8")
        # Mastodon keeps 1,500 characters of a description.
        if description is not None and len(description) > MAX_DESCRIPTION:
            return 422, error("Validation failed: Description is too long"), []
        media_id = str(110000000000000000 + len(self.media) + 1)
        self.media[media_id] = {"size": len(part["data"]), "type": content_type,
                                "polls_left": self.processing_polls, "attached": False,
                                "token": request.bearer(), "description": description}
        request.record["media"] = {"id": media_id, "filename": part["filename"],
                                   "content_type": content_type, "size": len(part["data"]),
                                   "description": description}
        processing = self.processing_polls > 0
        return (202 if processing else 200), self.attachment(media_id), []

    def media_status(self, request, params):
        media_id = request.path[len("/api/v1/media/"):]
        media = self.media.get(media_id)
        if media is None or media["token"] != request.bearer():
            return 404, error("Record not found"), []
        if media["polls_left"] > 0:
            answer = self.attachment(media_id)
            media["polls_left"] -= 1
            return 206, answer, []
        return 200, self.attachment(media_id), []

    def attachment(self, media_id):
        media = self.media[media_id]
        ready = media["polls_left"] == 0
        return {"id": media_id, "type": "image",
                "url": "https://mastodon.standin/media/%s.png" % media_id if ready else None,
                "preview_url": "https://mastodon.standin/media/%s_small.png" % media_id,
                "description": media.get("description")}

    def post_status(self, request, params):
        """Makes a status as Mastodon does: a key already stored answers with its
        status; else the status is made (taking create_seconds), and only then is
        its key stored."""
        key = request.headers.get("Idempotency-Key")
        request.record["idempotency_key"] = key
        token = request.bearer()
        with self._lock:
            if key and (token, key) in self.idempotency:
                request.record["repeat"] = True
                if self.repeat_status != 200:
                    return self.repeat_status, error("Internal server error"), []
                return 200, self.hostile.shape(self.idempotency[(token, key)]), []
            refused = self.refused_status(request, params)
        if refused:
            return refused
        time.sleep(self.create_seconds)  # outside the lock: a repeat may come meanwhile
        with self._lock:
            status = self.make_status(request, params)
            if key:
                self.idempotency[(token, key)] = status
            if self.lost_answers > 0:
                self.lost_answers -= 1
                return 503, "<html><body><h1>503 Service Unavailable</h1></body></html>", []
        return 200, self.hostile.shape(status), []

    def refused_status(self, request, params):
        """The answer refusing the status's parameters; None when they are good."""
        text = params.get("status", "")
        media_ids = params.get("media_ids[]", params.get("media_ids", []))
        visibility = params.get("visibility", "public")
        reply_to = params.get("in_reply_to_id")
        language = params.get("language")
        request.record.update({"status": text, "media_ids": media_ids,
                               "visibility": visibility, "reply_to": reply_to,
                               "language": language})
        if language is not None and not (isinstance(language, str)
                                         and re.fullmatch(r"[a-z]{2,3}", language)):
            return 422, error("Validation failed: Language is not a valid ISO 639 code"), []
        if not isinstance(text, str) or not isinstance(media_ids, list):
            return 422, error("Validation failed: the parameters have the wrong types"), []
        if not text.strip() and not media_ids:
            return 422, error("Validation failed: Text can't be blank"), []
        if mastodon_length(text) > self.max_characters:
            return 422, error("Validation failed: Text character limit of %d exceeded"
                              % self.max_characters), []
        if visibility not in VISIBILITIES:
            return 422, error("Validation failed: Visibility is not included in the list"), []
        if reply_to is not None and not any(s["id"] == str(reply_to) for s in self.statuses):
            return 404, error("The post you are trying to reply to does not appear to exist."), []
        for media_id in media_ids:
            media = self.media.get(str(media_id))
            if media is None or media["token"] != request.bearer() or media["attached"]:
                return 422, error("Validation failed: media_ids are invalid"), []
            if media["polls_left"] > 0:
                return 422, error("Cannot attach files that have not finished processing. "
                                  "Try again in a moment!"), []
        return None

    def make_status(self, request, params):
        record = request.record
        for media_id in record["media_ids"]:
            self.media[str(media_id)]["attached"] = True
        now = datetime.datetime.now(datetime.timezone.utc)
        status = {"id": str(111000000000000000 + len(self.statuses) + 1),
                  "created_at": now.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ"
                                % (now.microsecond // 1000),
                  "content": status_html(record["status"]), "visibility": record["visibility"],
                  "in_reply_to_id": record["reply_to"], "language": record["language"],
                  "media_attachments": [self.attachment(str(m)) for m in record["media_ids"]],
                  "account": {"id": ACCOUNT_ID, "username": self.username,
                              "acct": self.username}}
        self.statuses.append(status)
        record["created"] = status["id"]
        return status

    def account_statuses(self, request, params):
        """GET /api/v1/accounts/:id/statuses: the newest first, as many as limit
        (20 by default, 40 at most); what the reader may see of them."""
        token = request.bearer()
        request.record["token_ok"] = None
        if token is not None:
            refused = self.check_token(request, "read:statuses")
            if refused:
                return refused
        if STATUSES_PATH.match(request.path).group(1) != ACCOUNT_ID:
            return 404, error("Record not found"), []
        try:
            limit = min(abs(int(params.get("limit", "20"))), 40)
        except ValueError:
            limit = 20
        seen = ("public", "unlisted") if token is None else VISIBILITIES
        with self._lock:
            listed = [s for s in reversed(self.statuses) if s["visibility"] in seen][:limit]
        request.record["listed"] = [s["id"] for s in listed]
        return 200, [self.hostile.shape(s) for s in listed], []


class HostileInstance:
    """The ways of a broken or hostile instance that its options ask for: absurd
    figures, a hung /api/v2/instance, ids as numbers."""

    def __init__(self, settings):
        self.reserved_per_url = settings.get("characters_reserved_per_url")
        self.stall_seconds = float(settings.get("instance_stall_seconds", "0"))
        self.numeric_ids = settings.get("numeric_ids") == "1"

    def url_length(self, default):
        return int(self.reserved_per_url) if self.reserved_per_url is not None else default

    def stall_instance(self):
        if self.stall_seconds > 0:
            time.sleep(self.stall_seconds)

    def shape(self, content):
        """A status or a media attachment with its id as a number, when asked."""
        if (self.numeric_ids and isinstance(content, dict) and isinstance(content.get("id"), str)
                and content["id"].isdigit()):
            return dict(content, id=int(content["id"]))
        return content


def parse_multipart(content_type, body):
    """The parts of a multipart/form-data body: name, filename, content_type, data."""
    message = email.parser.BytesParser(policy=email.policy.compat32).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    if not message.is_multipart():
        raise ValueError("not a multipart body")
    return [{"name": part.get_param("name", header="content-disposition"),
             "filename": part.get_filename(),
             "content_type": part.get("Content-Type", ""),
             "data": part.get_payload(decode=True) or b""} for part in message.get_payload()]


ROUTES = {
    ("POST", "/api/v1/apps"): (Service.create_app, None),
    ("GET", "/oauth/authorize"): (Service.authorize_page, None),
    ("POST", "/oauth/token"): (Service.token, None),
    ("POST", "/oauth/revoke"): (Service.revoke, None),
    ("GET", "/api/v1/accounts/verify_credentials"): (Service.verify_credentials, "read:accounts"),
    ("GET", "/api/v2/instance"): (Service.instance, None),
    ("POST", "/api/v2/media"): (Service.upload_media, "write:media"),
    ("POST", "/api/v1/statuses"): (Service.post_status, "write:statuses"),
}
