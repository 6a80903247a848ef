#!/usr/bin/env bash
# Decodes an I2C line trace with sigrok-cli and compares the reading with the one expected.
#   check-i2c-trace.sh FOLDER   (FOLDER holds trace.vcd and expected.txt)
set -euo pipefail
folder="$1"
# The direction of each address shows in its own "Write"/"Read" line as well; those are left out.
annotations="start:repeat-start:stop:ack:nack:address-read:address-write:data-read:data-write"
got=$(sigrok-cli -I vcd -i "$folder/trace.vcd" -P i2c:scl=SCL:sda=SDA -A "i2c=$annotations" \
      | sed -e 's/^i2c-1: //' -e '/^Write$/d' -e '/^Read$/d')
if ! diff <(printf '%s\n' "$got") "$folder/expected.txt"; then
  echo "FAIL: sigrok-cli reads the trace otherwise (< decoded, > expected)"
  exit 1
fi
echo "ok: $(grep -c . "$folder/expected.txt") annotations decoded as expected"
