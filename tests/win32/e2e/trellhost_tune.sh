#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# tuning, by the plug-in's own rule, and the signal.
# Cases are lines of tables (see table in ../cli_check.sh).
# Usage: trellhost_tune.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }

# Skies of the test's own: a demodulator slower than the plug-in's 300 ms, a broken table.
sed 's/^lock-delay-ms .*/lock-delay-ms 700/' "$demo/transponders.txt" >"$work/slow.txt"
printf 'tp 11778 V 27500 1 200 180 4000 101:0x100:0x101\n' >"$work/broken.txt"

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
dvbv5's -S counts from 0: -S 1 is port 2	0	^diseqc: port 2 \(E0 10 38 F7\)|: locked after	tune --freq 12188 --pol H --sr 27500 -S 1
-S with --port is refused	2	excludes	tune --freq 12188 --pol H --sr 27500 -S 1 --port 2
the channel file's polarization words	0	13 V \(vertical\)|: locked after	tune --freq 11778 --pol VERTICAL --sr 27500 --port 1
and in lower case	0	18 V \(horizontal\)|: locked after	tune --freq 12188 --pol horizontal --sr 27500 --port 2
a symbol rate in sym/s gets the unit's hint	2	'27500000' is not 1000 to 45000 ksym/s \(sym/s\? --sr is in ksym/s: 27500\)	tune --freq 11778 --pol V --sr 27500000
words not expected are named in the order given	2	not expected: one two$	tune --freq 11778 --pol V --sr 27500 extra one two
scan's --lnb says how it differs from tune's	0	entry's own LNB stands, unlike tune's --lnb	scan --help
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

finish
