#!/usr/bin/env bash
# One dtv-scan-tables list scanned whole against the sky made from it, for the long run over
# every list (scripts/scan-every-list.sh): every locked entry its own transport stream with
# every table and its two services, every service of the channel file under its own entry
# once, the file read back by libdvbv5's reader. Prints one line:
#   LIST LNB entries=N tuned=N locked=N services=N not_receivable=N repeats=N faults=N
# then each fault indented.
# Usage: scan_whole_list.sh PREFIX DEMO_DIR LIST LNB PORT
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/channel_attribution.sh"
list="$3" lnb="$4" port="$5"
conf="$work/channels.conf"
out="$(cd "$demo" && TRELL_SIM_SATELLITE="$(winpath "$list")" "$run" "$prefix" ./$tool scan "$(winpath "$list")" \
  --lnb "$lnb" --port "$port" --json -o "$(winpath "$conf")" 2>"$work/err"; echo "rc=$?")"
rc="${out##*rc=}"
json="$(printf '%s\n' "${out%rc=*}" | tr -d '\r' | grep '^{')"
faults=()
totals="$(jq -r 'select(.transponders) | "entries=\(.transponders) tuned=\(.tuned) locked=\(.locked) services=\(.services) not_receivable=\(.not_receivable | add) repeats=\(.repeats | add)"' <<<"$json")"
tuned="$(jq -r 'select(.transponders) | .tuned' <<<"$json")"
case "$rc" in
  0) ;;
  1) [ "${tuned:-0}" -eq 0 ] || faults+=("exit 1 with $tuned entries tuned") ;;
  *) faults+=("exit $rc: $(tr -d '\r' <"$work/err" | grep -v '^simcard: .*: skipped$' | tail -2)") ;;
esac
while read -r f; do [ -n "$f" ] && faults+=("$f"); done < <(jq -r '
  select(.receivable == true and .duplicate_of == null)
  | if .locked != true then "entry \(.index) \(.frequency_khz) \(.polarization): no lock"
    elif .complete != true or .transport_stream_id != .index
      or ([.services[].service_id] != [.index * 10 + 1, .index * 10 + 2]) then
      "entry \(.index): \({complete, missing, transport_stream_id, other_transponder, same_transport_stream_as} | tostring)"
    else empty end' <<<"$json")
if [ -s "$conf" ]; then
  while read -r f; do [ -n "$f" ] && faults+=("$f"); done < <(attribution "$list" "$conf")
  if ! dvb-format-convert -I DVBV5 -O DVBV5 "$conf" "$work/back.conf" >"$work/convert.log" 2>&1 ||
     [ "$(services "$conf")" != "$(services "$work/back.conf")" ]; then
    faults+=("dvb-format-convert did not read the channel file back: $(tail -1 "$work/convert.log")")
  fi
fi
echo "$(basename "$list") $lnb ${totals:-no totals} faults=${#faults[@]}"
for f in "${faults[@]}"; do echo "  $f"; done
[ "${#faults[@]}" -eq 0 ]
