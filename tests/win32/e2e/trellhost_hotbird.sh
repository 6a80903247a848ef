#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder: a scan of a real satellite's list,
# Hotbird 13.0E from dtv-scan-tables, with the simulated sky made from the whole list. Each
# tune takes the plug-in's 300 ms, so the list is scanned in PARTS, each a test of its own.
# Usage: trellhost_hotbird.sh PREFIX DEMO_DIR PART PARTS
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }
hotbird=/usr/share/dvb/dvb-s/Hotbird-13.0E
part="$3" parts="$4"

# Part PART of the list's entries, as a list of its own (its comment lines dropped).
awk -v part="$part" -v parts="$parts" '
  /^\[CHANNEL\]/ { n++ }
  n > 0 { block[n] = block[n] $0 "\n" }
  END { for (i = 1; i <= n; i++) if (int((i - 1) * parts / n) == part - 1) printf "%s", block[i] }
' "$hotbird" >"$work/part.conf"
entries=$(grep -c '^\[CHANNEL\]' "$work/part.conf")
dvbs2=$(grep -c 'DELIVERY_SYSTEM = DVBS2' "$work/part.conf")
# The sky made from a list puts every DVB-S entry in it with two services.
locked=$((entries - dvbs2))
want="^\{\"channel_file\":\".*\",\"locked\":$locked,\"services\":$((2 * locked)),\"transponders\":$entries\}"

hb="$(cd "$demo" && TRELL_SIM_SATELLITE="$(winpath "$hotbird")" "$run" "$prefix" ./$tool scan "$(W part.conf)" \
  --port 1 --json -o "$(W hotbird.conf)" 2>&1)"
unreceivable=$(grep -c '"reason":"delivery system DVBS2","receivable":false' <<<"$hb")
if grep -Eq "$want" <<<"$hb" && [ "$unreceivable" -eq "$dvbs2" ]; then
  echo "ok   scan of Hotbird 13.0E, part $part of $parts: $locked of $entries locked, the $dvbs2 DVB-S2 ones not tuned"
else
  failures=$((failures + 1))
  echo "FAIL scan of Hotbird 13.0E, part $part of $parts ($unreceivable not receivable, wanted $dvbs2; /$want/):"
  tail -3 <<<"$hb" | sed 's/^/  | /'
fi

finish
