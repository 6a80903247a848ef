#!/usr/bin/env bash
# trelli2c.exe end to end under Wine, in the demo folder, over I2C.dll and the simulated bus
# with its EEPROM at 0x50, on both roads.
# Usage: trelli2c_test.sh PREFIX DEMO_DIR
set -u
tool=trelli2c.exe
source "$(dirname "$0")/cli_check.sh"

# The EEPROM keeps its contents beside the card: start from the factory's.
cp "$(dirname "$0")/../../sim/data/eeprom.txt" "$2/eeprom.txt"

for road in "" "--gpio"; do
  label="${road:-hardware}"
  # Each road writes a register of its own, so that each starts from an unwritten one.
  reg=0x40
  [ -n "$road" ] && reg=0x41
  check "$label detect finds the EEPROM alone" 0 \
    '^     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f$|^00:          --( --){12}$|^50: 50( --){15}$|^40:( --){16}$|^70:( --){8}$' \
    -- $road detect
  check "$label dump of the factory contents" 0 \
    '^00: 4b 54 44 4d 31 31 30 35 53 4e 20 30 30 30 30 34    KTDM1105SN 00004$|^f0:( ff){16}    \.{16}$' \
    -- $road dump 0x50
  check "$label get" 0 '^0xff$' -- $road get 0x50 $reg
  check "$label set" 0 '' -- $road set 0x50 $reg 0x41
  check "$label get, in the next program, of what was set" 0 '^0x41$' -- $road get 0x50 $reg
  check "$label get from nobody" 1 'no answer from 0x51 reading register 0x10' -- $road get 0x51 0x10
  check "$label dump of nobody" 1 'no answer from 0x22' -- $road dump 0x22
  check "$label set to nobody" 1 'no answer from 0x51 writing' -- $road set 0x51 0 0
done

check "no command" 2 '^usage: trelli2c' --
check "help" 0 '^usage: trelli2c|--gpio uses the bit-banged lines' -- --help
check "unknown command" 2 "unknown command 'scan'" -- scan
check "missing register" 2 'get takes 2 arguments' -- get 0x50
check "detect takes none" 2 'detect takes 0 arguments' -- detect 0x50
check "address beyond 7 bits" 2 "address '0x78' is not a 7-bit address" -- get 0x78 0
check "address byte form refused" 2 "address '0xA0' is not" -- get 0xA0 0
check "value beyond a byte" 2 "value '256' is not 0-255" -- set 0x50 1 256
check "unknown option" 2 'unknown option --bus' -- --bus 1 detect

finish
