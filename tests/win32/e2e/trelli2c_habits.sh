#!/usr/bin/env bash
# trelli2c as i2c-tools' users type it: the I2CBUS 0 before the address, MODE b after the
# registers, get without a register (the current address), -r where i2cdetect and i2cset take
# it; and what means nothing here (another bus, another mode) refused with what to do instead.
# The simulated bus has its EEPROM at 0x50; its contents are kept in a file of the test's own.
# Usage: trelli2c_habits.sh PREFIX DEMO_DIR
set -u
tool=trelli2c.exe
source "$(dirname "$0")/../cli_check.sh"

cp "$(dirname "$0")/../../../sim/data/eeprom.txt" "$work/eeprom.txt"
export TRELL_SIM_EEPROM="$(winpath "$work/eeprom.txt")"

table <<'TABLE'
i2cdetect -y 0	0	^50: 50( --){15}$	detect -y 0
i2cdetect -y -r 0	0	^50: 50( --){15}$	detect -y -r 0
the bus as i2c-0	0	^50: 50( --){15}$	--gpio detect i2c-0
i2cget -y 0 ADDRESS REG	0	^0x32$	get -y 0 0x50 0x10
i2cget with MODE b	0	^0x32$	get -y 0 0x50 0x10 b
i2cget without REG reads the current address, 0 in a new program	0	^0x4b$	get -y 0 0x50
the same on the bit-banged lines	0	^0x4b$	--gpio get 0x50
the current address of nobody	1	no answer from 0x51 reading at its current address	get 0x51
i2cset -y 0 ... b	0	^Value 0x41 written, readback matched$	set -y 0 0x50 0x44 0x41 b
i2cset -r	0	^Value 0x07 written, readback matched$	set -y -r 0 0x50 0x45 7
i2cdump -y 0 ADDRESS b	0	^00: 4b 54 44 4d	dump -y 0 0x50 b
another bus	2	'1' is I2CBUS 1, which is no bus here: the card has one I2C bus, 0 \(i2c-tools' I2CBUS, which may be left out\)	detect -y 1
another bus before an address	2	'1' is I2CBUS 1, which is no bus here|!no answer	get -y 1 0x50 0x10
a bus in decimal before an address in hex is a bus, not an address	2	'3' is I2CBUS 3, which is no bus here|!no answer	get 3 0x50
numbers as i2c-tools read them: a leading 0 is octal	0	^0x53$	get 0 0x50 010
and 0x hex, here the register 8 read as a range	0	^00: +53 4e +SN *$	dump 0x50 -r 010-0x09
an address out of range is refused, not masked	2	'0x1A0' is not a 7-bit address 0x03 to 0x77|^The form: trelli2c get \[0\] ADDRESS \[REG\] \[b\]$|!^0x	get 0x1A0 0
i2cdetect FIRST LAST	0	^50: 50( --){7}$|^40:$	detect -y 0 0x50 0x57
i2cdetect -a probes every address	0	^00: --( --){15}$|^70: --( --){15}$	detect -y -a 0
i2cdetect -l lists the one bus	0	^i2c-0.*I2C adapter$	detect -l
i2cdetect -q is refused with what detect does	2	-q \(probing by a quick write\) is not taken: detect probes with a one-byte read	detect -y -q 0
i2cdetect -F is refused with what the bus does	2	-F is not taken: the card's one bus, 0, does plain I2C	detect -F 0
i2cset -m changes only the mask's bits	0	^Value 0xf0 written, readback matched$	set -y -m 0x0f 0 0x50 0x46 0x00
i2ctransfer's register and read	0	^0x4b 0x54 0x44 0x4d 0x31 0x31 0x30 0x35$	transfer -y 0 w1@0x50 0x00 r8
i2ctransfer's write, then a read of the same device	0	^0x41 0x42$	transfer w3@0x50 0x60 0x41 0x42 w1 0x60 r2
i2ctransfer's reads at the current address	0	^0x4b 0x54$|^0x44$	transfer r2@0x50 r1
a lone register write is refused with the forms that work	2	a one-byte write sets the register a read .* starts from: give the read after it \(the forms: w1@ADDRESS REG rN	transfer w1@0x50 0x10
words not expected are listed in the order given, with the form	2	not expected: 0x11 0x12|^The form: trelli2c get \[0\] ADDRESS \[REG\] \[b\]$	get 0x50 0x10 0x11 0x12
i2cget's word mode	2	MODE w \(a 16-bit word\) is not taken: trelli2c moves bytes \(MODE b, which may be left out\); get reads one register	get -y 0 0x50 0x10 w
i2cset's byte command	2	MODE c \(a lone byte, with no VALUE\) is not taken	set -y 0 0x50 0x10 c
i2cdump's block mode	2	MODE i \(an I2C block\) is not taken.*dump reads registers 16 at a time	dump -y 0 0x50 i
the bus and MODE in the help	0	I2CBUS may come before ADDRESS: 0 \(or i2c-0\)|MODE b may end	get --help
TABLE

finish
