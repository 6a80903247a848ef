#!/usr/bin/env bash
# trelli2c's backups by any name, and never a good backup lost: files and folders named in
# Cyrillic, CJK and Latin-1 letters for backup and restore; a backup over an old one whose read
# fails, or that meets a full disk, leaves the old one byte for byte as it was. The simulated
# bus has its EEPROM at 0x50 and nothing at 0x51.
# Usage: trelli2c_files.sh PREFIX DEMO_DIR
set -u
tool=trelli2c.exe
source "$(dirname "$0")/../cli_check.sh"
export LC_ALL=C.UTF-8  # the names are typed, and passed to Wine, as UTF-8
W() { winpath "$work/$1"; }

cp "$(dirname "$0")/../../../sim/data/eeprom.txt" "$work/eeprom.txt"
export TRELL_SIM_EEPROM="$(W eeprom.txt)"

same() {  # FILE COPY: FILE still holds what COPY does
  cmp -s "$1" "$2" || { failures=$((failures + 1)); echo "FAIL $1 changed"; }
}

for name in 'Резерв' '备份' 'Sauvegardé'; do
  mkdir "$work/$name"
  table <<TABLE
$name: backup into a folder and file so named, the path shown as typed	0	^backup: 256 bytes of 0x50 written to .*\\\\$name\\\\$name\.txt$	backup 0x50 '$(W "$name/$name.txt")'
$name: restore from it	0	^restore: 256 bytes of .*\\\\$name\\\\$name\.txt written to 0x50, readback matched$	restore 0x50 '$(W "$name/$name.txt")'
TABLE
done

# ---- a backup that fails keeps the one before ----
table <<TABLE
a good backup	0	^backup: 256 bytes of 0x50 written to	backup 0x50 '$(W good.txt)'
TABLE
cp "$work/good.txt" "$work/good.copy"
table <<TABLE
a backup whose read fails keeps the old file, and says so	1	no answer from 0x51 reading registers 0x00-0x0f; .*good\.txt kept as it was$	backup 0x51 '$(W good.txt)'
TABLE
same "$work/good.txt" "$work/good.copy"
absent "$work/good.txt.part"

# A disk really full: a tmpfs of a few pages, filled.
full="$work/full"
if full_disk "$full" 16k; then
  cp "$work/good.txt" "$full/good.txt"
  dd if=/dev/zero of="$full/filler" bs=4096 count=16 2>/dev/null
  table <<TABLE
a backup onto a full disk fails, and leaves no empty file	5	cannot write .*new\.txt\.part: No space left on device; .*new\.txt not written$|!^backup:	backup 0x50 '$(W full/new.txt)'
a backup over an old one on a full disk keeps it, and says so	5	cannot write .*good\.txt\.part: No space left on device; .*good\.txt kept as it was$|!^backup:	backup 0x50 '$(W full/good.txt)'
TABLE
  absent "$full/new.txt"
  absent "$full/good.txt.part"
  same "$full/good.txt" "$work/good.copy"
else
  echo "skip the full-disk cases: cannot mount a small tmpfs here (it needs root and mount rights)"
fi

finish
