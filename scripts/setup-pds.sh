#!/usr/bin/env bash
# Installs the reference Bluesky server the tests run against: @atproto/pds
# and an in-memory PLC directory, exactly as tools/pds/package-lock.json pins
# them (npm checks every package against the lockfile's hashes), into
# ~/.cache/zentrel/pds-<lockfile>-node<ABI>/ ($XDG_CACHE_HOME), unless that
# folder already holds this very install. The one native module, better-sqlite3,
# is built from source against the installed Node's headers; no prebuilt
# binary is fetched. Prints the folder on standard output, npm's talk goes
# to standard error. Installs Debian's nodejs and npm when node is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "setup-pds: installing nodejs npm libnode-dev" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq >&2
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nodejs npm libnode-dev >&2
fi

# The native module fits one Node ABI: another Node gets its own folder.
key=$(cat tools/pds/package.json tools/pds/package-lock.json | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zentrel
target=$cache/pds-$key-node$(node -p process.versions.modules)
mkdir -p "$cache"

# One install at a time; a second caller waits, then finds it done.
exec 9>"$cache/pds.lock"
flock 9

if [ ! -f "$target/installed" ]; then
  started=$(date +%s)
  echo "setup-pds: installing the reference PDS into $target" >&2
  work=$(mktemp -d "$cache/pds-install.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cp tools/pds/package.json tools/pds/package-lock.json "$work/"
  (
    cd "$work"
    # better-sqlite3's installer (prebuild-install) reads this one itself and
    # then compiles instead of downloading; npm warns that it does not know it.
    export npm_config_build_from_source=true npm_config_audit=false npm_config_fund=false
    export npm_config_update_notifier=false
    # NodeSource's node carries its headers there; node-gyp would download them otherwise.
    if [ -f /usr/include/node/node.h ]; then export npm_config_nodedir=/usr; fi
    # Only the one package that must build runs a script of its own.
    npm ci --ignore-scripts >&2
    npm rebuild better-sqlite3 >&2
    node -e "new (require('better-sqlite3'))(':memory:').prepare('select 1').get();
             require('@atproto/pds'); require('@did-plc/server')"
  )
  touch "$work/installed"
  rm -rf "$target"
  mv "$work" "$target"
  trap - EXIT
  # Earlier installs (another lockfile or Node) are of no more use.
  for old in "$cache"/pds-*; do
    if [ -d "$old" ] && [ "$old" != "$target" ]; then rm -rf "$old"; fi
  done
  echo "setup-pds: installed in $(($(date +%s) - started)) s" >&2
fi
echo "$target"
