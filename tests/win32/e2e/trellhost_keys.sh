#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# remote-control keys from a script.
# Cases are lines of tables (see table in ../cli_check.sh).
# Usage: trellhost_keys.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }

# ---- remote keys: the shipped script, pressed by the simulated card ----
keys_script="$(cd "$(dirname "$0")/../../../sim/data" && pwd)/remote_keys.txt"
table <<'TABLE'
keys from a script arrive as host commands	0	^key: host command 1$|^keys: 5 received$	TRELL_SIM_KEYS="$(winpath "$keys_script")" keys --count 5 --seconds 20
keys stops after its time	0	^keys: 0 received$	keys --seconds 1
TABLE
commands=$(cd "$demo" && TRELL_SIM_KEYS="$(winpath "$keys_script")" "$run" "$prefix" ./$tool keys \
  --count 5 --seconds 20 2>&1 | tr -d '\r' | sed -n 's/^key: host command //p' | tr '\n' ' ')
[ "$commands" = "1 2 3 15 25 " ] || { failures=$((failures + 1)); echo "FAIL keys arrived as '$commands'"; }

finish
