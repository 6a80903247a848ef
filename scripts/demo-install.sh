#!/usr/bin/env bash
# make demo-install: the release's installer as a user runs it under Wine, into a prefix of its
# own made afresh (build/win32/demo-install-wineprefix), then the installed tools against the
# simulated card: the card driver's stand-ins and the satellite's table beside the tools, the
# capture filter registered there, and the per-program override that makes that Hal.dll win
# over Wine's builtin hal.dll. The tools run from the host's plug-in folder, whose two DLLs they
# load, as the read-me of the release says.
#
# Each step is a line of bash, printed and then run as printed: pasted in the top folder of the
# source, the lines do the same.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/transcript.sh

setup="$(ls -t build/win32/dist-release/Kavelo_Trell-*-setup.exe 2>/dev/null | head -1)"
[ -n "$setup" ] || { echo "demo-install: no installer in build/win32/dist-release/ (make dist)" >&2; exit 1; }

# run LINE: the line as typed, then its run; a failed line ends the demo.
run() {
  printf '$ %s\n' "$1"
  eval "$1"
  local rc=$?
  [ "$rc" -eq 0 ] || { printf '(exit code %d)\n' "$rc"; exit 1; }
}

export WINEPREFIX="$PWD/build/win32/demo-install-wineprefix"
trap 'wineserver -k 2>/dev/null' EXIT
# Not a user's step: the previous run's prefix goes, so that the install meets a new machine.
wineserver -k 2>/dev/null
rm -rf "$WINEPREFIX"

title "a new 32-bit Wine prefix with a host application's plug-in folder (about 15 s)"
run 'export WINEPREFIX="$PWD/build/win32/demo-install-wineprefix" WINEARCH=win32 WINEDEBUG=-all'
run 'wineboot -i && wineserver -w    # its services answer once the server that made it has gone'
run 'wineserver -p                   # one server for the rest: each program starts in well under a second'
run 'mkdir -p "$WINEPREFIX/drive_c/Host App/Devices"'

title "the installer, unattended: the DLLs into the plug-in folder, the tools onto the PATH"
run "wine $(shell_words "$setup") /S '/HOSTDIR=C:\\Host App\\Devices' /PATH"

title "the simulated card beside the tools, where Windows finds a program's Hal.dll"
run 'program="$WINEPREFIX/drive_c/Program Files/Kavelo Trell"'
run 'cp build/win32/demo/{Hal.dll,TunerS.dll,simcard.dll,sim_filters.ax} sim/data/{transponders.txt,scan_list.conf,eeprom.txt} "$program/"'
run "wine regsvr32 /s 'C:\\Program Files\\Kavelo Trell\\sim_filters.ax'"
run "wine reg add 'HKCU\\Software\\Wine\\AppDefaults\\trellhost.exe\\DllOverrides' /v hal /d native /f"
run "wine reg add 'HKCU\\Software\\Wine\\AppDefaults\\trelli2c.exe\\DllOverrides' /v hal /d native /f"

title "the installed tools in the plug-in folder, found on the PATH"
run 'cd "$WINEPREFIX/drive_c/Host App/Devices"'
run 'wine trellhost --version'
run 'wine trellhost info'
run 'wine trellhost scan "$program/scan_list.conf" -o "$program/channels.conf"'
run "wine trellhost tune 'Kavelo Film' -c \"\$program/channels.conf\""
run 'wine trelli2c detect'
run 'wine trelli2c get 0x50 0x00'

title "the prefix stays: the export, program= and cd lines above, pasted, go on from here"
