#!/usr/bin/env bash
# trelli2c.exe end to end under Wine, in the demo folder, over I2C.dll and the simulated bus
# with its EEPROM at 0x50, on both roads. Each case is one line of a table:
#   NAME <tab> EXIT CODE <tab> PATTERNS (|-separated regexes, each must match a line) <tab> ARGUMENTS
# The EEPROM's contents are kept in a file of the test's own, never in the demo folder's.
# Usage: trelli2c_test.sh PREFIX DEMO_DIR
set -u
tool=trelli2c.exe
source "$(dirname "$0")/cli_check.sh"

cp "$(dirname "$0")/../../sim/data/eeprom.txt" "$work/eeprom.txt"
export TRELL_SIM_EEPROM="$(winpath "$work/eeprom.txt")"
backup="$(winpath "$work/backup.txt")"

# Runs every line of a table read from standard input; @ROAD@ becomes the road's option.
run_table() {
  local road="$1" label="${1:-hardware}"
  while IFS=$'\t' read -r name rc patterns args; do
    [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
    args="${args//@ROAD@/$road}"
    args="${args//@BACKUP@/$backup}"
    # shellcheck disable=SC2086  # the table's arguments are words
    check "$label: $name" "$rc" "$patterns" -- $args
  done
}

# What each road does to the bus; each road writes registers of its own, so each starts from
# unwritten ones.
for road in "" "--gpio"; do
  if [ -z "$road" ]; then reg=0x40; other=0x42; else reg=0x41; other=0x43; fi
  sed "s/@REG@/$reg/g; s/@OTHER@/$other/g" <<'TABLE' | run_table "$road"
detect finds the EEPROM alone	0	^     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f$|^00:          --( --){12}$|^50: 50( --){15}$|^40:( --){16}$|^70:( --){8}$	@ROAD@ detect
dump of the factory contents	0	^00: 4b 54 44 4d 31 31 30 35 53 4e 20 30 30 30 30 34    KTDM1105SN 00004$|^f0:( ff){16}    \.{16}$	@ROAD@ dump 0x50
dump -r: only the rows of the range, the cells outside it blank	0	^00:                         53 4e 20 30 30 30 30 34            SN 00004$|^10: 32 00 ff|^20: 02 4b 54 00 00 2a ff ff ff ff {22}\?KT\.\.\*\.\.\.\. {6}$	@ROAD@ dump -r 0x08-0x29 0x50
get of an unwritten register	0	^0xff$	@ROAD@ get 0x50 @REG@
set reads back what it wrote	0	^Value 0x41 written, readback matched$	@ROAD@ set 0x50 @REG@ 0x41
get, in the next program, of what was set	0	^0x41$	@ROAD@ get 0x50 @REG@
-y is accepted anywhere	0	^Value 0x07 written, readback matched$	@ROAD@ set -y 0x50 @OTHER@ 7
a leading zero is octal, as i2c-tools read it: 010 is register 8	0	^0x53$	@ROAD@ -y get 0x50 010
get from nobody	1	no answer from 0x51 reading register 0x10	@ROAD@ get 0x51 0x10
dump of nobody	1	no answer from 0x22	@ROAD@ dump 0x22
set to nobody	1	no answer from 0x51 writing	@ROAD@ set 0x51 0 0
backup of nobody writes no file	1	no answer from 0x51 reading registers 0x00-0x0f; .* not written	@ROAD@ backup 0x51 @BACKUP@
TABLE
  absent "$work/backup.txt"
done


run_table "" <<'TABLE'
backup of the EEPROM	0	^backup: 256 bytes of 0x50 written to	backup 0x50 @BACKUP@
set spoils a byte after the backup	0	readback matched	set 0x50 0 0x00
restore puts the backup back, read back and compared	0	^restore: 256 bytes of .* written to 0x50, readback matched$	restore 0x50 @BACKUP@
the restored byte	0	^0x4b$	--gpio get 0x50 0
restore of a file that is not there	5	cannot read	restore 0x50 Z:\nonexistent\backup.txt
backup to a folder that is not there	5	cannot write Z:\\nonexistent\\b.txt	backup 0x50 Z:\nonexistent\b.txt
TABLE
if ! grep -q '^4b 54 44 4d 31 31 30 35 53 4e 20 30 30 30 30 34$' "$work/backup.txt"; then
  failures=$((failures + 1))
  echo "FAIL backup.txt does not hold the factory's first row"
fi
# A backup cut short is refused whole, before the bus is touched.
head -n 7 "$work/backup.txt" >"$work/short.txt"
printf '# a byte too odd\n%s\n' "$(grep -v '^#' "$work/backup.txt" | sed '1s/^4b/4g/')" >"$work/odd.txt"
short="$(winpath "$work/short.txt")"
odd="$(winpath "$work/odd.txt")"

run_table "" <<TABLE
restore of a cut backup	5	short.txt: holds 64 bytes, not 256	restore 0x50 $short
restore of a backup with a bad pair names its line	5	odd.txt: line 2: '4g' is not a byte as two hex digits	restore 0x50 $odd
TABLE

# The command line: help in every form, and each fault named with its range.
run_table "" <<'TABLE'
no command	2	^Usage: trelli2c \[OPTIONS\] SUBCOMMAND$
--help	0	^Usage: trelli2c \[OPTIONS\] SUBCOMMAND$|^  backup +the 256 bytes of an EEPROM|^  restore +write a backup|^  --gpio +use the bit-banged lines|a leading 0 octal \(010 is eight\)|^4 read back differs	--help
-h	0	^Usage: trelli2c \[OPTIONS\] SUBCOMMAND$	-h
--version, as i2c-tools' -V	0	^trelli2c [0-9]+\.[0-9]+\.[0-9]+$	--version
-V	0	^trelli2c [0-9]+\.[0-9]+\.[0-9]+$	-V
--version listed in the help	0	^  -V,--version +the release	--help
help SUB	0	^Usage: trelli2c set \[OPTIONS\] ADDRESS REG VALUE$|as i2cset -r does	help set
SUB --help	0	^Usage: trelli2c dump \[OPTIONS\] ADDRESS$|^  -r FIRST-LAST +only registers FIRST to LAST	dump --help
SUB -h	0	^Usage: trelli2c backup \[OPTIONS\] ADDRESS FILE$|leaves FILE as it was\.$	backup -h
help of an unknown command	2	unknown command 'scan'	help scan
unknown command	2	unknown command 'scan'	scan
unknown command after a flag	2	unknown command 'scan'	--gpio scan 1
missing value	2	VALUE is required|Run 'trelli2c set --help'	set 0x50 0
detect's FIRST comes with a LAST	2	FIRST requires LAST|^The form: trelli2c detect \[-a\] \[-l\] \[0\] \[FIRST LAST\]$	detect 0 0x50
address beyond 7 bits	2	ADDRESS: '0x78' is not a 7-bit address 0x03 to 0x77 \(0x hex, 0 octal or decimal\)|^The form: trelli2c get 	get 0x78 0
address byte form refused	2	ADDRESS: '0xA0' is not	get 0xA0 0
register beyond a byte	2	REG: '0x100' is not a register 0 to 255	get 0x50 0x100
value beyond a byte	2	VALUE: '256' is not a byte 0 to 255 \(0x hex, 0 octal or decimal\)|^The form: trelli2c set 	set 0x50 1 256
octal-looking hex refused	2	REG: '0o10' is not	get 0x50 0o10
a sign refused	2	VALUE: '-1' is not a byte	set 0x50 1 -1
-r backwards	2	-r: '0x20-0x10': FIRST is above LAST	dump -r 0x20-0x10 0x50
-r not a range	2	-r: '16' is not FIRST-LAST	dump 0x50 -r 16
-r beyond a byte	2	-r: '0-256': FIRST and LAST are registers 0-255	dump 0x50 -r 0-256
-r without its range	2	-r: 1 required FIRST-LAST missing	dump 0x50 -r
-r on another command	2	not expected: -r 0-1	get 0x50 0 -r 0-1
unknown option	2	unknown option --bus	--bus 1 detect
unknown option after the command	2	not expected: --bus	detect --bus
TABLE

finish
