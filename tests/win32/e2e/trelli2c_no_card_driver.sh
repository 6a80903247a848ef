#!/usr/bin/env bash
# trelli2c as a new user meets it on a machine without the card's driver: a folder that holds
# trelli2c.exe and I2C.dll alone. With the prefix's override (native Hal.dll only) there is
# no Hal.dll to find; with hal=b the loader finds the platform's own hal.dll, whose ordinals
# are no card calls. Both end alike, with a message that says what is missing, never a fault.
# Usage: trelli2c_no_card_driver.sh PREFIX DEMO_DIR
set -u
tool=trelli2c.exe
source "$(dirname "$0")/../cli_check.sh"

mkdir -p "$work/no_driver" "$work/no_library"
cp "$demo/trelli2c.exe" "$demo/I2C.dll" "$work/no_driver/"
cp "$demo/trelli2c.exe" "$work/no_library/"

demo="$work/no_driver"
table <<'TABLE'
detect, no Hal.dll at all	3	^trelli2c: cannot load I2C.dll: the card's Hal.dll is not there|belongs beside trelli2c.exe: the system folder's own hal.dll, found before the PATH, is not the card's|!or on the PATH|!error [0-9]	detect
detect, the platform's hal.dll	3	^trelli2c: cannot load I2C.dll: the card's Hal.dll is not there|!error [0-9]|!Unhandled	WINEDLLOVERRIDES=hal=b detect
get, the platform's hal.dll	3	^trelli2c: cannot load I2C.dll: the card's Hal.dll is not there|!Unhandled	WINEDLLOVERRIDES=hal=b get 0x50 0
--gpio set, the platform's hal.dll	3	^trelli2c: cannot load I2C.dll: the card's Hal.dll is not there|!Unhandled	WINEDLLOVERRIDES=hal=b --gpio set 0x50 0x40 1
TABLE

demo="$work/no_library"
table <<'TABLE'
no I2C.dll either	3	^trelli2c: cannot load I2C.dll: it is not beside trelli2c.exe nor on the PATH$	detect
TABLE

finish
