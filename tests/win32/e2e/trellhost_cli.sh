#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# the command line and the card's identity.
# Cases are lines of tables (see table in ../cli_check.sh).
# Usage: trellhost_cli.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }

# ---- the command line: help in every form, and every fault named with its range ----
table <<'TABLE'
no command is a usage error	2	^Usage: trellhost \[OPTIONS\] SUBCOMMAND|^Exit codes:$|^  1 +no lock	
-h lists the commands	0	^  scan +tune every transponder|^  130 +ended by Ctrl\+C	-h
help COMMAND is the command's own help	0	^Usage: trellhost capture|--start-timeout S	help capture
COMMAND --help	0	^Usage: trellhost signal|--count N	signal --help
unknown command	2	scanx	scanx
missing polarization	2	missing --pol H.V	tune --freq 11778 --sr 27500
polarization named	2	--pol: 'X' is not H or V	tune --freq 11778 --pol X --sr 27500
circular polarization named, with the supply to give	2	--pol: 'L' is circular: give the LNB supply it takes	tune --freq 11778 --pol L --sr 27500
frequency with its range	2	--freq: '11778.1234' is not a frequency in MHz	tune --freq 11778.1234 --pol V --sr 27500
symbol rate with its range	2	--sr: '999' is not 1000 to 45000 ksym/s	tune --freq 11778 --pol V --sr 999
port with its range	2	--port: '5' is not 1 to 4	tune --freq 11778 --pol V --sr 27500 --port 5
an LOF without a preset is refused	2	--lnb: '1' is a LOF the card has no preset for: use universal	tune --freq 11778 --pol V --sr 27500 --lnb 1
and so is 10750	2	--lnb: '10750' is a LOF the card has no preset for	tune --freq 11778 --pol V --sr 27500 --lnb 10750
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

finish
