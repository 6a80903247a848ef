#!/usr/bin/env bash
# trellhost analyse end to end under Wine: a generated stream passes; the same stream with faults
# planted names each fault with its count and PIDs, in text and in JSON, from a file and a pipe.
# Usage: trellhost_analyse.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
tsgen="$3"
W() { winpath "$work/$1"; }

# Three seconds of 11778 V (program 101: PMT 0x100, video 0x101, audio 0x102, at 4 Mbit/s).
"$run" "$prefix" "$tsgen" "$(winpath "$demo/transponders.txt")" 11778 8000 "$(W clean.ts)" >/dev/null
# One audio packet lost, one video packet marked in error, one null packet's sync byte wrong.
python3 - "$work/clean.ts" "$work/faults.ts" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
def pid(n): return ((data[n * 188 + 1] & 0x1F) << 8) | data[n * 188 + 2]
def find(start, want):
    n = start
    while not want(n): n += 1
    return n
lost = find(3000, lambda n: pid(n) == 0x102)
data[lost * 188:(lost + 1) * 188] = bytes([0x47, 0x1F, 0xFF, 0x10]) + b'\xff' * 184
marked = find(4500, lambda n: pid(n) == 0x101 and not data[n * 188 + 1] & 0x40 and not data[n * 188 + 3] & 0x20)
data[marked * 188 + 1] |= 0x80
data[find(6000, lambda n: pid(n) == 0x1FFF) * 188] = 0x46
open(sys.argv[2], 'wb').write(data)
PY

table <<'TABLE'
a generated stream passes every check	0	^analyse: .*clean.ts: 8000 packets, 3\.0[0-9]+ s at [34][09][0-9]{2}\.[0-9] kbit/s$|^  0x0102  audio |^program 101: "Trell One", PMT 0x0100, PCR 0x0101, PIDs 0x0101 0x0102$|^1 PAT_error +0$|^2 PCR_accuracy_error +0$|^passes: no first-priority error$	analyse "$(W clean.ts)"
each fault named with its count and PIDs	10	^1 Sync_byte_error +1  first [0-9.]+ s, last [0-9.]+ s$|^1 Continuity_count_error +1  first 1\.[0-9]+ s, last 1\.[0-9]+ s, PIDs 0x0102$|^2 Transport_error +1  first 1\.[0-9]+ s, last 1\.[0-9]+ s, PIDs 0x0101$|^  0x0102  audio +[0-9]+ +[0-9.]+ +1  no$|^1 PID_error +0$|^fails: first-priority errors$	analyse "$(W faults.ts)"
-q keeps the faults alone	10	^1 Continuity_count_error +1 |!^1 PAT_error|!^  0x0102 	analyse "$(W faults.ts)" -q
and in JSON	10	"count":1,"first_s":[0-9.]+,"judged":true,"last_s":[0-9.]+,"name":"Continuity_count_error","pids":\[258\],"priority":1|"count":1,"first_s":[0-9.]+,"judged":true,"last_s":[0-9.]+,"name":"Transport_error","pids":\[257\],"priority":2|"count":1,"first_s":[0-9.]+,"judged":true,"last_s":[0-9.]+,"name":"Sync_byte_error","pids":\[\],"priority":1|"count":0,"judged":true,"name":"PAT_error"|"passes":false|"name":"Trell One","number":101	analyse "$(W faults.ts)" --json
a file that cannot be read	2	^trellhost: cannot read .*none.ts: 	analyse "$(W none.ts)"
TABLE

# From a pipe: the same findings as from the file.
piped="$(cd "$demo" && "$run" "$prefix" ./$tool analyse - --json <"$work/faults.ts" 2>&1; echo "rc=$?")"
if grep -q '"name":"Continuity_count_error","pids":\[258\]' <<<"$piped" && grep -q '"input":"-"' <<<"$piped" &&
  grep -q '^rc=10$' <<<"$piped"; then
  echo "ok   a stream from a pipe"
else
  failures=$((failures + 1))
  echo "FAIL a stream from a pipe:"
  sed 's/^/  | /' <<<"$piped"
fi

finish
