#!/usr/bin/env bash
# Zentrel's main job, end to end on this machine: the API stand-in plays
# Twitter on 127.0.0.1, Zentrel runs authorized against it with its own
# settings in a temporary folder, and vorlane-sim plays Vorlane, feeding the
# sample reports (four warnings, a strong-motion detection, a training report
# and a cancel). Each tweet the stand-in receives is printed; then Zentrel is
# closed through Vorlane's close message.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${ZENTREL_BUILD_DIR:-build}
zentrel=$root/$build/src/app/zentrel
sim=$root/$build/tools/vorlane-sim/vorlane-sim
cli=$root/$build/tools/zentrel-cli/zentrel-cli
records=${ZENTREL_DEMO_RECORDS:-$root/tools/vorlane-sim/sample-records.txt}

work=$(mktemp -d /tmp/zentrel-demo.XXXXXX)
standin_pid=""
zentrel_pid=""
cleanup() {
  [ -n "$zentrel_pid" ] && kill "$zentrel_pid" 2>/dev/null || true
  [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The stand-in's test credentials (they open nothing but the stand-in).
consumer_key=StandinConsumerKey001
consumer_secret=StandinConsumerSecretForTestsOnly0123456789
access_token=1234567890-StandinAccessToken
access_secret=StandinAccessTokenSecretForTestsOnly

echo "== starting the API stand-in on 127.0.0.1"
/usr/bin/python3 tools/api-standin/api_standin.py --state-file "$work/standin.json" \
  --record-file "$work/requests.jsonl" --consumer-key "$consumer_key" \
  --consumer-secret "$consumer_secret" --access-token "$access_token" \
  --access-token-secret "$access_secret" >"$work/standin.log" 2>&1 &
standin_pid=$!
for _ in $(seq 100); do [ -s "$work/standin.json" ] && break; sleep 0.1; done
port=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["port"])' "$work/standin.json")
ca=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["ca_file"])' "$work/standin.json")

echo "== preparing Zentrel's folder: settings with a stored token, pictures"
appdir=$work/app
mkdir -p "$appdir/UpImages" "$work/run"
cat >"$appdir/Zentrel.ini" <<INI
[MainForm]
AccessToken=$access_token
AccessTokenSecret=$("$cli" encrypt "$access_secret")

[Contents]
KMMEnabled=1
INI
/usr/bin/python3 - "$appdir/UpImages" <<'PY'
import struct, sys, zlib
def png(path, rgb):
    w = h = 32
    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)
for n in range(1, 6):
    png(f"{sys.argv[1]}/Img{n:04d}.png", (200, 40 * n, 40))
PY

export ZENTREL_APPDIR=$appdir XDG_RUNTIME_DIR=$work/run
export ZENTREL_API_HOST=127.0.0.1:$port ZENTREL_WEB_HOST=127.0.0.1:$port ZENTREL_CA_FILE=$ca
export ZENTREL_CONSUMER_KEY=$consumer_key
ZENTREL_CONSUMER_SECRET=$("$cli" encrypt "$consumer_secret")
export ZENTREL_CONSUMER_SECRET
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi

echo "== starting Zentrel (display: ${QT_QPA_PLATFORM:-${DISPLAY:-wayland}})"
"$zentrel" >"$work/zentrel.out" 2>&1 &
zentrel_pid=$!
socket=$XDG_RUNTIME_DIR/zentrel/TMainForm.ZentrelForVorlane
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done

echo "== vorlane-sim replays $(grep -cv '^#' "$records") records from $(basename "$records")"
"$sim" --socket "$socket" area 350 replay --pace 700 --now "$records" wait 2500 close

for _ in $(seq 100); do kill -0 "$zentrel_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$zentrel_pid" 2>/dev/null; then
  echo "Zentrel did not end after the close message" >&2
  exit 1
fi
wait "$zentrel_pid" || true
zentrel_pid=""

echo "== tweets the stand-in received"
/usr/bin/python3 - "$work/requests.jsonl" <<'PY'
import json, sys
n = 0
for line in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(line)
    if not r["path"].startswith("/1.1/statuses/update") or r.get("answer") != 200:
        continue
    n += 1
    media = r.get("media") or {}
    print(f"--- tweet {n} ({r['path'].rsplit('/', 1)[-1]}, signature "
          f"{'verified' if r['verified'] else 'REJECTED'}"
          + (f", picture {media['name']} {media['size']} bytes" if media else "") + ")")
    print(r.get("status") or "")
print(f"--- {n} tweets")
PY
echo "== Zentrel's logs"
for log in ZentrelInfo.log ZentrelError.log; do
  [ -f "$appdir/$log" ] && { echo "-- $log"; cat "$appdir/$log"; }
done
echo "== settings written at exit"
cat "$appdir/Zentrel.ini"
