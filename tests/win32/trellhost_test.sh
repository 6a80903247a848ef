#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite.
# Most cases are lines of the tables below (see table in cli_check.sh); what a table cannot say
# (streams compared byte for byte, a pipe, an interrupt, a killed run) follows them.
# Usage: trellhost_test.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/cli_check.sh"
tsgen="$3"
sky="$demo/transponders.txt"

# Skies of the test's own: a demodulator slower than the plug-in's 300 ms, a broken table.
sed 's/^lock-delay-ms .*/lock-delay-ms 700/' "$sky" >"$work/slow.txt"
sed 's/^lock-delay-ms .*/lock-delay-ms 5000/' "$sky" >"$work/slower.txt"
printf 'tp 11778 V 27500 1 200 180 4000 101:0x100:0x101\n' >"$work/broken.txt"
# A dvbv5 scan table: two transponders of the simulated sky (on port 1), one where nothing is,
# one the card cannot receive.
cat >"$work/table.conf" <<'CONF'
# two of the sky, nothing, and DVB-S2
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 11778000
	POLARIZATION = VERTICAL
	SYMBOL_RATE = 27500000
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 11000000
	POLARIZATION = HORIZONTAL
	SYMBOL_RATE = 27500000
[CHANNEL]
	DELIVERY_SYSTEM = DVBS2
	FREQUENCY = 11919000
	POLARIZATION = VERTICAL
	SYMBOL_RATE = 27500000
	MODULATION = PSK/8
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 10971000
	POLARIZATION = HORIZONTAL
	SYMBOL_RATE = 29700000
CONF
W() { winpath "$work/$1"; }
channels="$(W channels.conf)"

# ---- the command line: help in every form, and every fault named with its range ----
table <<'TABLE'
no command is a usage error	2	^Usage: trellhost \[OPTIONS\] SUBCOMMAND|^Exit codes:$|^  1 +no lock	
-h lists the commands	0	^  scan +tune every transponder|^  130 +ended by Ctrl\+C	-h
help COMMAND is the command's own help	0	^Usage: trellhost capture|--start-timeout S	help capture
COMMAND --help	0	^Usage: trellhost signal|--count N	signal --help
unknown command	2	scanx	scanx
missing polarization	2	missing --pol H.V	tune --freq 11778 --sr 27500
polarization named	2	--pol 'L' is not H or V	tune --freq 11778 --pol L --sr 27500
frequency with its range	2	--freq '11778.1234' is not a frequency in MHz	tune --freq 11778.1234 --pol V --sr 27500
symbol rate with its range	2	--sr: '999' is not 1000 to 45000 ksym/s	tune --freq 11778 --pol V --sr 999
port with its range	2	--port: '5' is not 1 to 4	tune --freq 11778 --pol V --sr 27500 --port 5
an LOF without a preset is refused	2	--lnb '1': the card has no preset for that LOF; use universal	tune --freq 11778 --pol V --sr 27500 --lnb 1
and so is 10750	2	--lnb '10750': the card has no preset	tune --freq 11778 --pol V --sr 27500 --lnb 10750
unknown option	2	--polarity	tune --polarity V
lock timeout with its range	2	--timeout: '601' is not 0 to 600 s	tune --freq 11778 --pol V --sr 27500 -t 601
seconds with their range	2	--seconds: '86401' is not 0 to 86400 s	capture --freq 11778 --pol V --sr 27500 -o x.ts --seconds 86401
--count without --watch is refused, not ignored	2	--count requires --watch	signal --freq 11778 --pol V --sr 27500 --count 3
--interval without --watch too	2	--interval requires --watch	signal --freq 11778 --pol V --sr 27500 --interval 20
signal without a transponder says what to give	2	signal needs a transponder to tune|e.g. trellhost signal --freq	signal
capture needs a file	2	--out is required	capture --freq 11778 --pol V --sr 27500
seconds or packets, not both	2	excludes	capture --freq 11778 --pol V --sr 27500 -o x.ts --seconds 1 --packets 10
a channel name or a transponder, not both	2	not both	tune "Trell One" --freq 11778 --pol V --sr 27500
no channel file	2	cannot read the channel file .*none.conf	tune "Trell One" -c none.conf
keys count with its range	2	--count: '0' is not 1 to 1000000	keys --count 0
TABLE

