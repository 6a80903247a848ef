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
step() {
  printf '\n\033[1m== %s\033[0m\n$ %s\n' "$1" "${*:2}"
  (cd "$demo" && "$root/scripts/wine-run.sh" "$WINEPREFIX" "${@:2}")
  local rc=$?
  [ "$rc" -eq 0 ] || printf '(exit code %d)\n' "$rc"
  return 0
}

step "the plug-in and the card" ./trellhost.exe info
step "DiSEqC port 2, then a transponder there" \
  ./trellhost.exe tune --freq 12188 --pol H --sr 27500 --port 2
step "its signal, live" \
  ./trellhost.exe signal --freq 12188 --pol H --sr 27500 --port 2 --watch --count 6 --interval 250
step "a transponder on another port does not lock there" \
  ./trellhost.exe tune --freq 11778 --pol V --sr 27500 --port 2
step "three seconds of its stream to capture.ts" \
  ./trellhost.exe capture --freq 12188 --pol H --sr 27500 --port 2 --out capture.ts --seconds 3
if [ -s "$demo/capture.ts" ]; then
  printf '\n$ ffprobe capture.ts\n'
  ffprobe -v error -show_entries program=program_id:stream=id,codec_name,width,height,sample_rate -of compact \
    "$demo/capture.ts" | grep -v '^$'
fi
TRELL_SIM_KEYS="$(winpath "$root/sim/data/remote_keys.txt")" \
  step "remote-control keys pressed from sim/data/remote_keys.txt" ./trellhost.exe keys --count 5 --seconds 10
step "the card's I2C bus" ./trelli2c.exe detect
step "the EEPROM at 0x50, bit-banged" ./trelli2c.exe --gpio dump 0x50
step "one byte written by the hardware transfer" ./trelli2c.exe set 0x50 0x30 0x5a
step "and read back, bit-banged, by the next program" ./trelli2c.exe --gpio get 0x50 0x30
