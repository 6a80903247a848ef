#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# captures to a file, whole transponders and the programs or PIDs kept of them, compared with
# the transponder's own packets and read back by ffprobe.
# Usage: trellhost_capture.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/stream_check.sh"
W() { winpath "$work/$1"; }
channels="$(winpath "$(cd "$(dirname "$0")" && pwd)/channels.conf")"
# A demodulator slower than the plug-in's 300 ms.
sed 's/^lock-delay-ms .*/lock-delay-ms 700/' "$sky" >"$work/slow.txt"

# ---- capture ----
table <<'TABLE'
capture without lock writes nothing	1	no lock: nothing captured	capture --freq 11000 --pol H --sr 27500 --port 1 -o "$(W nolock.ts)" --seconds 1 -t 0
capture to a folder that cannot be written: its own exit code, the card untouched	5	^trellhost: cannot write .*nodir.*x.ts.part: .*: nothing tuned$|!^tune:	capture --freq 11778 --pol V --sr 27500 -o "$(W nodir/x.ts)"
capture of a two-program transponder	0	^capture: 3000 packets, 0.56 MB in .* \(packets\); first packet [0-9]+ ms after the tune began$|^continuity errors: 0, sync errors: 0, calls with a length other than 188: 0$|^  0x0000  PAT  |^  0x0011  SDT  |^  0x0311  video +[0-9]+ +[0-9.]+ +0  302$|^program 302: "Kavelo Film", PMT 0x0310, video 0x0311, audio 0x0312$|^written: 	capture --freq 12188 --pol H --sr 27500 --port 2 -o "$(W two.ts)" --packets 3000
capture whose lock comes after the tune	0	: locked after [7-9][0-9]{2} ms|^capture: 	TRELL_SIM_SATELLITE="$(W slow.txt)" capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W late.ts)" --seconds 1
capture of one program by name keeps it and the tables	0	^  0x0311  video|^  0x0000  PAT|!^  0x0301 	capture "Kavelo Film" -c "$channels" -o "$(W film.ts)" --packets 2000
-P keeps every PID of a channel's transponder	0	^  0x0301  video|^  0x0311  video	capture "Kavelo Film" -c "$channels" -P -o "$(W all.ts)" --packets 2000
--pid keeps that PID alone	0	^  0x0301  video|!^  0x0000 |!^  0x0311 	capture --freq 12188 --pol H --sr 27500 --port 2 --pid 0x301 -o "$(W pid.ts)" --packets 500
a program the transponder lacks fails, nothing written	6	program 999 is not in this transponder's PAT|nothing asked for is in this transponder	capture --freq 12188 --pol H --sr 27500 --port 2 --program 999 -o "$(W none.ts)" --seconds 1
capture summary as JSON	0	^\{"bytes":188000,"continuity_errors":0,"events":\[\],"first_packet_ms":[0-9.]+,"gap":false,"kept_as":".*json.ts","out":".*json.ts","packets":1000,"pids":\[\{"continuity_errors":0,"kbps":[0-9.]+,"kind":"PAT","packets":[0-9]+,"pid":0,"program":null\}|"programs":\[\{"name":"Trell One","number":101,"pcr_pid":257,"pmt_pid":256,"provider":"Trell Media","streams":\[\{"kind":"video","pid":257,"type":2\},\{"kind":"audio","pid":258,"type":3\}\]\}|"stopped":"packets","sync_errors":0,"written_bytes":188000,	capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W json.ts)" --packets 1000 --json -q
a capture whose standard error is no terminal says a plain status line every few seconds	0	^capture: [0-9]+ packets, [0-9.]+ MB, [0-9.]+ Mbit/s, 0 continuity errors after [5-9] s$|^written: 	capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W status.ts)" --seconds 6
and none with -q	0	!after [0-9]+ s$|^written: 	capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W quiet.ts)" --seconds 6 -q
capture of the C-band transponder for a second	0	^capture: [0-9]+ packets, .* in 1\.[0-9]+ s \(seconds\)|^program 501: "Far East TV"	capture --freq 3840 --pol H --sr 3000 --port 3 --lnb c-band -o "$(W c.ts)" --seconds 1
TABLE
absent "$work/nolock.ts"
absent "$work/nodir/x.ts"
absent "$work/two.ts.part"

same_packets "capture of a two-program transponder" "$work/two.ts" 12188 3000
probe_has "capture of a two-program transponder" "$work/two.ts" 'program_id=301' 'program_id=302' \
  'service_name=Kavelo Film' 'codec_name=mpeg2video|id=0x301' 'codec_name=mp2|id=0x312'
probe_has "capture of one program by name" "$work/film.ts" 'program_id=302|tag:service_name=Kavelo Film'
# Its PAT and SDT list that program alone, so a player sees no other without its tables.
if ffprobe -v error -show_entries program=program_id -of compact "$work/film.ts" 2>&1 | grep -q 'program_id=301'; then
  failures=$((failures + 1))
  echo "FAIL capture of one program by name: another program is still listed"
fi
TRELL_SIM_STREAM_PACE=fast \
  check "capture as fast as the graph goes" 0 '^capture: 40000 packets|^continuity errors: 0, sync errors: 0' \
  -- capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W fast.ts)" --packets 40000
same_packets "capture as fast as the graph goes" "$work/fast.ts" 11778 40000

finish
