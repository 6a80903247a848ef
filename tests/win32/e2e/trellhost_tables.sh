#!/usr/bin/env bash
# trellhost's scan end to end, beyond attribution: a transponder of 256 programs scanned whole,
# the network field there also when the NIT did not come, a scan that finds nothing leaving
# the channel file as it was, and Ctrl+C keeping what a scan had found.
# Usage: trellhost_tables.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }
ok() { echo "ok   $1"; }
fail() { failures=$((failures + 1)); echo "FAIL $1"; }

entry() {  # FREQ_KHZ POL SR: one dvbv5 scan-table entry on port 1
  printf '[E]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = %s\n\tPOLARIZATION = %s\n\tSYMBOL_RATE = %s\n\tSAT_NUMBER = 0\n' "$@"
}

# ---- 256 programs: a PAT of two sections, an SDT of several ----
programs=""
for n in $(seq 1 256); do programs+="${programs:+,}$n:$((0x100 + n * 4)):$((0x101 + n * 4)):$((0x102 + n * 4))"; done
printf 'lnb 1 universal\ntp 11778 V 27500 1 200 180 38000 %s\n' "$programs" >"$work/big.txt"
entry 11778000 VERTICAL 27500000 >"$work/big.conf"
out="$(cd "$demo" && TRELL_SIM_SATELLITE="$(W big.txt)" "$run" "$prefix" ./$tool scan "$(W big.conf)" --json \
  -o "$(W big-channels.conf)" 2>&1 | tr -d '\r')"
got="$(jq -c 'select(.index == 1) | [.complete, (.services | length), ([.services[].name] | unique | length)]' <<<"$out")"
[ "$got" = "[true,256,256]" ] && [ "$(grep -c '^\[' "$work/big-channels.conf")" -eq 256 ] \
  && ok "a 256-program transponder scans whole: 256 services, each named" \
  || fail "the 256-program transponder gave [complete, services, names] $got"$'\n'"$(tail -2 <<<"$out" | cut -c1-300)"

# A program's capture of it: the PAT and SDT rebuilt from their whole tables list that
# program alone, named, and ffprobe finds it so.
TRELL_SIM_SATELLITE="$(W big.txt)" check "a program's capture of the 256-program transponder" 0 '' \
  -- capture --freq 11778 --pol V --sr 27500 --port 1 --program 150 --seconds 1 -o "$(W p150.ts)" -q
got="$(ffprobe -v error -show_entries program=program_id:program_tags=service_name -of compact "$work/p150.ts" 2>&1 |
  grep '^program')"
[ "$(wc -l <<<"$got")" -eq 1 ] && [[ "$got" == "program|program_id=150|tag:service_name=Service 150|"* ]] \
  && ok "ffprobe finds program 150 alone, named by the rebuilt SDT" || fail "ffprobe of the program's capture: $got"

# ---- the network field is never dropped ----
entry 11778000 VERTICAL 27500000 >"$work/one.conf"
out="$(cd "$demo" && "$run" "$prefix" ./$tool scan "$(W one.conf)" --tables-timeout 0 --json -o "$(W none.conf)" 2>&1 |
  tr -d '\r')"
got="$(jq -c 'select(.index == 1) | [.network, .network_reason, .complete, .missing]' <<<"$out")"
[ "$got" = '[null,"no NIT within 0 s",false,["PAT","SDT","NIT"]]' ] \
  && ok "no NIT in time: network null with the reason, the missing tables named" || fail "without the NIT: $got"

# ---- a scan that finds nothing leaves the channel file there was ----
printf '[Kept]\n\tSERVICE_ID = 101\n\tFREQUENCY = 11778000\n\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 27500000\n' \
  >"$work/kept.conf"
cp "$work/kept.conf" "$work/kept.orig"
entry 11000000 HORIZONTAL 27500000 >"$work/nothing.conf"
check "a scan in which nothing locks leaves the channel file as it was" 1 'no services found: .*kept.conf left as it was' \
  -- scan "$(W nothing.conf)" -t 0.5 -o "$(W kept.conf)"
cmp -s "$work/kept.conf" "$work/kept.orig" && ok "the old channel file is byte for byte the same" \
  || fail "the old channel file changed"
absent "$work/kept.conf.part"

# ---- Ctrl+C during a scan writes what it had found ----
interrupted_scan ctrlc-scan.conf
rc="$(cat "$work/ctrlc.rc")"
found=$(tr -d '\r' <"$work/ctrlc.out" | jq -s '[.[] | select(.services) | .services[]] | length')
written=$(grep -c '^\[' "$work/ctrlc-scan.conf" 2>/dev/null || echo 0)
if [ "$rc" -eq 130 ] && [ "$found" -ge 2 ] && [ "$written" -eq "$found" ] &&
   grep -q "interrupted after [0-9] of 8 entries: $found services written to" "$work/ctrlc.err"; then
  ok "Ctrl+C during a scan: 130, the $found services found so far written and said so"
else
  fail "Ctrl+C during a scan: exit $rc, $found services listed, $written written: $(tr -d '\r' <"$work/ctrlc.err")"
fi
finish
