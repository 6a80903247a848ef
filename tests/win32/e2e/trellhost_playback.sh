#!/usr/bin/env bash
# Recorded streams played by the simulated sky (tp-file lines), end to end: a capture of a
# generated transponder and a stream ffmpeg wrote, each played as a transponder of its own,
# scanned by their own tables and captured back to the recording's packets; bad files each
# said by name, the sky's other transponders still tuned and captured.
# Usage: trellhost_playback.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
export LC_ALL=C.UTF-8  # the recording's name is passed as UTF-8
W() { winpath "$work/$1"; }

# ---- the recordings: our own capture, another tool's stream, and files that cannot be played ----
table <<'TABLE'
a capture of a generated transponder to play back	0	^capture: 4000 packets|^continuity errors: 0	capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W "Récit été.ts")" --packets 4000 -q
TABLE
# MPEG-2 video and MPEG-1 audio with ffmpeg's own PAT, PMT, SDT and PCRs, at a constant rate.
if ! ffmpeg -v error -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=frequency=1000:sample_rate=48000 \
    -t 3 -c:v mpeg2video -b:v 1500k -c:a mp2 -b:a 128k -muxrate 2500k -mpegts_service_id 7 \
    -mpegts_transport_stream_id 77 -mpegts_original_network_id 0x2222 \
    -metadata service_name="Prueba ffmpeg" -metadata service_provider="FFmpeg Lab" -f mpegts "$work/ffmpeg.ts"; then
  failures=$((failures + 1))
  echo "FAIL ffmpeg could not write a transport stream"
fi
: >"$work/empty.ts"
head -c 20000 /dev/urandom | tr -d 'G' >"$work/noise.ts"  # no 0x47 at all
truncate -s 600M "$work/huge.ts"                             # sparse: no disk taken
mkdir "$work/folder.ts"

# The capture is played where it was made, where its own NIT places it; a scan takes no
# services from tables that say they are another transponder's.
cat >"$work/sky.txt" <<'SKY'
lnb 1 universal
lock-delay-ms 120
tp-file 11778 V 27500 1 190 170 Récit été.ts
tp-file 10830 V 22000 1 180 160 fec=5/6 ffmpeg.ts
tp-file 11100 H 27500 1 180 160 absent.ts
tp-file 11140 H 27500 1 180 160 empty.ts
tp-file 11180 H 27500 1 180 160 noise.ts
tp-file 11220 H 27500 1 180 160 huge.ts
tp-file 11260 H 27500 1 180 160 folder.ts
tp 11600 V 27500 1 200 180 4000 901:0x900:0x901:0x902
service 901 Trell Left
SKY
# The sky as a case's own environment, taken by the table's eval.
sky='TRELL_SIM_SATELLITE="$(W sky.txt)"'
entry() {  # FREQ_MHZ POL SR_KSPS
  local pol=HORIZONTAL
  [ "$2" = V ] && pol=VERTICAL
  printf '[%s %s]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = %s000\n\tPOLARIZATION = %s\n\tSYMBOL_RATE = %s000\n' \
    "$1" "$2" "$1" "$pol" "$3"
  printf '\tMODULATION = QPSK\n\tLNB = UNIVERSAL\n\tSAT_NUMBER = 0\n\n'
}
{
  entry 11778 V 27500
  entry 10830 V 22000
  for f in 11100 11140 11180 11220 11260; do entry $f H 27500; done
  entry 11600 V 27500
} >"$work/list.conf"

said() {  # LINE PATH WHY: the simulator's line for a recording that cannot be played
  printf '^simcard: .*sky.txt line %s: recording %s: %s: no signal there$' "$1" "$2" "$3"
}
bad="$(said 5 absent.ts 'not found')|$(said 6 empty.ts empty)|$(said 7 noise.ts 'not a transport stream: no sync byte every 188 bytes')|$(said 8 huge.ts '600 MB, more than the 512 MB a recording may hold')|$(said 9 folder.ts 'cannot be [a-z]+: .*')"

