#!/usr/bin/env bash
# trellhost's scan of a real satellite's list, Astra 28.2E from dtv-scan-tables (85 entries, 26
# of them DVB-S2, two listed twice), against the sky made from the same list: every service of
# the channel file under the entry that carries it, once; every locked entry's tables whole;
# and the channel file read back by libdvbv5's own reader.
# Usage: trellhost_attribution.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/channel_attribution.sh"
list=/usr/share/dvb/dvb-s/Astra-28.2E
conf="$work/astra.conf"

ok() { echo "ok   $1"; }
fail() { failures=$((failures + 1)); echo "FAIL $1"; }

out="$(cd "$demo" && TRELL_SIM_SATELLITE="$(winpath "$list")" "$run" "$prefix" ./$tool scan "$(winpath "$list")" \
  --port 1 --json -o "$(winpath "$conf")" 2>&1; echo "rc=$?")"
rc="${out##*rc=}"
json="$(printf '%s\n' "${out%rc=*}" | tr -d '\r' | grep '^{')"
[ "$rc" -eq 0 ] && ok "scan of Astra 28.2E exits 0" || fail "scan of Astra 28.2E exits $rc"

totals="$(jq -c 'select(.transponders) | [.transponders, .locked, .services, .written]' <<<"$json")"
[ "$totals" = "[85,57,114,true]" ] && ok "57 of 85 locked, 114 services written" \
  || fail "totals $totals, wanted [85,57,114,true]"
unreceivable=$(jq -s '[.[] | select(.receivable == false)] | length' <<<"$json")
[ "$unreceivable" -eq 26 ] && ok "the 26 DVB-S2 entries not tuned" || fail "$unreceivable entries not receivable, wanted 26"
repeats="$(jq -c -s '[.[] | select(.duplicate_of) | [.index, .duplicate_of]]' <<<"$json")"
[ "$repeats" = "[[28,27],[71,70]]" ] && ok "the two repeated entries scanned once" || fail "repeats $repeats"

# Each locked entry: its own transport stream, every table there, its two services named.
wrong="$(jq -c 'select(.locked == true) | select(.complete != true or .transport_stream_id != .index
  or .network != "Trell Sat" or ([.services[].service_id] != [.index * 10 + 1, .index * 10 + 2])
  or ([.services[].name] | index(null)) != null) | {index, complete, missing, transport_stream_id, other_transponder}' <<<"$json")"
[ -z "$wrong" ] && ok "every locked entry lists its own services, every table whole" \
  || fail "entries with another's or missing tables:"$'\n'"$(sed 's/^/  | /' <<<"$wrong")"

faults="$(attribution "$list" "$conf")"
[ -z "$faults" ] && ok "every service of the channel file under its own entry's frequency, once" \
  || fail "channel file:"$'\n'"$(sed 's/^/  | /' <<<"$faults")"

# libdvbv5 reads the channel file back whole: the same services on the same transponders.
if dvb-format-convert -I DVBV5 -O DVBV5 "$conf" "$work/astra-back.conf" >"$work/convert.log" 2>&1 &&
   [ "$(services "$conf" | wc -l)" -eq 114 ] && [ "$(services "$conf")" = "$(services "$work/astra-back.conf")" ]; then
  ok "dvb-format-convert reads the 114 channels back as written"
else
  fail "dvb-format-convert did not read the channel file back: $(tail -3 "$work/convert.log")"
fi
finish
