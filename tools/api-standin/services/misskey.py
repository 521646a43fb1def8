"""The Misskey stand-in: MiAuth, the account, drive uploads and notes.

Every call is a POST to /api/<endpoint> carrying the token as `i` (in the JSON
body or as a multipart field) or as "Authorization: Bearer". Errors come as
{"error": {"message", "code", "id", "kind"}} as the real server sends them.

Service options (--service-option name=value):
  token            the token made on the settings page
  token_permissions  that token's permissions, comma-separated (default: all three
                   below); each endpoint needs its own, as Misskey checks them: i
                   read:account, notes/create write:notes, drive/files/create
                   write:drive. A missing one is answered 403 PERMISSION_DENIED,
                   which does not say which permission is missing.
  username         the account's user name
  max_note_length  the longest note text, in code points (default 3000)
  max_file_bytes   the largest drive upload (default 10000000); larger: 413
  retry_after      the seconds a 429 asks to wait (default 2)
  refuse_replies   1: every replyId is answered NO_SUCH_REPLY_TARGET
  numeric_ids      1: notes carry their ids as large JSON numbers, not strings
"""

import json
import secrets
import threading
import time
import urllib.parse

from api_standin import parse_multipart, shown_part, spoilt

DEFAULT_TOKEN = "MisskeyStandinToken0123456789abcdef"
ALL_PERMISSIONS = frozenset({"write:notes", "write:drive", "read:account"})
VISIBILITIES = ("public", "home", "followers", "specified")
MAX_COMMENT_LENGTH = 512  # a picture's description


def error_body(message, code, error_id, kind="client"):
    return {"error": {"message": message, "code": code, "id": error_id, "kind": kind}}


AUTHENTICATION_FAILED = error_body(
    "Authentication failed. Please ensure your token is correct.", "AUTHENTICATION_FAILED",
    "b0a7f5f8-dc2f-4171-b91f-de88ad238e14")
CREDENTIAL_REQUIRED = error_body("Credential required.", "CREDENTIAL_REQUIRED",
                                 "1384574d-a912-4b81-8601-c7b1c4085df1")
PERMISSION_DENIED = error_body(
    "Your app does not have the necessary permissions to use this endpoint.",
    "PERMISSION_DENIED", "1370e5b7-d4eb-4566-bb1d-7748ee6a1838", "permission")
RATE_LIMIT_EXCEEDED = error_body("Rate limit exceeded. Please try again later.",
                                 "RATE_LIMIT_EXCEEDED", "d5826d14-3982-4d2e-8011-b9e9f02499ef")
INTERNAL_ERROR = error_body("Internal error occurred. Please contact us if the error persists.",
                            "INTERNAL_ERROR", "5d37dbcb-891e-41ca-a3d6-e690c97775ac", "server")
NO_SUCH_REPLY_TARGET = error_body("No such reply target.", "NO_SUCH_REPLY_TARGET",
                                  "749ee0f6-d3da-459a-bf02-282e2da4292c")
UNKNOWN_ENDPOINT = error_body("Unknown API endpoint.", "UNKNOWN_API_ENDPOINT",
                              "2ca3b769-540a-4f08-9dd5-b5a825b6d0f1")
FILE_TOO_LARGE = error_body("Cannot upload the file because it exceeds the maximum file size.",
                            "MAX_FILE_SIZE_EXCEEDED", "b9d8c348-33f0-4673-b9a9-5d4da058977a")


def invalid_param(reason):
    body = error_body("Invalid param.", "INVALID_PARAM", "3d81ceae-475f-4600-b2a8-2bc116157532")
    body["error"]["info"] = {"reason": reason}
    return body


class NumericNoteIds:
    """Note ids as a server that sends them as JSON numbers has them (numeric_ids=1)."""

    FIRST = 9100000000000000000  # beyond a double's exact range, within 64 bits

    def __init__(self, settings):
        self.on = settings.get("numeric_ids") == "1"

    def note_id(self, number):
        return str(self.FIRST + number) if self.on else "9note%04d" % number

    def shown(self, note):
        return dict(note, id=int(note["id"])) if self.on else note


