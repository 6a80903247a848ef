#!/usr/bin/env bash
# The release archive as a user unpacks it: its name and files, the manifest's sums against
# the unpacked files, and the one version in every shipped program's version resource (and the
# installer's), read by Debian's pefile; every program and DLL stripped, its debugging information
# kept in the build's DEBUG_DIR, and the archive's and the installer's sizes.
# Usage: release_archive_test.sh ARCHIVE.zip VERSION SETUP.exe DEBUG_DIR
set -u
archive="$1" version="$2" setup="$3" debug_dir="$4"
top="Kavelo_Trell-$version-win32"
pe_version="$(dirname "$0")/pe_version.py"
pe_stripped="$(dirname "$0")/pe_stripped.py"
work="$(mktemp -d "${TMPDIR:-/tmp}/release_archive_test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
ok() { printf 'ok   %s\n' "$1"; }
fail() { failures=$((failures + 1)); printf 'FAIL %s\n' "$*"; }

[ "$(basename "$archive")" = "$top.zip" ] && ok "archive named for the version" \
  || fail "archive is $(basename "$archive"), wanted $top.zip"
unzip -q "$archive" -d "$work" || { fail "unzip"; exit 1; }
dir="$work/$top"

want="I2C.dll Kavelo_Trell.dll LICENSE.txt README.txt SHA256SUMS.txt trellhost.exe trelli2c.exe "
got="$(cd "$work" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')"
want_paths="$top $(for f in $want; do printf '%s/%s ' "$top" "$f"; done)"
[ "$got" = "$want_paths" ] && ok "one folder, exactly the shipped files" || fail "archive holds [$got]"

# The manifest: Windows line ends, one line per other file, every sum right.
manifest="$dir/SHA256SUMS.txt"
listed="$(tr -d '\r' <"$manifest" | sed 's/^[0-9a-f]\{64\}  //' | LC_ALL=C sort | tr '\n' ' ')"
[ "$listed" = "${want/SHA256SUMS.txt /}" ] && ok "manifest lists every file but itself" \
  || fail "manifest lists [$listed]"
(cd "$dir" && tr -d '\r' <SHA256SUMS.txt | sha256sum --quiet -c -) && ok "manifest sums match the files" \
  || fail "manifest sums do not match"
for f in README.txt LICENSE.txt SHA256SUMS.txt; do
  if grep -q $'[^\r]$' "$dir/$f" || ! grep -q $'\r$' "$dir/$f"; then fail "$f has lines without CR LF"; fi
done
grep -q "Copyright (c) 2026 Kavelo Trell contributors" "$dir/LICENSE.txt" && grep -q '^MIT License' "$dir/LICENSE.txt" \
  && ok "MIT licence" || fail "LICENSE.txt is not the MIT licence of Kavelo Trell contributors"
grep -q "DM1105 DVB-S $version for 32-bit Windows" "$dir/README.txt" && ok "read-me carries the version" \
  || fail "README.txt lacks the version line"

# Each file's version resource: fixed and string versions, the company, its own name.
check_resource() {  # FILE ORIGINAL_NAME ("" for none)
  local out
  out="$("$pe_version" "$1" 2>&1)" || { fail "$(basename "$1"): $out"; return; }
  local bad="" line
  for line in "fixed file version: $version.0" "fixed product version: $version.0" \
      "FileVersion: $version" "ProductVersion: $version" \
      "CompanyName: Kavelo Trell contributors" "ProductName: Kavelo Trell DM1105 DVB-S" \
      ${2:+"OriginalFilename: $2"}; do
    grep -qxF "$line" <<<"$out" || bad="$bad [$line]"
  done
  grep -q '^FileDescription: .' <<<"$out" || bad="$bad [a description]"
  [ -z "$bad" ] && ok "$(basename "$1") version resource" || fail "$(basename "$1") lacks$bad; it has:
$out"
}
for f in Kavelo_Trell.dll I2C.dll trellhost.exe trelli2c.exe; do check_resource "$dir/$f" "$f"; done
check_resource "$setup" ""

# Stripped, the programs are a tenth of their size with the debugging information (trellhost.exe
# 2 MB of 59 MB), and so are the archive and the installer.
for f in Kavelo_Trell.dll I2C.dll trellhost.exe trelli2c.exe; do
  out="$("$pe_stripped" "$dir/$f" "$debug_dir" 2>&1)" && ok "$out" || fail "$out"
done
MAX_BYTES=$((4 * 1024 * 1024))
for f in "$archive" "$setup"; do
  size="$(stat -c %s "$f")"
  line="$(basename "$f"): $size bytes ($(numfmt --to=iec --format=%.1f "$size")), at most $(numfmt --to=iec "$MAX_BYTES")"
  [ "$size" -le "$MAX_BYTES" ] && ok "$line" || fail "$line"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
