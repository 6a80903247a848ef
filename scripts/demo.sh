#!/usr/bin/env bash
# make demo: the tools at work in build/win32/demo/ against the simulated card and satellite,
# in a Wine prefix of the demo's own (build/win32/demo-wineprefix).
#
# Each command is printed as it runs, quoted as bash reads it back: pasted into bash in the demo
# folder, after the set-up the demo prints first, it does the same. The demo itself runs each
# Windows program through scripts/wine-run.sh, plain wine held to Windows' heap checks.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/win32"
demo="$build/demo"
export WINEPREFIX="$build/demo-wineprefix"
# The demo folder's own copies of the filters are the ones registered.
shopt -s nullglob
"$root/scripts/wine-prefix.sh" up "$WINEPREFIX" "$build/wine-overrides.reg" "$demo"/*.ax || exit 1
trap '"$root/scripts/wine-prefix.sh" down "$WINEPREFIX"' EXIT
. "$root/scripts/transcript.sh"

# wine_in_demo [NAME=VALUE...] PROGRAM ARGS...: one Windows program in the demo folder.
wine_in_demo() {
  local vars=()
  while [[ $1 == [A-Z]*=* ]]; do vars+=("$1"); shift; done
  (cd "$demo" && env "${vars[@]}" "$root/scripts/wine-run.sh" "$WINEPREFIX" "$@")
}
# step TITLE [NAME=VALUE...] PROGRAM ARGS...: the command as typed, then its run.
step() {
  title "$1"
  shift
  local vars=()
  while [[ $1 == [A-Z]*=* ]]; do vars+=("$1"); shift; done
  printf '$ %s\n' "$(shell_words "${vars[@]}" wine "$@")"
  wine_in_demo "${vars[@]}" "$@"
  local rc=$?
  [ "$rc" -eq 0 ] || printf '(exit code %d)\n' "$rc"
  return 0
}

title "to run these commands by hand, from the top folder of the source"
printf '$ %s\n' 'cd build/win32/demo' \
  'export WINEPREFIX="$PWD/../demo-wineprefix" WINEARCH=win32 WINEDEBUG=-all'
step "the plug-in, the card and its EEPROM" trellhost.exe info
step "scan the simulated satellite into a channel file, and draw its band" \
  trellhost.exe scan scan_list.conf -o channels.conf --svg scan.svg
printf '\n$ head -12 channels.conf\n'
head -12 "$demo/channels.conf"
step "tune a service by its name" trellhost.exe tune "Kavelo Film" -c channels.conf
step "its signal, live" trellhost.exe signal "Kavelo Film" -c channels.conf --watch --count 4 --interval 250 -q
step "a transponder on another port does not lock there" \
  trellhost.exe tune --freq 11778 --pol V --sr 27500 --port 2 -t 0.5

title "a service's stream through standard output into ffprobe"
capture=(trellhost.exe capture "Trell One" -c channels.conf -o - -q)
probe=(ffprobe -v error -of compact -show_entries
  program=program_id:program_tags=service_name,service_provider:program_stream=id,codec_name,width,height,sample_rate -)
printf '$ %s 2>pipe.log | %s\n' "$(shell_words wine "${capture[@]}")" "$(shell_words "${probe[@]}")"
wine_in_demo "${capture[@]}" 2>"$demo/pipe.log" | (cd "$demo" && "${probe[@]}")
printf '$ cat pipe.log\n'
cat "$demo/pipe.log"

step "three seconds of a whole transponder to capture.ts" \
  trellhost.exe capture --freq 12188 --pol H --sr 27500 --port 2 -o capture.ts --seconds 3 -q
step "the capture's checks, and each PID's bit rate drawn" trellhost.exe analyse capture.ts --svg capture.svg -q

# A transponder that plays a recording: a stream another tool wrote, in a sky of its own made
# from the demo's (the demo folder's sky stays as the other steps know it).
title "a recording another tool made, played as a transponder of the sky"
make_recording=(ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=frequency=440
  -t 2 -c:v mpeg2video -c:a mp2 -muxrate 2000k -mpegts_flags +nit -mpegts_service_id 801 -mpegts_transport_stream_id 80
  -metadata "service_name=Trell Replay" -metadata "service_provider=Trell Archive" -f mpegts recording.ts)
printf '$ %s\n' "$(shell_words "${make_recording[@]}")"
(cd "$demo" && "${make_recording[@]}")
line='tp-file 11470 H 27500 1 180 160 recording.ts'
printf '$ %s\n' "{ cat transponders.txt; echo $(shell_words "$line"); } >recorded-sky.txt"
{ cat "$demo/transponders.txt"; echo "$line"; } >"$demo/recorded-sky.txt"
list=$'[Trell Replay 11470 H]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11470000\n\tPOLARIZATION = HORIZONTAL\n'
list+=$'\tSYMBOL_RATE = 27500000\n\tLNB = UNIVERSAL\n\tSAT_NUMBER = 0\n'
printf '$ %s >recorded-list.conf\n' "$(shell_words printf %s "$list")"
printf %s "$list" >"$demo/recorded-list.conf"
step "scan it: its services by its own tables" TRELL_SIM_SATELLITE=recorded-sky.txt \
  trellhost.exe scan recorded-list.conf -o recorded-channels.conf
step "and capture it back" TRELL_SIM_SATELLITE=recorded-sky.txt \
  trellhost.exe capture "Trell Replay" -c recorded-channels.conf -o replay.ts --packets 500 -q

step "one result as JSON" trellhost.exe tune "Trell News" -c channels.conf --json
# A path relative to the demo folder, as Wine reads Unix paths.
step "remote-control keys pressed from sim/data/remote_keys.txt" \
  TRELL_SIM_KEYS=../../../sim/data/remote_keys.txt trellhost.exe keys --count 5 --seconds 10
step "the card's I2C bus" trelli2c.exe detect
step "the EEPROM at 0x50, bit-banged" trelli2c.exe --gpio dump 0x50
step "one byte written by the hardware transfer" trelli2c.exe set 0x50 0x30 0x5a
step "and read back, bit-banged, by the next program" trelli2c.exe --gpio get 0x50 0x30
