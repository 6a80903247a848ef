#!/usr/bin/env bash
# trellhost's scan of a real satellite's list from dtv-scan-tables against the sky made from
# the same list: every service of the channel file under the entry that carries it, once;
# every locked entry's tables whole; the entries the list repeats scanned once; and the channel
# file read back by libdvbv5's own reader.
# Usage: trellhost_attribution.sh PREFIX DEMO_DIR LIST FROM TO LOCKED UNRECEIVABLE REPEATS
#   the sky is the whole LIST; the scan tunes its entries FROM to TO (a long list is scanned in
#   parts, each a test of its own). REPEATS: the repeated entries as JSON pairs [index, index
#   of the one scanned] within the part, e.g. [[28,27]].
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/channel_attribution.sh"
list="$3" from="$4" to="$5" locked="$6" unreceivable_want="$7" repeats_want="$8"
entries=$((to - from + 1))
name="$(basename "$list") entries $from to $to"
services_want=$((locked * 2))
conf="$work/channels.conf"
part="$work/part.conf"
awk -v from="$from" -v to="$to" '/^[ \t]*\[/ { n++ } n >= from && n <= to' "$list" >"$part"

ok() { echo "ok   $1"; }
fail() { failures=$((failures + 1)); echo "FAIL $1"; }

out="$(cd "$demo" && TRELL_SIM_SATELLITE="$(winpath "$list")" "$run" "$prefix" ./$tool scan "$(winpath "$part")" \
  --port 1 --json -o "$(winpath "$conf")" 2>&1; echo "rc=$?")"
rc="${out##*rc=}"
json="$(printf '%s\n' "${out%rc=*}" | tr -d '\r' | grep '^{')"
[ "$rc" -eq 0 ] && ok "scan of $name exits 0" || fail "scan of $name exits $rc"

totals="$(jq -c 'select(.transponders) | [.transponders, .locked, .services, .written]' <<<"$json")"
[ "$totals" = "[$entries,$locked,$services_want,true]" ] && ok "$locked of $entries locked, $services_want services written" \
  || fail "totals $totals, wanted [$entries,$locked,$services_want,true]"
unreceivable=$(jq -s '[.[] | select(.receivable == false)] | length' <<<"$json")
[ "$unreceivable" -eq "$unreceivable_want" ] && ok "the $unreceivable DVB-S2 entries not tuned" \
  || fail "$unreceivable entries not receivable, wanted $unreceivable_want"
repeats="$(jq -c -s '[.[] | select(.duplicate_of) | [.index, .duplicate_of]]' <<<"$json")"
[ "$repeats" = "$repeats_want" ] && ok "repeated entries $repeats scanned once" || fail "repeats $repeats, wanted $repeats_want"

# Each locked entry: its own transport stream, every table there, its two services named.
wrong="$(jq -c --argjson shift $((from - 1)) 'select(.locked == true) | (.index + $shift) as $n
  | select(.complete != true or .transport_stream_id != $n
  or .network != "Trell Sat" or ([.services[].service_id] != [$n * 10 + 1, $n * 10 + 2])
  or ([.services[].name] | index(null)) != null) | {index, complete, missing, transport_stream_id, other_transponder}' <<<"$json")"
[ -z "$wrong" ] && ok "every locked entry lists its own services, every table whole" \
  || fail "entries with another's or missing tables:"$'\n'"$(sed 's/^/  | /' <<<"$wrong")"

faults="$(attribution "$list" "$conf")"
[ -z "$faults" ] && ok "every service of the channel file under its own entry's frequency, once" \
  || fail "channel file:"$'\n'"$(sed 's/^/  | /' <<<"$faults")"

# libdvbv5 reads the channel file back whole: the same services on the same transponders.
if dvb-format-convert -I DVBV5 -O DVBV5 "$conf" "$work/back.conf" >"$work/convert.log" 2>&1 &&
   [ "$(services "$conf" | wc -l)" -eq "$services_want" ] && [ "$(services "$conf")" = "$(services "$work/back.conf")" ]; then
  ok "dvb-format-convert reads the $services_want channels back as written"
else
  fail "dvb-format-convert did not read the channel file back: $(tail -3 "$work/convert.log")"
fi
finish
