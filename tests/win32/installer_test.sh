#!/usr/bin/env bash
# The Windows installer as a user's unattended install meets it, in a Wine prefix of its own made
# fresh for every run (a copy of a pristine one kept beside it): a refused host folder, an older
# version replaced, the installed tools against the simulated card, an install that fails while
# a host holds the plug-in, an uninstall that takes away exactly what the install made, and a
# PATH too long to rewrite.
# Usage: installer_test.sh SETUP.exe VERSION INSTALLER.nsi RELEASE_STAGE PREFIX OVERRIDES.reg SIM_DRIVER_FILE...
set -u
setup="$1" version="$2" nsi="$3" release="$4" prefix="$(realpath -m "$5")" overrides="$6"
shift 6
sim_driver=("$@")

export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
template="$prefix-template"
drive_c="$prefix/drive_c"
work="$(mktemp -d "${TMPDIR:-/tmp}/installer_test.XXXXXX")"
failures=0
trap 'wineserver -k 9>&- 2>/dev/null; rm -rf "$work"' EXIT

ok() { printf 'ok   %s\n' "$1"; }
fail() { failures=$((failures + 1)); printf 'FAIL %s\n' "$*"; }
# expect NAME CONDITION...: the condition is a command; its failure is the case's failure.
expect() { local name="$1"; shift; if "$@"; then ok "$name"; else fail "$name"; return 1; fi; }

