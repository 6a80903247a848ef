#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# scans into a channel file, and the file taken back by name.
# Cases are lines of tables (see table in ../cli_check.sh).
# Usage: trellhost_scan.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }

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
channels="$(W channels.conf)"

# ---- scan, and the channel file it writes taken back by tune and signal ----
table <<'TABLE'
scan of the simulated sky into a channel file	0	^\[1/8\] 11778.000 MHz V 27500 ksym/s port 1: locked, quality 180, strength 78%$|^  service 101: "Trell One" \(Trell Media\), PMT 0x0100$|^  service 302: "Kavelo Film"|^\[6/8\] 3840.000 MHz H 3000 ksym/s port 3: locked|^\[7/8\] 11919.000 MHz V 27500 ksym/s: not receivable by this card \(DVB-S, QPSK only\): delivery system DVBS2$|^\[8/8\] 12380.000 MHz V 27500 ksym/s port 2: locked|^scan: 8 entries: 7 tuned, 7 locked \(7 with every table\), 1 not receivable by this card \(1 DVB-S2\); 16 services written to	scan scan_list.conf -o "$channels"
scan of a dvbv5 table on port 1	0	^\[1/4\] 11778.000 MHz V 27500 ksym/s port 1: locked|^\[2/4\] 11000.000 MHz H 27500 ksym/s port 1: no lock$|^\[3/4\] .*not receivable by this card \(DVB-S, QPSK only\): delivery system DVBS2$|^\[4/4\] 10971.000 .*: locked|^  service 201: "Trell News"|^scan: 4 entries: 3 tuned, 2 locked \(2 with every table\), 1 not receivable by this card \(1 DVB-S2\); 3 services written to	scan "$(W table.conf)" --port 1 -t 0.5 -o "$(W table-channels.conf)"
scan --json: one object per transponder, then the total	0	^\{"frequency_khz":11000000,"index":2,"lnb":"universal","lock_ms":[0-9]+,"locked":false,|^\{"frequency_khz":11919000,"index":3,"polarization":"V","reason":"delivery system DVBS2","receivable":false,"symbol_rate":27500000\}$|"services":\[\{"name":"Trell News","pmt_pid":512,"provider":"Trell Media","service_id":201,"service_type":1\}\]|^\{"channel_file":".*","complete":2,"fresh":3,"kept":0,"locked":2,"malformed":0,"not_receivable":\{"dvb_s2":1,"modulation":0,"other":0,"out_of_band":0,"symbol_rate":0\},"repeats":\{"list":0,"transport_stream":0\},"services":3,"transponders":4,"tuned":3,"written":true\}$	scan "$(W table.conf)" --port 1 -t 0.5 --json -o "$(W table-channels2.conf)"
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

finish
