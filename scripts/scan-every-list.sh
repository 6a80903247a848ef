#!/usr/bin/env bash
# The long run of the scan over every list of dtv-scan-tables' dvb-s folder (or the lists
# given), each against the sky made from it, on the build's pool of Wine prefixes at once:
# a list's Ku band entries with the universal LNB on port 1, its C band ones with the c-band
# LNB on port 2, as the sky places them. One line per list and LNB, its faults below it, and
# the totals at the end; exit 1 when any list has a fault.
# Usage: scan-every-list.sh BUILD_DIR [LIST...]   (make soak-scan)
set -u
build="$(cd "$1" && pwd)"
shift
here="$(cd "$(dirname "$0")" && pwd)"
lists=("$@")
[ "${#lists[@]}" -gt 0 ] || lists=(/usr/share/dvb/dvb-s/*)
# The pool CTest's wine_prefix_up brings up (make soak-scan does).
pool="$build/wineprefix"
log="$(mktemp "${TMPDIR:-/tmp}/scan-every-list.XXXXXX")"
trap 'rm -f "$log"' EXIT

# The passes a list needs: "LIST LNB PORT" per band it has entries in.
passes="$(for list in "${lists[@]}"; do
  awk -v list="$list" -F= '
    toupper($1) ~ /^[ \t]*FREQUENCY[ \t]*$/ { f = $2 + 0; if (f >= 10700000 && f <= 12750000) ku = 1; if (f >= 3400000 && f <= 4200000) c = 1 }
    END { if (ku) print list, "universal", 1; if (c) print list, "c-band", 2; if (!ku && !c) print list, "none", 0 }' "$list"
done)"
awk '$2 == "none" { n = split($1, p, "/"); print p[n] " none: no entry in the band of any preset" }' <<<"$passes" | tee "$log"
while read -r list lnb port; do
  [ "$lnb" = none ] || printf '%s\0%s\0%s\0' "$list" "$lnb" "$port"
done <<<"$passes" | xargs -0 -r -n 3 -P 4 sh -c '
  "$0/wine-pool.sh" "$1" 4 "$2" @PREFIX@ "$3" "$4" "$5" "$6"' "$here" "$pool" \
  "$here/../tests/win32/e2e/scan_whole_list.sh" "$build/demo" | tee -a "$log"

awk '
  / faults=/ {
    passes++
    if (!($1 in seen)) lists++
    for (i = 3; i <= NF; i++) {
      split($i, kv, "=")
      if (kv[1] != "entries" || !($1 in seen)) sum[kv[1]] += kv[2]
    }
    seen[$1] = 1
    if ($NF != "faults=0") bad++
  }
  / none:/ { none++ }
  END {
    printf "scan of every list: %d lists in %d passes, %d with no entry in a preset'"'"'s band; %d entries, ", lists, passes, none, sum["entries"]
    printf "%d tuned, %d locked, %d services, %d repeats; %d faults in %d passes\n", sum["tuned"], sum["locked"],
      sum["services"], sum["repeats"], sum["faults"], bad
    exit bad > 0
  }' "$log"
