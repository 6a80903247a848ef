#!/usr/bin/env bash
# Brings the build's Wine prefix up for a test run, or takes it down.
#   wine-prefix.sh up PREFIX OVERRIDES.reg [SERVER.ax ...]
#   wine-prefix.sh down PREFIX
# "up" creates the prefix once (about 15 s), starts a persistent wineserver so that each
# test process starts in well under a second, applies the per-program DLL overrides (our
# Hal.dll must win over Wine's builtin hal.dll) and registers the simulated card's filters.
set -euo pipefail
cmd="$1"; export WINEPREFIX="$2"; shift 2
export WINEDEBUG=-all WINEARCH=win32

case "$cmd" in
  up)
    overrides="$1"; shift
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "creating Wine prefix $WINEPREFIX"
      wineboot -i >/dev/null 2>&1 9>&-
      # The services of a new prefix (rpcss, which serves the Running Object Table, among
      # them) only answer once the server that made it has gone and a new one is up.
      wineserver -w 9>&-
    fi
    # A server already up for this prefix is kept; -p then fails harmlessly.
    wineserver -p 9>&- 2>/dev/null || true
    wine regedit /S "$(winepath -w "$overrides" 2>/dev/null)" 9>&-
    for server in "$@"; do
      wine regsvr32 /s "$(winepath -w "$server" 2>/dev/null)" 9>&- \
        || { echo "regsvr32 failed for $server" >&2; exit 1; }
    done
    ;;
  down)
    wineserver -k 9>&- || true
    ;;
  *)
    echo "usage: $0 up|down PREFIX ..." >&2; exit 2 ;;
esac