# ---- scan: each recording's services by its own tables, the bad ones dark ----
table <<TABLE
scan of a sky with recordings: their own services, each bad file said, the rest locked	0	$bad|^\[1/8\] 11778.000 MHz V 27500 ksym/s port 1: locked|^  service 101: "Trell One" \(Trell Media\), PMT 0x0100$|^  service 102: "Trell Two" \(Trell Media\), PMT 0x0110$|^\[2/8\] 10830.000 MHz V 22000 ksym/s port 1: locked|^  service 7: "Prueba ffmpeg" \(FFmpeg Lab\)|^\[3/8\] 11100.000 .*: no lock$|^\[4/8\] 11140.000 .*: no lock$|^\[5/8\] 11180.000 .*: no lock$|^\[6/8\] 11220.000 .*: no lock$|^\[7/8\] 11260.000 .*: no lock$|^\[8/8\] 11600.000 MHz V 27500 ksym/s port 1: locked|^  service 901: "Trell Left"|^scan: 8 entries: 8 tuned, 3 locked	$sky scan "\$(W list.conf)" -t 1.5 -o "\$(W channels.conf)"
TABLE
# Each service under its own entry, on the transponder that played it.
entry_of() {  # NAME: the FREQUENCY and SERVICE_ID lines of that entry
  sed -n "/^\[$1\]\$/,/^\$/p" "$work/channels.conf" | grep -E 'FREQUENCY|SERVICE_ID' | tr -d ' \t' | sort | paste -sd' '
}
for want in "Trell One|FREQUENCY=11778000 SERVICE_ID=101" "Trell Two|FREQUENCY=11778000 SERVICE_ID=102" \
    "Prueba ffmpeg|FREQUENCY=10830000 SERVICE_ID=7" "Trell Left|FREQUENCY=11600000 SERVICE_ID=901"; do
  got="$(entry_of "${want%%|*}")"
  if [ "$got" = "${want#*|}" ]; then
    echo "ok   channel file: [${want%%|*}] $got"
  else
    failures=$((failures + 1))
    echo "FAIL channel file: [${want%%|*}] has '$got', wanted '${want#*|}'"
  fi
done
if dvb-format-convert -I DVBV5 -O DVBV5 "$work/channels.conf" "$work/converted.conf" >"$work/convert.log" 2>&1; then
  echo "ok   libdvbv5 reads the channel file"
else
  failures=$((failures + 1))
  echo "FAIL libdvbv5 cannot read the channel file: $(cat "$work/convert.log")"
fi

# ---- capture: the played transponders give back the recordings' packets ----
table <<TABLE
capture of the played capture, once and a half round its loop	0	^capture: 6000 packets|^continuity errors: 0, sync errors: 0|^program 101: "Trell One"	$sky capture --freq 11778 --pol V --sr 27500 --port 1 -o "\$(W played.ts)" --packets 6000
capture of the played ffmpeg stream	0	^capture: 1500 packets|^continuity errors: 0, sync errors: 0|^program 7: "Prueba ffmpeg"	$sky capture --freq 10830 --pol V --sr 22000 --port 1 -o "\$(W played-ffmpeg.ts)" --packets 1500
a generated transponder beside them	0	^capture: 500 packets|^program 901: "Trell Left"	$sky capture --freq 11600 --pol V --sr 27500 --port 1 -o "\$(W left.ts)" --packets 500
a bad file's transponder never locks	1	no lock: nothing captured	$sky capture --freq 11180 --pol H --sr 27500 --port 1 -o "\$(W noise-out.ts)" --seconds 1 -t 0
TABLE

# The capture's packets are the recording's, null packets aside, from wherever in the loop the
# capture began: its first 20 packets are found in the recording by their bytes, and from there each
# packet is the recording's next, round the loop. Past the loop's joint the continuity counter
# and the discontinuity indicator are the player's, so those are left out of the comparison.
same_as_recording() {  # NAME RECORDING CAPTURE
  local verdict
  verdict="$(python3 - "$2" "$3" <<'PY'
import sys
def packets(path):
    data = open(path, "rb").read()
    start = next(i for i in range(188) if all(data[i + k * 188] == 0x47 for k in range(3)))
    whole = [data[i:i + 188] for i in range(start, len(data) - 187, 188)]
    return [p for p in whole if ((p[1] & 0x1F) << 8 | p[2]) != 0x1FFF]
rec, cap = packets(sys.argv[1]), packets(sys.argv[2])
if not cap:
    sys.exit("the capture holds no packet")
run = min(20, len(cap))
at = [i for i in range(len(rec)) if all(rec[(i + k) % len(rec)] == cap[k] for k in range(run))]
if len(at) != 1:
    sys.exit("its first %d packets are %d times in the recording" % (run, len(at)))
def masked(p):
    b = bytearray(p)
    b[3] &= 0xF0
    if b[3] & 0x20 and b[4] > 0:
        b[5] &= 0x7F
    return bytes(b)
for n, p in enumerate(cap):
    i = at[0] + n
    want = rec[i % len(rec)]
    same = p == want if i < len(rec) else masked(p) == masked(want)
    if not same:
        sys.exit("packet %d differs from the recording's packet %d" % (n, i % len(rec)))
print("%d packets, from the recording's packet %d, %d round the loop" % (len(cap), at[0], (at[0] + len(cap)) // len(rec)))
PY
)" && echo "ok   $1: $verdict" || { failures=$((failures + 1)); echo "FAIL $1: $verdict"; }
}
same_as_recording "the played capture" "$work/Récit été.ts" "$work/played.ts"
same_as_recording "the played ffmpeg stream" "$work/ffmpeg.ts" "$work/played-ffmpeg.ts"
absent "$work/noise-out.ts"

finish
