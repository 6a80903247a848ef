#!/usr/bin/env bash
# CTest's emulator for Windows executables: runs one under 32-bit Wine in the build's own prefix.
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]
#
# The run is held to what Windows' heap checks would stop a program for. Wine lets a block
# freed twice or a garbage pointer pass, but says so on standard error when its heap channel
# warns; BSTRs are freed at once instead of cached, so that a string freed twice reaches the
# heap. Any such message fails the run with status 70, whatever the program returned; the
# program's own standard error is shown in full either way.
#
# A fault left unhandled on a thread other than the main one starts Wine's debugger, which
# prints a backtrace and may end the process with a passing code: such a fault fails the run
# with status 71.
set -u
export WINEPREFIX="$1"; shift
export WINEDEBUG="${WINEDEBUG:--all},err+heap,warn+heap"
export WINEARCH=win32
export OANOCACHE=1

# Standard error goes to a file rather than a pipe: a process the program leaves behind
# (a wineserver, a child) may hold it open long after the program has ended.
errors="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
trap 'rm -f "$errors"' EXIT
wine "$@" 9>&- 2>"$errors"
status=$?
cat "$errors" >&2

# Wine's lines read [pid:][tid:]class:channel:function; a user's WINEDEBUG may add the pid.
if grep -Eq '(^|:)(err|warn):heap:' "$errors"; then
  echo "wine-run: Wine reported heap errors (the heap lines above): the run fails" >&2
  exit 70
fi
if grep -Eq '(^|:)wine: Unhandled|^Unhandled exception:' "$errors"; then
  echo "wine-run: a fault was left unhandled in the program (the lines above): the run fails" >&2
  exit 71
fi
exit "$status"
