#!/usr/bin/env bash
# trelli2c restore trusts a backup only as far as it can check it: the address it was read
# from, its CRC-32, and a file that is no backup at all. The simulated bus has its EEPROM at
# 0x50 and nothing else; its contents are kept in a file of the test's own.
# Usage: trelli2c_restore.sh PREFIX DEMO_DIR
set -u
tool=trelli2c.exe
source "$(dirname "$0")/../cli_check.sh"
export LC_ALL=C  # a byte that does not print is one to grep, whatever the user's locale

factory="$(dirname "$0")/../../../sim/data/eeprom.txt"
cp "$factory" "$work/eeprom.txt"
export TRELL_SIM_EEPROM="$(winpath "$work/eeprom.txt")"
path() { winpath "$work/$1"; }

table <<TABLE
backup of the EEPROM	0	^backup: 256 bytes of 0x50 written to	backup 0x50 '$(path backup.txt)'
TABLE
for field in '^# address: 0x50$' '^# crc32: 0x[0-9a-f]{8}$'; do
  grep -Eq "$field" "$work/backup.txt" || { failures=$((failures + 1)); echo "FAIL backup.txt has no line /$field/"; }
done
# The same bytes said to be read from 0x51; a byte flipped (register 0x00, 4b to 4c); a binary
# file; the factory contents file, which says neither address nor checksum.
sed 's/^# address: 0x50$/# address: 0x51/' "$work/backup.txt" >"$work/of51.txt"
sed '4s/^4b/4c/' "$work/backup.txt" >"$work/flipped.txt"
printf 'PK\003\004\024\000\b\000\033[2J\033]0;owned\007\377\376 rest' >"$work/binary.zip"

table <<TABLE
a backup of 0x51 is not written to 0x50	5	of51.txt: is a backup of 0x51, not of 0x50; --force writes it to 0x50	restore 0x50 '$(path of51.txt)'
nor a flipped byte	5	flipped.txt: its bytes give crc32 0x[0-9a-f]{8}, its crc32 line says 0x[0-9a-f]{8}: changed or damaged	restore 0x50 '$(path flipped.txt)'
nor a flipped byte with --force	5	changed or damaged since the backup; nothing written	restore --force 0x50 '$(path flipped.txt)'
register 0x00 kept its byte	0	^0x4b$	get 0x50 0
a binary file's bytes are quoted	5	binary.zip: line 1: 'PK\\\\x03\\\\x04\\\\x14\\\\x00.*'\.\.\. is not a byte|![^[:print:]]	restore 0x50 '$(path binary.zip)'
a file that says no address	5	eeprom.txt: does not say which device it was read from; --force writes it to 0x50	restore 0x50 '$(winpath "$(cd "$(dirname "$factory")" && pwd)/eeprom.txt")'
forced, it is written and read back	0	^restore: 256 bytes of .* written to 0x50, readback matched$	restore 0x50 --force '$(winpath "$(cd "$(dirname "$factory")" && pwd)/eeprom.txt")'
forced to 0x50, the backup of 0x51	0	^restore: 256 bytes of .* written to 0x50, readback matched$	restore 0x50 '$(path of51.txt)' --force
--force only on restore	2	not expected: --force|!readback	set --force 0x50 0 0
TABLE

finish