# ---- the card says what it is ----
table <<'TABLE'
info, labelled, with the EEPROM's identity	0	^device: +Kavelo Trell DM1105 DVB-S1$|^info codes 1-4: +0x01000100 0x01010000 0 1$|^capability bytes: +\[0\]=1 \[1\]=12 \[2\]=30 \[3\]=40 \[4\]=50 \[5\]=70 \[6\]=0 \[7\]=60$|^capability values: +\[0\]=0 \[1\]=1 \[2\]=1 \[3\]=65535$|^eeprom tag: +KTDM1105$|^eeprom serial: +SN 000042$|^eeprom MAC: +02:4b:54:00:00:2a$	info
info --json	0	^\{"capability_bytes":\[1,12,30,40,50,70,0,60\],.*"device":"Kavelo Trell DM1105 DVB-S1".*"eeprom":\{"mac":"02:4b:54:00:00:2a","serial":"SN 000042","tag":"KTDM1105"\}	info --json
TABLE

# ---- tuning: what the card does, by the plug-in's own rule ----
table <<'TABLE'
Ku high band, port 1	0	^diseqc: port 1 \(E0 10 38 F1\): sent$|^lnb: universal preset \(LOF 9750/10600 MHz, switch 11700\): high band, LOF 10600 MHz, 13 V \(vertical\), 22 kHz tone on$|^tune: 11778.000 MHz V 27500 ksym/s: locked after [0-9]+ ms \(the plug-in's answer|^signal: locked, quality 180, strength 78%$	tune --freq 11778 --pol V --sr 27500 --port 1
Ku low band	0	low band, LOF 9750 MHz, 18 V \(horizontal\), 22 kHz tone off$|quality 150, strength 66%	tune --freq 10971 --pol H --sr 29700 --port 1
--lnb 10600: the universal preset, the band by the frequency, in the DiSEqC message too	0	^diseqc: port 1 \(E0 10 38 F1\)|^lnb: universal preset .*: high band, LOF 10600 MHz|: locked after	tune --freq 11778 --pol V --sr 27500 --lnb 10600 --port 1
without --port no message, the plug-in's port 1	0	^diseqc: none sent; the card keeps port 1$|: locked after	tune --freq 11778 --pol V --sr 27500
port 2 of the switch	0	^diseqc: port 2 \(E0 10 38 F7\)|quality 170, strength 74%	tune --freq 12188 --pol H --sr 27500 --port 2
C-band preset: one band, the tone on as the block asks	0	^lnb: c-band preset \(LOF 5150 MHz, no band switch\): LOF 5150 MHz, 18 V \(horizontal\), 22 kHz tone on \(sent as high band\)$|quality 120, strength 54%	tune --freq 3840 --pol H --sr 3000 --port 3 --lnb c-band
the 11250 preset tunes through 14350	1	^lnb: 11250 preset \(LOF 11250/14350 MHz, no band switch\): LOF 14350 MHz|no lock within	tune --freq 12500 --pol V --sr 27500 --lnb 11250 -t 0
sub-MHz frequency within the search	0	: locked after	tune --freq 11779.5 --pol V --sr 27500 --port 1
nothing at that frequency	1	: no lock within [0-9]+ ms$|^signal: no lock$	tune --freq 11000 --pol H --sr 27500 --port 1 -t 0.5
transponder of another port	1	: no lock within	tune --freq 12188 --pol H --sr 27500 --port 1 -t 0
wrong polarization	1	: no lock within	tune --freq 11778 --pol H --sr 27500 --port 1 -t 0
C-band frequency through the universal preset is refused	2	outside what the universal LNB receives \(10700 to 12750 MHz\); --lnb c-band	tune --freq 3840 --pol H --sr 3000 --port 3 -t 0
DVB-S2 transponder never locks	1	: no lock within	tune --freq 11919 --pol V --sr 27500 --port 1 -t 0.5
tune --json	0	^\{"diseqc":\{"message":"E0 10 38 F7","sent":true\},"frequency_khz":12188000,"lnb":\{"band":"high","lof_high_mhz":10600,"lof_low_mhz":9750,"lof_used_mhz":10600,"preset":"universal","supply_volts":18,"switch_mhz":11700,"tone_22khz":true\},"lock_ms":[0-9]+,"lock_timeout_ms":2000,"locked":true,"polarization":"H","port":2,"signal":\{"locked":true,"quality":170,"strength_percent":74\},"symbol_rate":27500000\}$	tune --freq 12188 --pol H --sr 27500 --port 2 --json
a slow lock is awaited	0	^tune: .*: locked after [7-9][0-9]{2} ms$|quality 180	TRELL_SIM_SATELLITE="$(W slow.txt)" tune --freq 11778 --pol V --sr 27500 --port 1
with -t 0 only the plug-in's answer counts	1	: no lock within	TRELL_SIM_SATELLITE="$(W slow.txt)" tune --freq 11778 --pol V --sr 27500 --port 1 -t 0
unreadable table: no signal, and why	1	simcard: .*broken.txt line 1: program .*NUMBER:PMTPID|: no lock	TRELL_SIM_SATELLITE="$(W broken.txt)" tune --freq 11778 --pol V --sr 27500 --port 1 -t 0
TABLE

# ---- signal ----
table <<'TABLE'
signal once	0	^signal: locked, quality 180, strength 78%$	signal --freq 11778 --pol V --sr 27500 --port 1
signal --watch, three readings	0	^locked +quality 180 +strength  78% \[#{23}\.{7}\]$	signal --freq 11778 --pol V --sr 27500 --port 1 --watch --count 3 --interval 20
signal --watch --json: one object per reading, time-stamped	0	^\{"elapsed_ms":[0-9]+,"locked":true,"quality":180,"strength_percent":78,"time":"20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z"\}$	signal --freq 11778 --pol V --sr 27500 --port 1 --watch --count 2 --interval 20 --json
TABLE
readings=$(cd "$demo" && "$run" "$prefix" ./$tool signal --freq 11778 --pol V --sr 27500 --port 1 --watch \
  --count 010 --interval 10 --json 2>&1 | grep -c '"elapsed_ms"')
[ "$readings" -eq 10 ] || { failures=$((failures + 1)); echo "FAIL --count 010 gave $readings readings, not ten"; }

# ---- remote keys: the shipped script, pressed by the simulated card ----
keys_script="$(cd "$(dirname "$0")/../../sim/data" && pwd)/remote_keys.txt"
table <<'TABLE'
keys from a script arrive as host commands	0	^key: host command 1$|^keys: 5 received$	TRELL_SIM_KEYS="$(winpath "$keys_script")" keys --count 5 --seconds 20
keys stops after its time	0	^keys: 0 received$	keys --seconds 1
TABLE
commands=$(cd "$demo" && TRELL_SIM_KEYS="$(winpath "$keys_script")" "$run" "$prefix" ./$tool keys \
  --count 5 --seconds 20 2>&1 | tr -d '\r' | sed -n 's/^key: host command //p' | tr '\n' ' ')
[ "$commands" = "1 2 3 15 25 " ] || { failures=$((failures + 1)); echo "FAIL keys arrived as '$commands'"; }

# ---- scan, and the channel file it writes taken back by tune and capture ----
table <<'TABLE'
scan of the simulated sky into a channel file	0	^\[1/7\] 11778.000 MHz V 27500 ksym/s port 1: locked, quality 180, strength 78%$|^  service 101: "Trell One" \(Trell Media\), PMT 0x0100$|^  service 302: "Kavelo Film"|^\[6/7\] 3840.000 MHz H 3000 ksym/s port 3: locked|^\[7/7\] 11919.000 MHz V 27500 ksym/s: not receivable by this card \(DVB-S, QPSK only\): delivery system DVBS2$|^scan: 6 of 7 transponders locked, 8 services written to	scan scan_list.conf -o "$channels"
scan of a dvbv5 table on port 1	0	^\[1/4\] 11778.000 MHz V 27500 ksym/s port 1: locked|^\[2/4\] 11000.000 MHz H 27500 ksym/s port 1: no lock$|^\[3/4\] .*not receivable by this card \(DVB-S, QPSK only\): delivery system DVBS2$|^\[4/4\] 10971.000 .*: locked|^  service 201: "Trell News"|^scan: 2 of 4 transponders locked, 3 services	scan "$(W table.conf)" --port 1 -t 0.5 -o "$(W table-channels.conf)"
scan --json: one object per transponder, then the total	0	^\{"frequency_khz":11000000,"index":2,"lnb":"universal","lock_ms":[0-9]+,"locked":false,|^\{"frequency_khz":11919000,"index":3,"polarization":"V","reason":"delivery system DVBS2","receivable":false,"symbol_rate":27500000\}$|"services":\[\{"name":"Trell News","pmt_pid":512,"provider":"Trell Media","service_id":201,"service_type":1\}\]|^\{"channel_file":".*","locked":2,"services":3,"transponders":4,"written":true\}$	scan "$(W table.conf)" --port 1 -t 0.5 --json -o "$(W table-channels2.conf)"
scan whose channel file cannot be written tunes nothing	5	cannot write .*nodir.*: nothing scanned|!^\[1/	scan scan_list.conf -o "$(W nodir/x.conf)"
tune by name from the scan's channel file	0	^channel: Kavelo Film \(service 302\)$|^diseqc: port 2 \(E0 10 38 F7\): sent$|: locked after	tune "Kavelo Film" -c "$channels"
a name bar case	0	^channel: Trell One	tune "TRELL ONE" -c "$channels"
an unknown name lists the file's	2	no channel 'Trell Nine' \(there are: Trell One, Trell Two	tune "Trell Nine" -c "$channels"
signal by name	0	^signal: locked, quality 170	signal "Kavelo Sport" -c "$channels" -q
TABLE
printf '[A]\nFREQUENCY 1\n' >"$work/table.conf.bad"
table <<'TABLE'
scan of a list that is not one	2	table.conf.bad line 2: not KEY = VALUE	scan "$(W table.conf.bad)"
TABLE
absent "$work/nodir/x.conf"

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
capture summary as JSON	0	^\{"bytes":188000,"continuity_errors":0,"first_packet_ms":[0-9.]+,"out":".*json.ts","packets":1000,"pids":\[\{"continuity_errors":0,"kbps":[0-9.]+,"kind":"PAT","packets":[0-9]+,"pid":0,"program":null\}|"programs":\[\{"name":"Trell One","number":101,"pcr_pid":257,"pmt_pid":256,"provider":"Trell Media","streams":\[\{"kind":"video","pid":257,"type":2\},\{"kind":"audio","pid":258,"type":3\}\]\}|"stopped":"packets"	capture --freq 11778 --pol V --sr 27500 --port 1 -o "$(W json.ts)" --packets 1000 --json -q
capture of the C-band transponder for a second	0	^capture: [0-9]+ packets, .* in 1\.[0-9]+ s \(seconds\)|^program 501: "Far East TV"	capture --freq 3840 --pol H --sr 3000 --port 3 --lnb c-band -o "$(W c.ts)" --seconds 1
TABLE
absent "$work/nolock.ts"
absent "$work/nodir/x.ts"
absent "$work/two.ts.part"

# The transponder's own packets, null packets left out, as the generator makes them from lock.
reference() {  # FREQ PACKETS OUT
  "$run" "$prefix" "$tsgen" "$(winpath "$sky")" "$1" "$2" "$(winpath "$3")" --no-null
}
same_packets() {  # NAME CAPTURE FREQ PACKETS
  reference "$3" "$4" "$work/reference.ts"
  if ! cmp -s "$2" "$work/reference.ts"; then
    failures=$((failures + 1))
    echo "FAIL $1: the capture is not the transponder's packets in order ($(cmp "$2" "$work/reference.ts" 2>&1))"
  else
    echo "ok   $1: the transponder's packets in order"
  fi
}
probe_has() {  # NAME FILE WANT...
  local name="$1" file="$2" got
  shift 2
  got="$(ffprobe -v error -show_entries program=program_id:program_tags=service_name:stream=id,codec_name -of compact "$file" 2>&1)"
  for want in "$@"; do
    grep -q -- "$want" <<<"$got" || { failures=$((failures + 1)); echo "FAIL $name: ffprobe lacks $want in: $got"; }
  done
}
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

# ---- the stream on standard output ----
(cd "$demo" && "$run" "$prefix" ./$tool capture --freq 12188 --pol H --sr 27500 --port 2 -o - --packets 3000 \
  >"$work/stdout.ts" 2>"$work/stdout.err")
if cmp -s "$work/stdout.ts" "$work/two.ts"; then
  echo "ok   capture -o - is byte for byte the file capture"
else
  failures=$((failures + 1))
  echo "FAIL capture -o -: not the file capture's bytes ($(cmp "$work/stdout.ts" "$work/two.ts" 2>&1)); stderr:"
  sed 's/^/  | /' "$work/stdout.err"
fi
grep -q '^capture: 3000 packets' "$work/stdout.err" ||
  { failures=$((failures + 1)); echo "FAIL capture -o -: the summary is not on standard error"; }
# Until interrupted: the reader closing the pipe ends the capture, normally.
probe="$(cd "$demo" && "$run" "$prefix" ./$tool capture "Trell One" -c "$channels" -o - -q 2>"$work/pipe.err" |
  ffprobe -v error -show_entries program=program_id:program_tags=service_name -of compact - 2>&1; echo "rc=${PIPESTATUS[0]}")"
if grep -q 'program_id=101|tag:service_name=Trell One' <<<"$probe" && grep -q 'rc=0' <<<"$probe" &&
  grep -q '(reader closed)' "$work/pipe.err"; then
  echo "ok   capture -o - piped into ffprobe, ended by the reader"
else
  failures=$((failures + 1))
  echo "FAIL capture -o - into ffprobe: $probe"
  sed 's/^/  | /' "$work/pipe.err"
fi

# ---- interrupted and killed runs ----
# The running tool's own process, for a signal: Wine runs it under its Windows name. Only the
# Windows process itself (its command line begins with the tool, unlike the runner script
# around it), and only one of this run's prefix (other trees run the same test at once).
tool_pid() {
  local p
  for p in $(pgrep -f "^[^ ]*$tool .*$1"); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && { echo "$p"; return; }
  done
}
interrupt_after() {  # SECONDS MARK: SIGINT, which Wine hands the tool as Ctrl+C
  sleep "$1"
  kill -INT "$(tool_pid "$2")" 2>/dev/null
}
(interrupt_after 1.5 ctrlc-lock &)
TRELL_SIM_SATELLITE="$(W slower.txt)" \
  check "Ctrl+C before the lock: 130, not a lock" 130 'interrupted before the lock|!locked after' \
  -- capture --freq 11778 --pol V --sr 27500 --port 1 -t 10 -o "$(W ctrlc-lock.ts)"
absent "$work/ctrlc-lock.ts"
(interrupt_after 2 ctrlc-run &)
check "Ctrl+C during a capture: 130, what came is kept" 130 '^capture: [0-9]+ packets, .* \(interrupted\)|^written: ' \
  -- capture --freq 12188 --pol H --sr 27500 --port 2 --seconds 0 -o "$(W ctrlc-run.ts)"
[ -s "$work/ctrlc-run.ts" ] && [ $(( $(stat -c %s "$work/ctrlc-run.ts") % 188 )) -eq 0 ] ||
  { failures=$((failures + 1)); echo "FAIL the interrupted capture is not a whole number of packets"; }
(interrupt_after 1.5 "interval 77" &)
check "Ctrl+C ends a watch with 130" 130 '^locked +quality 180' \
  -- signal --freq 11778 --pol V --sr 27500 --port 1 --watch --interval 77
# Killed hard, the tool leaves its .part: whole packets, as each write is of whole packets.
(cd "$demo" && TRELL_SIM_STREAM_PACE=fast "$run" "$prefix" ./$tool capture --freq 11778 --pol V --sr 27500 --port 1 \
  --seconds 60 -o "$(W killed.ts)" -q >/dev/null 2>&1 &)
for _ in 1 2 3 4 5 6 7 8 9 10; do
  sleep 0.5
  [ -s "$work/killed.ts.part" ] && [ "$(stat -c %s "$work/killed.ts.part")" -gt 5000000 ] && break
done
kill -KILL "$(tool_pid killed)" 2>/dev/null
sleep 0.5
size=$(stat -c %s "$work/killed.ts.part" 2>/dev/null || echo 0)
if [ "$size" -gt 0 ] && [ $((size % 188)) -eq 0 ]; then
  echo "ok   a capture killed hard leaves whole packets ($size bytes)"
else
  failures=$((failures + 1))
  echo "FAIL a capture killed hard left $size bytes, not whole packets"
fi

finish
