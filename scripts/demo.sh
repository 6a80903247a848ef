#!/usr/bin/env bash
# make demo: the tools at work in build/win32/demo/ against the simulated card and satellite,
# in a Wine prefix of the demo's own (build/win32/demo-wineprefix).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/win32"
demo="$build/demo"
export WINEPREFIX="$build/demo-wineprefix"
# The demo folder's own copies of the filters are the ones registered.
shopt -s nullglob
"$root/scripts/wine-prefix.sh" up "$WINEPREFIX" "$build/wine-overrides.reg" "$demo"/*.ax || exit 1
trap '"$root/scripts/wine-prefix.sh" down "$WINEPREFIX"' EXIT

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
wine_in_demo() { (cd "$demo" && "$root/scripts/wine-run.sh" "$WINEPREFIX" "$@"); }
title() { printf '\n\033[1m== %s\033[0m\n' "$1"; }
step() {
  title "$1"
  printf '$ %s\n' "${*:2}"
  wine_in_demo "${@:2}"
  local rc=$?
  [ "$rc" -eq 0 ] || printf '(exit code %d)\n' "$rc"
  return 0
}

step "the plug-in, the card and its EEPROM" ./trellhost.exe info
step "scan the simulated satellite into a channel file" \
  ./trellhost.exe scan scan_list.conf -o channels.conf
printf '\n$ head -12 channels.conf\n'
head -12 "$demo/channels.conf"
step "tune a service by its name" ./trellhost.exe tune "Kavelo Film" -c channels.conf
step "its signal, live" ./trellhost.exe signal "Kavelo Film" -c channels.conf --watch --count 4 --interval 250 -q
step "a transponder on another port does not lock there" \
  ./trellhost.exe tune --freq 11778 --pol V --sr 27500 --port 2 -t 0.5
title "a service's stream through standard output into ffprobe"
printf '$ trellhost.exe capture "Trell One" -c channels.conf -o - -q | ffprobe -\n'
wine_in_demo ./trellhost.exe capture "Trell One" -c channels.conf -o - -q 2>"$demo/pipe.log" |
  ffprobe -v error -show_entries program=program_id:program_tags=service_name,service_provider:stream=id,codec_name,width,height,sample_rate \
    -of compact - | grep -v '^$'
sed 's/^/  (stderr) /' "$demo/pipe.log"
step "three seconds of a whole transponder to capture.ts" \
  ./trellhost.exe capture --freq 12188 --pol H --sr 27500 --port 2 -o capture.ts --seconds 3 -q
step "one result as JSON" ./trellhost.exe tune "Trell News" -c channels.conf --json
TRELL_SIM_KEYS="$(winpath "$root/sim/data/remote_keys.txt")" \
  step "remote-control keys pressed from sim/data/remote_keys.txt" ./trellhost.exe keys --count 5 --seconds 10
step "the card's I2C bus" ./trelli2c.exe detect
step "the EEPROM at 0x50, bit-banged" ./trelli2c.exe --gpio dump 0x50
step "one byte written by the hardware transfer" ./trelli2c.exe set 0x50 0x30 0x5a
step "and read back, bit-banged, by the next program" ./trelli2c.exe --gpio get 0x50 0x30
