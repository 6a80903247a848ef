#!/usr/bin/env bash
# trellhost's scan where a list or a run goes wrong: each entry checked before it is tuned, a
# malformed or unreceivable entry costing itself alone, a list that does not fit the LNB
# stopped at once, and an interrupted scan keeping every service of the old channel file it
# did not replace with a fresh one.
# Usage: trellhost_scan_keep.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/channel_attribution.sh"
W() { winpath "$work/$1"; }
ok() { echo "ok   $1"; }
fail() { failures=$((failures + 1)); echo "FAIL $1"; }

entry() {  # NAME FREQ SR: one entry as a list gives it, vertical
  printf '[%s]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = %s\n\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = %s\n' "$@"
}

# ---- entries checked as tune checks them; a bad one spoils only itself ----
{
  entry first 11778000 27500000
  entry 'in MHz' 11778 27500000
  entry Ka 19794000 15000000
  entry 'in ksym/s' 11778000 27500
  printf '[broken]\n\tFREQUENCY = 11778000\n\tPOLARIZATION = UPWARDS\n'
  entry C 3840000 3000000
  entry last 12603000 22000000
} >"$work/mixed.conf"
check "each entry checked before tuning, the bad ones named, the rest scanned" 0 \
"^\[2/6\] 11.778 MHz V 27500 ksym/s: not tuned: FREQUENCY 11778 kHz is outside what the universal LNB receives \(10700 to 12750 MHz\): the value is in kHz, not MHz \(11778000\?\)$\
|^\[3/6\] .*FREQUENCY 19794000 kHz is outside\
|^\[4/6\] .*SYMBOL_RATE 27500 is outside the card's 1000000 to 45000000 sym/s: the value is in ksym/s, not sym/s \(27500000\?\)$\
|^trellhost: warning: .*mixed.conf line [0-9]+: .*\(entry \[broken\] passed over\)$\
|^\[5/6\] 3840.000 MHz .*--lnb c-band receives 3400 to 4200 MHz$\
|^\[1/6\] 11778.000 MHz V 27500 ksym/s port 1: locked\
|^\[6/6\] 12603.000 MHz V 22000 ksym/s port 1: no lock$\
|^scan: 6 entries: 2 tuned, 1 locked \(1 with every table\), 4 not receivable by this card \(3 out of band, 1 symbol rate out of range\), 1 malformed entry passed over; 2 services written to" \
  -- scan "$(W mixed.conf)" -t 0.5 -o "$(W mixed-channels.conf)"

# A Ku satellite's list with the C-band preset: not one entry tuned, the hint at once.
entry first 11778000 27500000 >"$work/first.conf"
check "a list that does not fit the LNB stops before the card is opened" 2 \
  "^trellhost: .*first.conf: nothing of the list is for the c-band LNB: FREQUENCY 11778000 kHz is outside what the c-band LNB receives \(3400 to 4200 MHz\); --lnb universal receives 10700 to 12750 MHz$|!locked" \
  -- scan "$(W first.conf)" --lnb c-band -o "$(W none.conf)"
absent "$work/none.conf"

# ---- a transport stream is filed once, under the entry that carries it ----
# Two entries 4 MHz apart lock the one wide carrier; an entry 2 MHz above the narrow one
# locks it too, but the NIT places that carrier 2 MHz off: another transponder's.
printf 'lnb 1 universal\ntp 11778 V 27500 1 200 180 2000 101:0x100:0x101:0x102,102:0x110:0x111:0x112\ntp 12607 V 2200 1 200 180 1000 201:0x200:0x201:0x202\n' \
  >"$work/two.txt"
{
  entry wide 11778000 27500000
  entry 'wide, 4 MHz up' 11782000 27500000
  entry narrow 12607000 2200000
  entry 'narrow, 2 MHz up' 12609000 2200000
} >"$work/two.conf"
TRELL_SIM_SATELLITE="$(W two.txt)" check "an entry that locks another entry's stream says so" 0 \
"^\[2/4\] 11782.000 MHz V 27500 ksym/s port 1: locked|^  the same transport stream as entry 1: its services are filed there, not written again$\
|^  the tables that came are another transponder's \(the NIT places transport stream 2 at 12607.000 MHz V, entry 3 of the list\): no services taken$\
|^scan: 4 entries: 4 tuned, 4 locked \(2 with every table\), 1 repeat; 3 services written to" \
  -- scan "$(W two.conf)" -o "$(W two-channels.conf)"
[ "$(services "$work/two-channels.conf" | awk '{print $1, $2}' | tr '\n' ' ')" = "101 11778000 102 11778000 201 12607000 " ] \
  && ok "each service once, under the entry of its carrier" || fail "the channel file: $(services "$work/two-channels.conf")"

# ---- an interrupted scan keeps the old file's services it did not replace ----
check "a whole scan of the simulated sky" 0 '16 services written to' -- scan scan_list.conf -o "$(W keep.conf)"
services "$work/keep.conf" >"$work/keep.before"
interrupted_scan keep.conf
rc="$(cat "$work/ctrlc.rc")"
fresh=$(tr -d '\r' <"$work/ctrlc.out" | jq -s '[.[] | select(.services) | .services[]] | length')
if [ "$rc" -eq 130 ] && [ "$fresh" -ge 2 ] && [ "$(services "$work/keep.conf")" = "$(cat "$work/keep.before")" ] &&
   grep -q "interrupted after [0-9] of 8 entries: 16 services written to .*keep.conf ($((16 - fresh)) kept from the old file)" \
     "$work/ctrlc.err"; then
  ok "Ctrl+C after $fresh fresh services: the file holds the old file's 16 services, each once, and says so"
else
  fail "Ctrl+C: exit $rc, $fresh fresh; $(tr -d '\r' <"$work/ctrlc.err")"$'\n'"$(diff "$work/keep.before" <(services "$work/keep.conf"))"
fi
faults="$(attribution "$demo/scan_list.conf" "$work/keep.conf" | grep 'twice')"
[ -z "$faults" ] && ok "no service written twice" || fail "$faults"

# An old file with a malformed entry is left as it is: the scan goes beside it.
cp "$work/keep.conf" "$work/broken.conf"
printf '[bad]\n\tFREQUENCY = soon\n' >>"$work/broken.conf"
cp "$work/broken.conf" "$work/broken.orig"
check "an old file with a malformed entry: the scan written beside it" 0 \
  "^trellhost: warning: .*broken.conf line [0-9]+: .*the file is left as it is, the scan goes to .*broken.conf.new$|16 services written to .*broken.conf.new$" \
  -- scan scan_list.conf -o "$(W broken.conf)"
cmp -s "$work/broken.conf" "$work/broken.orig" && [ "$(services "$work/broken.conf.new")" = "$(cat "$work/keep.before")" ] \
  && ok "the old file byte for byte, the new one beside it whole" || fail "the old file changed or the new one is not whole"
finish