w() { wine "$@" 9>&-; }
reg_value() {  # KEY NAME: the value's data, or nothing when the value is absent
  w reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
key_exists() { w reg query "$1" >/dev/null 2>&1; }
# The uninstaller runs from a copy of itself and returns at once; the prefix's server ends only
# when that copy has finished.
uninstall() {
  wineserver -k 9>&- 2>/dev/null
  wineserver -p0 9>&-
  w "$1" /S
  wineserver -w 9>&-
  wineserver -p 9>&- 2>/dev/null
}
# Every file of the prefix's drive but Windows' own and the temporary folders.
drive_files() {
  (cd "$drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -type f -print | LC_ALL=C sort)
}
none_in() {  # FOLDER NAME...: none of the named files is there
  local d="$1" n
  shift
  for n in "$@"; do [ ! -e "$d/$(basename "$n")" ] || { echo "  $n is still there"; return 1; }; done
}
all_in() {  # FOLDER NAME...: every named file is there
  local d="$1" n
  shift
  for n in "$@"; do [ -f "$d/$(basename "$n")" ] || { echo "  $n is gone"; return 1; }; done
}
same_files() {  # FOLDER_A FOLDER_B NAME...: each named file byte for byte the same in both
  local a="$1" b="$2" n
  shift 2
  for n in "$@"; do cmp -s "$a/$n" "$b/$n" || { echo "  $n differs"; return 1; }; done
}

UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KaveloTrell'
SETTINGS_KEY='HKLM\Software\Kavelo Trell'
ENV_KEY='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
program_win='C:\Program Files\Kavelo Trell'
program="$drive_c/Program Files/Kavelo Trell"
host_win='C:\Host App\Devices'
host="$drive_c/Host App/Devices"
shipped_tools=(trellhost.exe trelli2c.exe README.txt LICENSE.txt)
shipped_dlls=(Kavelo_Trell.dll I2C.dll)

# ---- a fresh prefix: the pristine one is made once (about 10 s), copied for each run ----
if [ ! -f "$template/system.reg" ]; then
  rm -rf "$template"
  WINEPREFIX="$template" wineboot -i >/dev/null 2>&1 9>&-
  WINEPREFIX="$template" wineserver -w 9>&-
fi
wineserver -k 9>&- 2>/dev/null
rm -rf "$prefix"
cp -a "$template" "$prefix"
wineserver -p 9>&-
w regedit /S "$(winepath -w "$overrides" 2>/dev/null)"

# The host application's plug-in folder, with a file of the user's in it.
mkdir -p "$host"
echo "the user's channel list" >"$host/channels.txt"
path_before="$(reg_value "$ENV_KEY" Path)"
files_before="$(drive_files)"

# ---- a host folder that does not exist is refused ----
w "$setup" /S '/HOSTDIR=C:\No Such Host\Devices' >"$work/refused.out" 2>&1
rc=$?
expect "missing host folder: exit code 2 (got $rc)" test "$rc" -eq 2
expect "missing host folder: the message names it" \
  grep -q 'plug-in folder "C:\\No Such Host\\Devices" does not exist' "$work/refused.out"
expect "missing host folder: nothing installed" \
  test ! -e "$program" -a ! -e "$drive_c/No Such Host"
expect "missing host folder: no uninstaller entry" eval '! key_exists "$UNINSTALL_KEY"'

# ---- an older version, then this one over it ----
old="$work/old"
mkdir -p "$old"
for f in "${shipped_dlls[@]}" "${shipped_tools[@]}"; do echo "$f of version 0.0.9" >"$old/$f"; done
makensis -V1 -DVERSION=0.0.9 "-DSTAGE=$old" "-DOUTFILE=$work/old-setup.exe" "$nsi" >"$work/makensis.out" 2>&1 \
  || { cat "$work/makensis.out"; fail "the older installer did not build"; }
w "$work/old-setup.exe" /S "/HOSTDIR=$host_win"
expect "older version installed" same_files "$old" "$host" "${shipped_dlls[@]}"

w "$setup" /S "/HOSTDIR=$host_win" /PATH
rc=$?
expect "install over the older version: exit code 0 (got $rc)" test "$rc" -eq 0
expect "plug-in and I2C library replaced in the host folder" same_files "$release" "$host" "${shipped_dlls[@]}"
expect "tools, read-me and licence replaced in the program folder" \
  same_files "$release" "$program" "${shipped_tools[@]}"
expect "uninstaller in the program folder" test -f "$program/uninstall.exe"
expect "no DLL in the program folder, no tool in the host folder" \
  test ! -e "$program/Kavelo_Trell.dll" -a ! -e "$program/I2C.dll" -a ! -e "$host/trellhost.exe"
expect "the user's file in the host folder untouched" grep -qx "the user's channel list" "$host/channels.txt"

# ---- the entry in Add/Remove Programs ----
expect "entry: display name" test "$(reg_value "$UNINSTALL_KEY" DisplayName)" = "Kavelo Trell DM1105 DVB-S"
expect "entry: this version, not the older one" test "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" = "$version"
expect "entry: publisher" test "$(reg_value "$UNINSTALL_KEY" Publisher)" = "Kavelo Trell contributors"
expect "entry: uninstall command" \
  test "$(reg_value "$UNINSTALL_KEY" UninstallString)" = "\"$program_win\\uninstall.exe\""
expect "entry: quiet uninstall command" \
  test "$(reg_value "$UNINSTALL_KEY" QuietUninstallString)" = "\"$program_win\\uninstall.exe\" /S"

# ---- the PATH, and the installed tools against the simulated card ----
expect "program folder added once to the end of the PATH" \
  test "$(reg_value "$ENV_KEY" Path)" = "$path_before;$program_win"
# The card's driver libraries beside the tools, where Windows finds them for a program.
cp "${sim_driver[@]}" "$program/"
for f in "${sim_driver[@]}"; do
  case "$f" in *.ax) w regsvr32 /s "$program_win\\$(basename "$f")" || fail "regsvr32 $(basename "$f")" ;; esac
done
# A command prompt in the host folder: the tools come from the PATH, the plug-in and I2C.dll
# from the current folder, as they are installed.
in_host() { (cd "$host" && w cmd /c "$1" 2>&1 | tr -d '\r'); }
out="$(in_host "trellhost --version")"
expect "trellhost --version from the PATH: '$out'" test "$out" = "trellhost $version"
out="$(in_host "trelli2c --version")"
expect "trelli2c --version from the PATH: '$out'" test "$out" = "trelli2c $version"
out="$(in_host "trellhost info")"
expect "installed trellhost info opens the simulated card" \
  grep -Eq '^open checks: +0 0 \(open\)' <<<"$out" || printf '%s\n' "$out" | sed 's/^/  | /'
out="$(in_host "trelli2c get 0x50 0x00")"
expect "installed trelli2c reads the card's EEPROM through I2C.dll: '$out'" grep -Eq '^0x[0-9a-f]{2}$' <<<"$out"

# ---- a plug-in a running host holds loaded: the install fails rather than keep it ----
(cd "$host" && w "$program/trellhost.exe" keys --seconds 3 >"$work/holder.out" 2>&1) &
holder=$!
for _ in $(seq 100); do grep -q '^keys: waiting' "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
w "$setup" /S "/HOSTDIR=$host_win"
rc=$?
wait "$holder"
expect "plug-in in use: the install reports failure (exit code $rc)" test "$rc" -ne 0
w "$setup" /S "/HOSTDIR=$host_win" /PATH
rc=$?
expect "plug-in no longer in use: the install succeeds (exit code $rc)" test "$rc" -eq 0

# ---- uninstall: what the install made goes, nothing else ----
uninstall "$program/uninstall.exe"
expect "uninstall: DLLs gone from the host folder" none_in "$host" "${shipped_dlls[@]}"
expect "uninstall: tools, documents and uninstaller gone" none_in "$program" "${shipped_tools[@]}" uninstall.exe
expect "uninstall: the driver's libraries beside the tools stay" all_in "$program" "${sim_driver[@]}"
expected_after="$( { printf '%s\n' "$files_before"; for f in "${sim_driver[@]}"; do
  echo "./Program Files/Kavelo Trell/$(basename "$f")"; done; } | LC_ALL=C sort)"
