#!/usr/bin/env bash
# Brings the build's Wine prefix up for a test run, or takes it down.
#   wine-prefix.sh up PREFIX OVERRIDES.reg [SERVER.ax ...]
#   wine-prefix.sh up-pool PREFIX COUNT OVERRIDES.reg [SERVER.ax ...]
#   wine-prefix.sh down PREFIX [COUNT]
# "up" creates the prefix once (about 15 s), starts a persistent wineserver so that each
# test process starts in well under a second, applies the per-program DLL overrides (our
# Hal.dll must win over Wine's builtin hal.dll) and registers the simulated card's filters.
# "up-pool" does the same for PREFIX and for COUNT copies of it, PREFIX-1 ... PREFIX-COUNT
# (the members scripts/wine-pool.sh hands out), each with a wineserver of its own; a copy
# takes a second where a new prefix takes fifteen. "down" stops the servers.
set -euo pipefail
cmd="$1"; base="$2"; shift 2
export WINEDEBUG=-all WINEARCH=win32

create() {  # PREFIX
  mkdir -p "$1"
  [ -f "$1/system.reg" ] && return
  echo "creating Wine prefix $1"
  WINEPREFIX="$1" wineboot -i >/dev/null 2>&1 9>&-
  # The services of a new prefix (rpcss, which serves the Running Object Table, among
  # them) only answer once the server that made it has gone and a new one is up.
  WINEPREFIX="$1" wineserver -w 9>&-
}

prepare() {  # PREFIX OVERRIDES.reg [SERVER.ax ...]
  export WINEPREFIX="$1"
  local overrides="$2"
  shift 2
  # A server already up for this prefix is kept; -p then fails harmlessly.
  wineserver -p 9>&- 2>/dev/null || true
  wine regedit /S "$(winepath -w "$overrides" 2>/dev/null)" 9>&-
  for server in "$@"; do
    wine regsvr32 /s "$(winepath -w "$server" 2>/dev/null)" 9>&- \
      || { echo "regsvr32 failed for $server in $WINEPREFIX" >&2; return 1; }
  done
}

# A copy shares the Windows folder's files with the prefix it is made from (hard links: half a
# gigabyte of DLLs that Wine only reads); the registry and the users' folders are its own.
copy() {  # FROM TO
  mkdir -p "$2/drive_c"
  for entry in "$1"/* "$1"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    case "$(basename "$entry")" in drive_c | wineserver) ;; *) cp -a "$entry" "$2/" ;; esac
  done
  for entry in "$1"/drive_c/*; do
    if [ "$(basename "$entry")" = windows ]; then cp -al "$entry" "$2/drive_c/"; else cp -a "$entry" "$2/drive_c/"; fi
  done
}

members() {  # COUNT: PREFIX and its copies
  echo "$base"
  for k in $(seq 1 "$1"); do echo "$base-$k"; done
}

case "$cmd" in
  up)
    create "$base"
    prepare "$base" "$@"
    ;;
  up-pool)
    count="$1"; shift
    create "$base"
    for member in $(members "$count"); do
      [ -f "$member/system.reg" ] && continue
      # A prefix is copied whole while no server writes its registry.
      WINEPREFIX="$base" wineserver -k 9>&- 2>/dev/null || true
      WINEPREFIX="$base" wineserver -w 9>&- 2>/dev/null || true
      rm -rf "$member"
      copy "$base" "$member"
    done
    pids=()
    for member in $(members "$count"); do
      prepare "$member" "$@" &
      pids+=($!)
    done
    failed=0
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    exit "$failed"
    ;;
  down)
    for member in $(members "${1:-0}"); do
      WINEPREFIX="$member" wineserver -k 9>&- 2>/dev/null || true
    done
    ;;
  *)
    echo "usage: $0 up|up-pool|down PREFIX ..." >&2; exit 2 ;;
esac
