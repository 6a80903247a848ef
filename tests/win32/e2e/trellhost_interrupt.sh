#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# runs ended by Ctrl+C (SIGINT, which Wine hands the tool as Ctrl+C) and a capture killed hard.
# Each signal is sent once the run shows it has reached the point the case is about, never
# after a fixed time.
# Usage: trellhost_interrupt.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/stream_check.sh"
W() { winpath "$work/$1"; }
# A demodulator that takes 5 s to lock.
sed 's/^lock-delay-ms .*/lock-delay-ms 5000/' "$sky" >"$work/slower.txt"

fail() { failures=$((failures + 1)); echo "FAIL $*"; }

# Runs the tool in the background: its output in $work/RUN.out, its exit code in $work/RUN.rc.
launch() {  # RUN ARGS...
  local run_name="$1"
  shift
  (cd "$demo" && "$run" "$prefix" ./$tool "$@" >"$work/$run_name.out" 2>&1 </dev/null
   echo "$?" >"$work/$run_name.rc.new" && mv "$work/$run_name.rc.new" "$work/$run_name.rc") &
}

finished() { [ -s "$work/$1.rc" ]; }
said() { tr -d '\r' <"$work/$1.out" 2>/dev/null | grep -Eq -- "$2"; }
# The tool has loaded a DLL: the plug-in (so its Ctrl+C handler is in place, set before the
# load) or the tuner the plug-in opens the card with.
loaded() { local p; p="$(tool_pid "$1")" && grep -qi "$2" "/proc/$p/maps" 2>/dev/null; }
bigger_than() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt "$2" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# Sends SIGINT to RUN's tool once CONDITION holds, then judges the run: its exit code and
# every |-separated regex matching a line (!REGEX: none).
interrupt_when() {  # NAME RUN WANT_RC PATTERNS CONDITION...
  local name="$1" run_name="$2" want="$3" patterns="$4"
  shift 4
  if ! eventually "$@"; then
    fail "$name: the run never reached the point to interrupt ($*)"
    kill -KILL "$(tool_pid "$run_name")" 2>/dev/null
  else
    kill -INT "$(tool_pid "$run_name")"
  fi
  if ! eventually finished "$run_name"; then
    fail "$name: the run did not end after Ctrl+C"
    kill -KILL "$(tool_pid "$run_name")" 2>/dev/null
    return
  fi
  local rc out bad="" p
  rc="$(cat "$work/$run_name.rc")"
  out="$(tr -d '\r' <"$work/$run_name.out")"
  [ "$rc" -eq "$want" ] || bad="exit code $rc, wanted $want"
  local IFS='|'
  for p in $patterns; do
    if [ "${p:0:1}" = "!" ]; then
      grep -Eq -- "${p:1}" <<<"$out" && bad="${bad:+$bad; }a line matches /${p:1}/"
    else
      grep -Eq -- "$p" <<<"$out" || bad="${bad:+$bad; }no line matches /$p/"
    fi
  done
  if [ -n "$bad" ]; then
    fail "$name: $bad"
    sed 's/^/  | /' <<<"$out"
  else
    echo "ok   $name"
  fi
}

# ---- Ctrl+C ----
TRELL_SIM_SATELLITE="$(W slower.txt)" \
  launch ctrlc-lock capture --freq 11778 --pol V --sr 27500 --port 1 -t 10 -o "$(W ctrlc-lock.ts)"
interrupt_when "Ctrl+C before the lock: 130, not a lock" ctrlc-lock 130 'interrupted before the lock|!locked after' \
  loaded ctrlc-lock 'tuners\.dll'
absent "$work/ctrlc-lock.ts"

launch ctrlc-run capture --freq 12188 --pol H --sr 27500 --port 2 --seconds 0 -o "$(W ctrlc-run.ts)"
interrupt_when "Ctrl+C during a capture: 130, what came is kept" ctrlc-run 130 \
  '^capture: [0-9]+ packets, .* \(interrupted\)|^written: ' bigger_than "$work/ctrlc-run.ts.part" 0
# Ended cleanly, every write done: whole packets.
[ -s "$work/ctrlc-run.ts" ] && [ $(( $(stat -c %s "$work/ctrlc-run.ts") % 188 )) -eq 0 ] ||
  fail "the interrupted capture is not a whole number of packets"
absent "$work/ctrlc-run.ts.part"

launch watch signal --freq 11778 --pol V --sr 27500 --port 1 --watch --interval 77
interrupt_when "Ctrl+C ends a watch with 130" watch 130 '^locked +quality 180' said watch '^locked +quality 180'

# ---- killed hard ----
# What a kill promises: FILE.part holds the stream's packets in order from the first, as far as
# they were written; the write the kill cut may leave its last packet short, since no system
# finishes a write for a process it has killed. The next capture to that name starts afresh.
TRELL_SIM_STREAM_PACE=fast \
  launch killed capture --freq 11778 --pol V --sr 27500 --port 1 --seconds 60 -o "$(W killed.ts)" -q
if eventually bigger_than "$work/killed.ts.part" 5000000; then
  pid="$(tool_pid killed)"
  kill -KILL "$pid"
  eventually gone "$pid" || fail "a capture killed hard: the process $pid is still there"
  eventually finished killed || fail "a capture killed hard: its runner did not end"
  part="$work/killed.ts.part"
  size=$(stat -c %s "$part")
  reference 11778 $(( size / 188 + 1 )) "$work/killed-reference.ts"
  if cmp -s -n "$size" "$part" "$work/killed-reference.ts"; then
    echo "ok   a capture killed hard leaves the stream's first $size bytes in its .part ($(( size % 188 )) of a cut packet)"
  else
    fail "a capture killed hard: its .part is not the start of the stream ($(cmp -n "$size" "$part" "$work/killed-reference.ts" 2>&1))"
  fi
  check "the next capture to a killed one's name starts afresh" 0 '^capture: 100 packets|^written: ' \
    -- capture --freq 11778 --pol V --sr 27500 --port 1 --packets 100 -o "$(W killed.ts)"
  [ "$(stat -c %s "$work/killed.ts" 2>/dev/null)" = 18800 ] || fail "the capture after a killed one is not its 100 packets"
  absent "$work/killed.ts.part"
else
  fail "a capture killed hard: its .part never grew past 5 MB"
  kill -KILL "$(tool_pid killed)" 2>/dev/null
fi

finish