diff <(printf '%s\n' "$expected_after") <(drive_files) >"$work/files.diff"
expect "uninstall: every other file as before the install" test ! -s "$work/files.diff" \
  || sed 's/^/  /' "$work/files.diff"
expect "uninstall: entry and settings gone" eval '! key_exists "$UNINSTALL_KEY" && ! key_exists "$SETTINGS_KEY"'
expect "uninstall: PATH as before" test "$(reg_value "$ENV_KEY" Path)" = "$path_before"
# The simulated driver's filter stays registered from beside the tools; nothing else may name us.
expect "uninstall: no registry entry names the product" \
  eval '! grep -i kavelo "$prefix"/*.reg | grep -v sim_filters.ax'


# ---- a PATH too long to rewrite safely is left alone; a move to another host folder ----
long_path="$path_before$(printf ';C:\\Tools\\%04d' $(seq 1 100))"
w reg add "$ENV_KEY" /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
w "$setup" /S "/HOSTDIR=$host_win" /PATH
expect "long PATH: installed all the same" test -f "$host/Kavelo_Trell.dll" -a -f "$program/trellhost.exe"
expect "long PATH: not cut short" test "$(reg_value "$ENV_KEY" Path)" = "$long_path"
other_win='C:\Other Host\Devices'
other="$drive_c/Other Host/Devices"
mkdir -p "$other"
w "$setup" /S "/HOSTDIR=$other_win"
expect "another host folder: the plug-in moves there" \
  test -f "$other/Kavelo_Trell.dll" -a ! -e "$host/Kavelo_Trell.dll" -a ! -e "$host/I2C.dll"
uninstall "$program/uninstall.exe"
expect "another host folder: uninstalled from there" test ! -e "$other/Kavelo_Trell.dll" -a -d "$other"
expect "long PATH: still as it was" test "$(reg_value "$ENV_KEY" Path)" = "$long_path"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
