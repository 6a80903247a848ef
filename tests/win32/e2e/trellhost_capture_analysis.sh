#!/usr/bin/env bash
# trellhost capture --analyse end to end under Wine against the simulated satellite: the
# analysis in the summary, its exit code after the capture's own, and its figures per PID and
# program beside ffprobe's reading of the same file; and analyse of a file that slips.
# Usage: trellhost_capture_analysis.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
tsgen="$3"
W() { winpath "$work/$1"; }
sky="$demo/transponders.txt"
sed 's/^lock-delay-ms .*/lock-delay-ms 100\nfade 800 1000/' "$sky" >"$work/fades.txt"
# 12380 V: eight programs (PMT 0x700, 0x710... video and audio after each), named in eight
# character tables.
eight='--freq 12380 --pol V --sr 27500 --port 2'

table <<'TABLE'
a whole transponder captured with --analyse passes	0	^analysis: [0-9]+ packets, [0-9.]+ s at [0-9.]+ kbit/s$|^passes: no first-priority error$|!^[12] [A-Za-z_]+ +[1-9]|^written: 	capture $eight -P --seconds 2 --analyse -o "$(W whole.ts)"
-v lists every check	0	^1 PAT_error +0$|^2 PCR_accuracy_error +0  not judged: the stream has no null packets|^passes: 	capture $eight -P --seconds 1 --analyse -v -o "$(W every.ts)"
one PID kept has no PAT: a first-priority error, exit 10	10	^1 PAT_error +1  first [0-9.]+ s, last [0-9.]+ s, PIDs 0x0000$|^fails: first-priority errors$|^written: 	capture $eight --pid 0x701 --seconds 1 --analyse -o "$(W pid.ts)"
and in JSON, the analysis under its key	10	"analysis":\{"bit_rate":[0-9]+,"checks":\[.*"count":1,"first_s":[0-9.]+,"judged":true,"last_s":[0-9.]+,"name":"PAT_error","pids":\[0\],"priority":1\}.*"input":".*pid-json.ts","packets":[0-9]+,"passes":false	capture $eight --pid 0x701 --seconds 1 --analyse --json -q -o "$(W pid-json.ts)"
without --analyse the summary has none	0	!^analysis:|!PAT_error|!"analysis"	capture $eight --pid 0x701 --seconds 1 --json -q -o "$(W plain.ts)"
the capture's gap comes first	8	^stream: at [0-9.]+ s, lock lost$|^1 PAT_error +1 |the recording has a gap	TRELL_SIM_SATELLITE="$(W fades.txt)" capture $eight --pid 0x701 --seconds 3 --analyse -o "$(W gap.ts)"
TABLE

# A generated stream (11778 V, with its null packets) with one byte lost in the middle: the
# sync is lost once, found again, and nothing else is wrong.
"$run" "$prefix" "$tsgen" "$(winpath "$sky")" 11778 8000 "$(W generated.ts)" >/dev/null
python3 - "$work/generated.ts" "$work/slipped.ts" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
del data[4000 * 188 + 50]
open(sys.argv[2], 'wb').write(data)
PY
check "analyse finds a slipped file's packets again" 10 \
  '^analyse: .*slipped.ts: 8000 packets|^1 TS_sync_loss +1  first 1\.[0-9]+ s, last 1\.[0-9]+ s$|!^1 [A-Za-z_]+_error +[1-9]|!^2 [A-Za-z_]+ +[1-9]|^fails: ' \
  -- analyse "$(W slipped.ts)"

# A recording with an audio packet lost every half second, played by the sky: the capture's
# analysis finds the stream's own faults, and says so with exit 10.
python3 - "$work/generated.ts" "$work/faulty.ts" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
def pid(n): return ((data[n * 188 + 1] & 0x1F) << 8) | data[n * 188 + 2]
for start in range(500, 8000, 1330):
    n = start
    while pid(n) != 0x102: n += 1
    data[n * 188:(n + 1) * 188] = bytes([0x47, 0x1F, 0xFF, 0x10]) + b'\xff' * 184
open(sys.argv[2], 'wb').write(data)
PY
printf 'lnb 1 universal\ntp-file 11000 H 27500 1 190 170 faulty.ts\n' >"$work/faulty-sky.txt"
TRELL_SIM_SATELLITE="$(W faulty-sky.txt)" check "a played stream's own faults found as it is captured" 10 \
  '^1 Continuity_count_error +[1-9][0-9]*  first [0-9.]+ s, last [0-9.]+ s, PIDs 0x0102$|^fails: first-priority errors$|^written: ' \
  -- capture --freq 11000 --pol H --sr 27500 --port 1 -P --seconds 2 --analyse -o "$(W faulty-capture.ts)"

# The analysis of the capture as it was written, beside `analyse` of the file it wrote and
# ffprobe's reading of that file: what both promise must agree.
(cd "$demo" && "$run" "$prefix" ./$tool capture $eight -P --seconds 2 --analyse --json -q -o "$(W probed.ts)" \
  >"$work/capture.json" 2>"$work/capture.err" </dev/null)
(cd "$demo" && "$run" "$prefix" ./$tool analyse "$(W probed.ts)" --json >"$work/analyse.json" 2>&1 </dev/null)
ffprobe -v error -show_programs -show_streams -of json "$work/probed.ts" >"$work/probe.json" 2>&1
if compared="$(python3 - "$work/capture.json" "$work/analyse.json" "$work/probe.json" <<'PY' 2>&1
import json, sys
capture = json.loads(open(sys.argv[1], encoding='utf-8').read().strip())
analysis = capture['analysis']
analysed = json.loads(open(sys.argv[2], encoding='utf-8').read().strip())
probe = json.load(open(sys.argv[3], encoding='utf-8'))
bad = []
# The same packets through the same analyser: the same figures, live or from the file.
def figures(report):
    return report['pids'], report['programs'], report['checks'], report['bit_rate']
if figures(analysis) != figures(analysed):
    bad.append(f'the capture analysed {figures(analysis)}, the file {figures(analysed)}')
ours = {p['number']: p for p in analysis['programs']}
kinds = {p['pid']: p['kind'] for p in analysis['pids']}
rates = {p['pid']: p['bit_rate'] for p in analysis['pids']}
types = {s['pid']: s['type'] for p in capture['programs'] for s in p['streams']}
theirs = {p['program_id']: p for p in probe['programs']}
if sorted(ours) != sorted(theirs) or len(ours) != 8:
    bad.append(f'programs: ours {sorted(ours)}, ffprobe {sorted(theirs)}')
# ffprobe's codec names for the stream types the PMTs give.
codecs = {1: {'mpeg1video', 'mpeg2video'}, 2: {'mpeg2video'}, 3: {'mp1', 'mp2', 'mp3'}, 4: {'mp1', 'mp2', 'mp3'}}
for number, t in theirs.items():
    o = ours.get(number)
    if o is None:
        continue
    for field in ('pmt_pid', 'pcr_pid'):
        if o[field] != t[field]:
            bad.append(f'program {number} {field}: ours {o[field]}, ffprobe {t[field]}')
    if o['name'] != t.get('tags', {}).get('service_name'):
        bad.append(f'program {number} name: ours {o["name"]!r}, ffprobe {t.get("tags", {}).get("service_name")!r}')
    pids = sorted(int(s['id'], 16) for s in t['streams'])
    if sorted(o['pids']) != pids:
        bad.append(f'program {number} PIDs: ours {o["pids"]}, ffprobe {pids}')
    for s in t['streams']:
        pid = int(s['id'], 16)
        if kinds.get(pid) != s['codec_type']:
            bad.append(f'PID {pid:#x}: ours {kinds.get(pid)!r}, ffprobe {s["codec_type"]!r}')
        if s.get('codec_name') not in codecs.get(types.get(pid), set()):
            bad.append(f'PID {pid:#x}: stream type {types.get(pid)}, ffprobe {s.get("codec_name")!r}')
        # The PID carries the codec's bits and its PES and packet headers: never less.
        if 'bit_rate' in s and rates.get(pid, 0) < int(s['bit_rate']):
            bad.append(f'PID {pid:#x}: ours {rates.get(pid)} bit/s, below the codec\'s {s["bit_rate"]}')
# The tables' PIDs are ours alone: ffprobe lists elementary streams.
probed = {int(s['id'], 16) for s in probe['streams']}
for pid, kind in kinds.items():
    if (kind in ('video', 'audio')) != (pid in probed):
        bad.append(f'PID {pid:#x} ({kind}): {"not " if pid not in probed else ""}a stream to ffprobe')
print('\n'.join(bad))
sys.exit(1 if bad else 0)
PY
)"; then
  echo "ok   the capture's analysis agrees with analyse of its file and with ffprobe"
else
  failures=$((failures + 1))
  echo "FAIL the capture's analysis against analyse and ffprobe:"
  sed 's/^/  | /' <<<"$compared"
  sed 's/^/  capture stderr | /' "$work/capture.err"
fi

finish