class Service:
    def __init__(self, options):
        settings = options.service_options
        self.token = settings.get("token", DEFAULT_TOKEN)
        self.username = settings.get("username", "zentrel_standin")
        self.max_note_length = int(settings.get("max_note_length", "3000"))
        self.max_file_bytes = int(settings.get("max_file_bytes", "10000000"))
        self.retry_after = settings.get("retry_after", "2")
        self.refuse_replies = settings.get("refuse_replies", "0") == "1"
        self.numeric_ids = NumericNoteIds(settings)
        self.user = {"id": "9standinuser", "username": self.username, "name": "Zentrel stand-in",
                     "host": None}
        self._lock = threading.Lock()
        granted = settings.get("token_permissions")
        permissions = ALL_PERMISSIONS if granted is None else frozenset(
            p for p in granted.split(",") if p)
        self._tokens = {self.token: permissions}  # token -> permissions
        self._sessions = {}  # MiAuth session -> {"permissions", "token"}
        self._files = {}
        self._notes = {}

    # --- the fault queue's status answers ---------------------------------

    def fault_answer(self, code):
        if code == 429:
            return RATE_LIMIT_EXCEEDED, [("Retry-After", self.retry_after)]
        if code == 401:
            return AUTHENTICATION_FAILED, []
        if code == 403:
            return PERMISSION_DENIED, []
        if code >= 500:
            return INTERNAL_ERROR, []
        return error_body("Fault requested by the test.", "FAULT", "fault-%d" % code), []

    # --- hostile answers (api_standin's "hostile:<kind>" faults) -----------------

    @staticmethod
    def hostile_error(status, message):
        if status == 401:
            return error_body(message, "AUTHENTICATION_FAILED",
                              "b0a7f5f8-dc2f-4171-b91f-de88ad238e14"), []
        return error_body(message, "HOSTILE", "hostile-%d" % status), []

    @staticmethod
    def spoil(kind, request, content):
        """The user name of /api/i and of a MiAuth check (token-huge: the check's token) spoilt."""
        if request.path == "/api/i" and kind != "token-huge":
            return spoilt(content, "username", kind)
        if not request.path.endswith("/check") or not content.get("ok"):
            return content
        if kind == "token-huge":
            return spoilt(content, "token", kind)
        return dict(content, user=spoilt(content["user"], "username", kind))

    # --- requests -----------------------------------------------------------

    def answer(self, request):
        path = request.path
        if request.method == "GET" and path.startswith("/miauth/"):
            return self.miauth_page(request, path[len("/miauth/"):])
        if request.method != "POST" or not path.startswith("/api/"):
            return 404, UNKNOWN_ENDPOINT, []
        endpoint = path[len("/api/"):]
        if endpoint.startswith("miauth/") and endpoint.endswith("/check"):
            return self.miauth_check(endpoint[len("miauth/"):-len("/check")])
        routes = {
            "i": ("read:account", self.account),
            "drive/files/create": ("write:drive", self.create_file),
            "notes/create": ("write:notes", self.create_note),
        }
        if endpoint not in routes:
            return 404, UNKNOWN_ENDPOINT, []
        permission, handler = routes[endpoint]
        try:
            params, token = self.params_of(request)
        except ValueError as error:
            request.record["body_error"] = str(error)
            return 400, invalid_param(str(error)), []
        request.record["token_ok"] = token in self._tokens
        if token is None:
            return 401, CREDENTIAL_REQUIRED, []
        if token not in self._tokens:
            return 401, AUTHENTICATION_FAILED, []
        if permission and permission not in self._tokens[token]:
            return 403, PERMISSION_DENIED, []
        return handler(params, request)

    def params_of(self, request):
        """The call's parameters and its token; multipart parts as the "parts" list."""
        content_type = request.content_type()
        params = {}
        if content_type.startswith("multipart/form-data"):
            parts = parse_multipart(content_type, request.body)
            request.record["parts"] = [shown_part(p) for p in parts if p["name"] != "i"]
            params = {"parts": parts}
            field = next((p for p in parts if p["name"] == "i"), None)
            token = field["data"].decode("utf-8") if field else None
        else:
            if request.body:
                params = json.loads(request.body.decode("utf-8"))
                if not isinstance(params, dict):
                    raise ValueError("the body is not a JSON object")
            token = params.pop("i", None)
            request.record["json"] = params
        return params, token if token is not None else request.bearer()

    def account(self, params, request):
        return 200, self.user, []

    def create_file(self, params, request):
        parts = params.get("parts")
        if parts is None:
            return 400, invalid_param("not a multipart body"), []
        file = next((p for p in parts if p["name"] == "file" and p["filename"] is not None), None)
        if file is None:
            return 400, invalid_param("no file part"), []
        if len(file["data"]) > self.max_file_bytes:
            return 413, FILE_TOO_LARGE, []
        comment = next((p["data"].decode("utf-8", "replace") for p in parts
                        if p["name"] == "comment" and p["filename"] is None), None)
        # The column holds 512 characters, as JavaScript counts them (UTF-16 units).
        if comment is not None and len(comment.encode("utf-16-le")) // 2 > MAX_COMMENT_LENGTH:
            return 400, invalid_param("comment must be at most %d characters"
                                      % MAX_COMMENT_LENGTH), []
        with self._lock:
            file_id = "9file%04d" % (len(self._files) + 1)
            drive_file = {"id": file_id, "createdAt": now(), "name": file["filename"],
                          "type": "image/png", "size": len(file["data"]), "isSensitive": False,
                          "comment": comment, "userId": self.user["id"]}
            self._files[file_id] = drive_file
        request.record["file_id"] = file_id
        request.record["comment"] = comment
        return 200, drive_file, []

    def create_note(self, params, request):
        problem = self.note_problem(params)
        if problem:
            return 400, invalid_param(problem), []
        reply_id = params.get("replyId")
        with self._lock:
            if reply_id is not None and (self.refuse_replies or reply_id not in self._notes):
                return 400, NO_SUCH_REPLY_TARGET, []
            file_ids = [f for f in params.get("fileIds") or [] if f in self._files]
            note_id = self.numeric_ids.note_id(len(self._notes) + 1)
            note = {"id": note_id, "createdAt": now(), "userId": self.user["id"],
                    "user": self.user, "text": params.get("text"),
                    "visibility": params.get("visibility", "public"), "replyId": reply_id,
                    "fileIds": file_ids, "files": [self._files[f] for f in file_ids]}
            self._notes[note_id] = note
        request.record["note_id"] = note_id
        return 200, {"createdNote": self.numeric_ids.shown(note)}, []

    def note_problem(self, params):
        """Why the parameters do not pass the schema of notes/create; "" when they do."""
        text = params.get("text")
        if text is not None and not isinstance(text, str):
            return "text is not a string"
        # The schema counts characters as code points, as Python's len does.
        if text is not None and not 1 <= len(text) <= self.max_note_length:
            return "text must be 1 to %d characters" % self.max_note_length
        if params.get("visibility", "public") not in VISIBILITIES:
            return "unknown visibility"
        file_ids = params.get("fileIds")
        if file_ids is not None and (not isinstance(file_ids, list) or not 1 <= len(file_ids) <= 16
                                     or len(set(file_ids)) != len(file_ids)):
            return "fileIds must be 1 to 16 different ids"
        if text is None and not file_ids:
            return "a note needs a text or files"
        reply_id = params.get("replyId")
        if reply_id is not None and not isinstance(reply_id, str):
            return "replyId is not a string"
        return ""

    # --- MiAuth ---------------------------------------------------------------

    def miauth_page(self, request, session):
        """The page the user's browser opens; opening it stands for the user's approval."""
        query = request.query
        name = query.get("name", [""])[0]
        permissions = set(",".join(query.get("permission", [])).split(",")) - {""}
        request.record["miauth"] = {"session": session, "name": name,
                                    "permission": sorted(permissions)}
        if not session or not name:
            return 400, "<p>MiAuth needs a session and a name</p>", []
        with self._lock:
            self._sessions[session] = {"permissions": frozenset(permissions), "token": None}
        return 200, "<p>%s was allowed: %s</p>" % (escape(name), escape(",".join(sorted(
            permissions)))), []

    def miauth_check(self, session):
        session = urllib.parse.unquote(session)
        with self._lock:
            entry = self._sessions.pop(session, None)
            if entry is None:
                return 200, {"ok": False}, []
            token = secrets.token_urlsafe(24)
            self._tokens[token] = entry["permissions"]
        return 200, {"ok": True, "token": token, "user": self.user}, []


def now():
    return time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
