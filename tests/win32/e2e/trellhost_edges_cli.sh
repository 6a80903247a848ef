#!/usr/bin/env bash
# trellhost.exe's command line and help under Wine: what a user meets before any card is
# opened (unknown commands, the version, the help's layout and exit codes, tuning options
# refused with their range and unit, outputs that cannot be the file asked for).
# Usage: trellhost_edges_cli.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }
mkdir -p "$work/adir"
# A good entry beside a broken one and one written in MHz by mistake.
cp "$(dirname "$0")/mixed_channels.conf" "$work/mixed.conf"

table <<'TABLE'
an unknown command is named as one	2	^trellhost: unknown command 'frobnicate' \(the commands: info, tune, signal, capture, scan, keys, analyse, help\)$|!subcommand is required	frobnicate
and so is one asked help for	2	^trellhost: unknown command 'frobnicate'|!^Usage	help frobnicate
-V gives the version	0	^trellhost [0-9]+\.[0-9]+	-V
--version too, and -h lists it	0	^  -V,--version +the release	-h
an option's words and its description share a line, its range beside it	0	^  --sr KSYM +symbol rate, ksym/s \(e\.g\. 27500; 1000 to 45000 ksym/s\)$|^  -q,--quiet +results and errors only$|!Excludes|!^ {20,}symbol rate	tune --help
a command's help lists the exit codes it returns	0	^Exit codes:$|^  0 +ok$|^  4 +locked, but no packet came|^  5 +the output file cannot be written|^  130 +ended by Ctrl\+C	capture --help
and only those	0	^  1 +no lock|!^  4 |!^  5 	tune --help
every missing tuning option is named at once	2	missing --pol H.V and --sr KSYM	tune --freq 11127
a frequency the LNB cannot receive names the range	2	--freq 1 MHz is outside what the universal LNB receives \(10700 to 12750 MHz\)	tune --freq 1 --pol H --sr 3000
a frequency in kHz for MHz is told so	2	--freq 11778000 MHz is outside .*: the value is in MHz, not kHz \(11778\?\)	tune --freq 11778000 --pol V --sr 27500
the c-band LNB has its own range	2	outside what the c-band LNB receives \(3400 to 4200 MHz\); --lnb universal receives 10700 to 12750 MHz	tune --freq 11778 --pol V --sr 27500 --lnb c-band
a channel file's FREQUENCY in MHz is told so	2	\[In MHz\] line 11: FREQUENCY 11127 kHz is outside what the universal LNB receives \(10700 to 12750 MHz\): the value is in kHz, not MHz \(11127000\?\)	tune "In MHz" -c "$(W mixed.conf)"
a broken entry is named, not the whole file refused	2	line 9: POLARIZATION 'SIDEWAYS' .* \(entry \[Broken\] left out\)|no channel 'Broken' \(there are: Good, In MHz\)	tune Broken -c "$(W mixed.conf)"
capture to a folder is refused before the card is opened	5	cannot write .*adir: it is a folder; give a file name: nothing tuned|!^tune:|!^diseqc:	capture --freq 11778 --pol V --sr 27500 -o "$(W adir)" --seconds 1
so is a scan	5	cannot write .*adir: it is a folder.*: nothing scanned|!^\[1/	scan scan_list.conf -o "$(W adir)"
TABLE
[ -d "$work/adir" ] && [ -z "$(ls -A "$work/adir")" ] && absent "$work/adir.part" ||
  { failures=$((failures + 1)); echo "FAIL the folder given as output was changed"; }

# The read-me shipped in the release lists the exit codes the tool's own table gives.
codes() { sed -n '/^Exit codes/,/^[^ ]/p' | grep -E '^  [0-9]+ ' | tr -d '\r'; }
readme="$(dirname "$0")/../../../packaging/README-Windows.txt.in"
if diff <(codes <"$readme") <(cd "$demo" && "$run" "$prefix" ./$tool -h 2>&1 | codes) >"$work/codes.diff"; then
  echo "ok   the release's read-me lists the exit codes of trellhost -h"
else
  failures=$((failures + 1))
  echo "FAIL the release's read-me and trellhost -h differ in the exit codes:"
  sed 's/^/  | /' "$work/codes.diff"
fi

# The stream to a terminal: refused, as gzip does; a pseudo-terminal stands for the console.
tty_out="$(cd "$demo" && script -qec "'$run' '$prefix' ./$tool capture --freq 11778 --pol V --sr 27500 -o - --packets 10" /dev/null </dev/null 2>&1 | tr -d '\r'; echo "rc=${PIPESTATUS[0]}")"
if grep -q 'the standard output is a terminal, and the stream is binary' <<<"$tty_out" && grep -q '^rc=5$' <<<"$tty_out" &&
  ! grep -q '^tune:' <<<"$tty_out"; then
  echo "ok   -o - to a terminal is refused before the card is opened"
else
  failures=$((failures + 1))
  echo "FAIL -o - to a terminal:"
  sed 's/^/  | /' <<<"$tty_out"
fi

# Kavelo_Trell.dll where trellhost cannot find it: the error says what 126 is and where it looked.
mkdir -p "$work/lonely"
cp "$demo/$tool" "$work/lonely/"
lonely="$(cd "$work/lonely" && "$run" "$prefix" ./$tool info 2>&1 | tr -d '\r'; echo "rc=${PIPESTATUS[0]}")"
if grep -q "cannot load Kavelo_Trell.dll: not found (error 126): it is looked for beside trellhost.exe (.*lonely)" <<<"$lonely" &&
  grep -q '^rc=3$' <<<"$lonely"; then
  echo "ok   a plug-in that is not found is said so, with where it was looked for"
else
  failures=$((failures + 1))
  echo "FAIL the plug-in not found:"
  sed 's/^/  | /' <<<"$lonely"
fi

finish
