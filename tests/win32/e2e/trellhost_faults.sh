#!/usr/bin/env bash
# trellhost.exe and trelli2c.exe end to end under Wine, in the demo folder against the simulated
# satellite, under the faults a user's machine has: a disk that fills up, a signal that fades
# or goes, a second program wanting the card. A file that held the user's data before a case
# is never shorter or gone after it; what a capture wrote is kept and said.
# Usage: trellhost_faults.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/stream_check.sh"
W() { winpath "$work/$1"; }
fail() { failures=$((failures + 1)); echo "FAIL $*"; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Kept: FILE exists, a whole number of packets, the transponder's own first packets.
kept_whole() {  # NAME FILE FREQ
  local size
  size=$(size_of "$2")
  if [ "$size" -eq 0 ] || [ $((size % 188)) -ne 0 ]; then
    fail "$1: $2 holds $size bytes, not a whole number of packets"
    return
  fi
  reference "$3" $((size / 188)) "$work/kept-reference.ts"
  cmp -s "$2" "$work/kept-reference.ts" && echo "ok   $1: $size bytes kept, the stream's first packets" ||
    fail "$1: what was kept is not the stream's start ($(cmp "$2" "$work/kept-reference.ts" 2>&1))"
}
unchanged() {  # NAME FILE COPY
  cmp -s "$2" "$3" && echo "ok   $1: $(basename "$2") as it was" || fail "$1: $2 is not as it was before"
}

# ---- a full disk: a small tmpfs, which only root may mount ----
full="$work/full"
if full_disk "$full" 2m; then
  export TRELL_SIM_STREAM_PACE=fast
  table <<'TABLE'
a capture that fills the disk keeps what it wrote as FILE	7	^trellhost: writing .*rec\.ts\.part failed: .*: kept the [0-9]+ bytes written \([0-9]+ whole packets\) as .*rec\.ts$|!nothing kept|!^written: 	capture --freq 11778 --pol V --sr 27500 --port 1 --seconds 60 -q -o "$(W full/rec.ts)"
TABLE
  kept_whole "a capture that fills the disk" "$full/rec.ts" 11778
  absent "$full/rec.ts.part"
  rm -f "$full/rec.ts"

  # The user's earlier recording under that name stays whole; the new one goes beside it.
  head -c 600000 /dev/urandom >"$full/earlier.ts"
  cp "$full/earlier.ts" "$work/earlier.copy"
  table <<'TABLE'
a capture that fills the disk over an earlier file keeps both	7	kept the [0-9]+ bytes written \([0-9]+ whole packets\) as .*earlier\.ts\.part, beside the earlier .*earlier\.ts, left as it was	capture --freq 11778 --pol V --sr 27500 --port 1 --seconds 60 -q -o "$(W full/earlier.ts)"
TABLE
  unchanged "a capture that fills the disk over an earlier file" "$full/earlier.ts" "$work/earlier.copy"
  kept_whole "a capture that fills the disk over an earlier file" "$full/earlier.ts.part" 11778
  rm -f "$full/earlier.ts" "$full/earlier.ts.part"

  # The standard output's bytes are in the file it went to: the message says so.
  out="$(cd "$demo" && "$run" "$prefix" ./$tool capture --freq 11778 --pol V --sr 27500 --port 1 -q -o - \
    2>&1 >"$full/piped.ts"; echo "rc=$?")"
  if grep -q 'rc=7' <<<"$out" && grep -Eq 'writing the standard output failed: .*: the [0-9]+ bytes written before it stay where the standard output went' <<<"$out" &&
    ! grep -q 'nothing kept' <<<"$out"; then
    echo "ok   -o - onto a full disk says where the bytes are"
  else
    fail "-o - onto a full disk: $out"
  fi
  unset TRELL_SIM_STREAM_PACE
else
  echo "skip a full disk: a 2 MB tmpfs cannot be mounted here ($(cat "$work/mount.err")); it needs root"
fi

# ---- a signal that fades, or goes ----
sed 's/^lock-delay-ms .*/lock-delay-ms 100\nfade 1500 2500/' "$sky" >"$work/fades.txt"
sed 's/^lock-delay-ms .*/lock-delay-ms 100\nfade 1500 600000/' "$sky" >"$work/goes.txt"
printf 'user data\n' >"$work/stopped.ts"
cp "$work/stopped.ts" "$work/stopped.copy"
table <<'TABLE'
a lock lost and regained is told, and is no plain success	8	^stream: at [0-9.]+ s, lock lost$|^stream: at [0-9.]+ s, lock regained after [0-9.]+ s$|the recording has a gap|^written: 	TRELL_SIM_SATELLITE="$(W fades.txt)" capture --freq 11778 --pol V --sr 27500 --port 1 --seconds 6 -o "$(W fades.ts)"
a stream that stops ends a --packets run	8	^stream: at [0-9.]+ s, the stream stopped: no packet since [0-9.]+ s|\(stream stopped\)|kept the [0-9]+ bytes written .* as .*stopped\.ts\.part, beside the earlier	TRELL_SIM_SATELLITE="$(W goes.txt)" capture --freq 11778 --pol V --sr 27500 --port 1 --packets 1000000 --stall-timeout 1 -o "$(W stopped.ts)"
a stream that stops ends a --seconds run, in the JSON too	8	"gap":true|"events":\[\{"at_s":[0-9.]+,"event":|"event":"the stream stopped: no packet since [0-9.]+ s \(capture ended\)"|"stopped":"stream stopped"	TRELL_SIM_SATELLITE="$(W goes.txt)" capture --freq 11778 --pol V --sr 27500 --port 1 --seconds 600 --stall-timeout 1 --json -q -o "$(W stopped-json.ts)"
a clean capture has no gap	0	"gap":false|"events":\[\]	capture --freq 11778 --pol V --sr 27500 --port 1 --packets 500 --json -q -o "$(W clean.ts)"
TABLE
unchanged "a stream that stops" "$work/stopped.ts" "$work/stopped.copy"

# ---- a second program wanting the card ----
bigger_than() { [ "$(size_of "$1")" -gt "$2" ]; }
finished() { [ -s "$work/$1.rc" ]; }
(cd "$demo" && "$run" "$prefix" ./$tool capture --freq 11778 --pol V --sr 27500 --port 1 --seconds 120 -q \
  -o "$(W held.ts)" >"$work/held.out" 2>&1 </dev/null
 echo "$?" >"$work/held.rc.new" && mv "$work/held.rc.new" "$work/held.rc") &
if eventually bigger_than "$work/held.ts.part" 0; then
  table <<'TABLE'
a tune during a capture is refused, naming the capture	9	^trellhost: the card is in use by trellhost capture, process [0-9]+: nothing done; --take takes it over|!^tune: 	tune --freq 12188 --pol H --sr 27500 --port 2
TABLE
  tool=trelli2c.exe check "trelli2c during a capture is refused, naming it" 6 \
    '^trelli2c: the card is in use by trellhost capture, process [0-9]+: the bus is not touched; --take uses it all the same$|!^0x' \
    -- get 0x50 0
  check "--take takes the card over" 0 '^trellhost: taking the card over from trellhost capture, process [0-9]+$|^tune: .*locked after' \
    -- tune --freq 12188 --pol H --sr 27500 --port 2 --take
  if eventually finished held; then
    out="$(tr -d '\r' <"$work/held.out")"
    if [ "$(cat "$work/held.rc")" = 8 ] && grep -Eq '^stream: at [0-9.]+ s, the card was taken over by trellhost tune, process [0-9]+' <<<"$out" &&
      grep -q '(taken over)' <<<"$out"; then
      echo "ok   the capture taken over says so and ends with 8"
    else
      fail "the capture taken over: exit code $(cat "$work/held.rc")"
      sed 's/^/  | /' <<<"$out"
    fi
    kept_whole "the capture taken over" "$work/held.ts" 11778
  else
    fail "the capture taken over did not end"
  fi
else
  fail "the capture to be taken over never wrote"
fi
wait

# A watch taken over stops: its readings would be of the other program's transponder.
(cd "$demo" && "$run" "$prefix" ./$tool signal --freq 11778 --pol V --sr 27500 --port 1 --watch --count 600 --interval 100 \
  >"$work/watch.out" 2>&1 </dev/null
 echo "$?" >"$work/watch.rc.new" && mv "$work/watch.rc.new" "$work/watch.rc") &
said_locked() { tr -d '\r' <"$work/watch.out" 2>/dev/null | grep -q '^locked'; }
if eventually said_locked; then
  check "--take during a watch" 0 '^trellhost: taking the card over from trellhost signal, process [0-9]+$' \
    -- tune --freq 12188 --pol H --sr 27500 --port 2 --take
  if eventually finished watch && [ "$(cat "$work/watch.rc")" = 9 ] &&
    tr -d '\r' <"$work/watch.out" | grep -Eq '^trellhost: the card was taken over by trellhost tune, process [0-9]+: the watch stops$'; then
    echo "ok   a watch taken over stops with 9"
  else
    fail "a watch taken over: exit code $(cat "$work/watch.rc" 2>/dev/null)"
    sed 's/^/  | /' "$work/watch.out"
  fi
else
  fail "the watch to be taken over never read a lock"
fi
wait

finish
