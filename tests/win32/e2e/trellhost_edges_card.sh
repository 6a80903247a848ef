#!/usr/bin/env bash
# trellhost.exe against the simulated card under Wine, where a script or a user relied on it
# and was misled: JSON alone on standard output, a channel file with a bad entry, two captures
# writing one file, and figures told as they were measured.
# Usage: trellhost_edges_card.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }
# A good entry beside a broken one and one written in MHz by mistake.
cp "$(dirname "$0")/mixed_channels.conf" "$work/mixed.conf"

# json_only NAME WANT_RC ARGS...: standard output holds JSON objects, one a line, and nothing
# else; prose may go to standard error.
json_only() {
  local name="$1" want="$2" rc
  shift 2
  (cd "$demo" && "$run" "$prefix" ./$tool "$@" >"$work/json.out" 2>"$work/json.err" </dev/null)
  rc=$?
  local verdict
  verdict="$(python3 -c '
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
if not lines:
    sys.exit("no line on standard output")
for n, line in enumerate(lines, 1):
    try:
        value = json.loads(line)
    except ValueError as e:
        sys.exit("line %d is not JSON (%s): %r" % (n, e, line[:120]))
    if not isinstance(value, dict):
        sys.exit("line %d is not an object: %r" % (n, line[:120]))
' "$work/json.out" 2>&1)"
  if [ "$rc" -eq "$want" ] && [ -z "$verdict" ]; then
    echo "ok   $name: standard output is JSON lines alone"
  else
    failures=$((failures + 1))
    echo "FAIL $name: exit code $rc (wanted $want); $verdict"
    sed 's/^/  out| /' "$work/json.out" | head -5
    sed 's/^/  err| /' "$work/json.err" | head -5
  fi
}
json_only "info --json" 0 info --json
json_only "tune --json" 0 tune --freq 11778 --pol V --sr 27500 --port 1 --json
json_only "tune --json without a lock" 1 tune --freq 11000 --pol H --sr 27500 -t 0 --json
json_only "signal --json" 0 signal --freq 11778 --pol V --sr 27500 --json
json_only "signal --watch --json" 0 signal --freq 11778 --pol V --sr 27500 --watch --count 2 --interval 20 --json
json_only "capture --json" 0 capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W j.ts)" --packets 300 --json
# The tune's lines a capture says are prose: on standard error, where they still help.
grep -q '^lnb: universal preset' "$work/json.err" ||
  { failures=$((failures + 1)); echo "FAIL capture --json: the tune's lines are not on standard error"; }
json_only "scan --json" 0 scan scan_list.conf -t 0.5 --tables-timeout 1 -o "$(W j.conf)" --json

table <<'TABLE'
a bad entry does not stop the good one, and is named with its line	0	^trellhost: warning: .*mixed.conf line 9: POLARIZATION 'SIDEWAYS' .*\(entry \[Broken\] left out\)$|^channel: Good \(service 101\)$|: locked after	tune Good -c "$(W mixed.conf)"
with -t 0 the lock time is the plug-in's answer, said so	0	: locked after [0-9]+ ms \(the plug-in's answer: it answers 300 ms after every tune\)$	tune --freq 11778 --pol V --sr 27500 -t 0
the summary's times as measured, no rate where one packet gives none	0	"first_packet_ms":[0-9]+,|"kbps":null|!"first_packet_ms":[0-9]+\.	capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W one.ts)" --packets 1 --json
TABLE

# Two captures to one file: the second is told another program writes it, and the first is
# left whole.
(cd "$demo" && "$run" "$prefix" ./$tool capture --freq 12188 --pol H --sr 27500 --port 2 -o "$(W same.ts)" \
  --seconds 8 -q >"$work/first.out" 2>&1 </dev/null; echo "rc=$?" >>"$work/first.out") &
first=$!
for _ in $(seq 1 200); do
  [ -e "$work/same.ts.part" ] && break
  sleep 0.1
done
check "a second capture to the same file is told another program writes it" 5 \
  'same.ts.part is open in another program \(another capture or scan writing it\?\)|!^tune:' \
  -- capture --freq 12188 --pol H --sr 27500 --port 2 -o "$(W same.ts)" --seconds 1
wait "$first"
if grep -q '^rc=0$' "$work/first.out" && [ -s "$work/same.ts" ] && [ $(( $(stat -c %s "$work/same.ts") % 188 )) -eq 0 ]; then
  echo "ok   the first capture to that file is whole"
else
  failures=$((failures + 1))
  echo "FAIL the first capture to that file:"
  sed 's/^/  | /' "$work/first.out"
fi

# The file's place taken by a folder while the capture runs: the rename fails at the end, and
# the stream stays whole in the .part, said so, rather than being deleted.
(cd "$demo" && "$run" "$prefix" ./$tool capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W taken.ts)" \
  --seconds 2 -q >"$work/taken.out" 2>&1 </dev/null; echo "rc=$?" >>"$work/taken.out") &
taken=$!
for _ in $(seq 1 200); do
  [ -e "$work/taken.ts.part" ] && break
  sleep 0.1
done
mkdir "$work/taken.ts"
wait "$taken"
part_size=$(stat -c %s "$work/taken.ts.part" 2>/dev/null || echo 0)
if grep -q '^rc=5$' "$work/taken.out" && grep -q 'the stream is kept as .*taken.ts.part' "$work/taken.out" &&
  [ "$part_size" -gt 0 ] && [ $((part_size % 188)) -eq 0 ]; then
  echo "ok   a rename that fails at the end keeps the stream in its .part ($part_size bytes)"
else
  failures=$((failures + 1))
  echo "FAIL a rename that fails at the end (.part of $part_size bytes):"
  sed 's/^/  | /' "$work/taken.out"
fi

finish
