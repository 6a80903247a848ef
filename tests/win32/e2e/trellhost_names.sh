#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite: the
# transponder whose service names are written in eight character tables, scanned into a
# channel file that holds them in UTF-8, as dvbv5-scan writes them, and that libdvbv5's
# dvb-format-convert reads back with the same names.
# Usage: trellhost_names.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }

cat >"$work/world.conf" <<'CONF'
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 12380000
	POLARIZATION = VERTICAL
	SYMBOL_RATE = 27500000
CONF
# The names as transponders.txt gives them, in program order.
names='Télé Monde
Первый канал
ΕΡΤ Ελλάδα
Türkşat
Łódź TV
中文台
東方衛視
Ελληνικά ✓'

table <<'TABLE'
scan: each table's names read as UTF-8	0	^  service 701: "Télé Monde" \(Trell World\)|^  service 702: "Первый канал"|^  service 703: "ΕΡΤ Ελλάδα"|^  service 704: "Türkşat"|^  service 705: "Łódź TV"|^  service 706: "中文台"|^  service 707: "東方衛視"|^  service 708: "Ελληνικά ✓"|^scan: 1 entry: 1 tuned, 1 locked \(1 with every table\); 8 services written to	scan "$(W world.conf)" --port 2 -o "$(W world-channels.conf)"
scan --json: the names as JSON strings	0	"services":\[\{"name":"Télé Monde",.*\{"name":"Первый канал",.*\{"name":"東方衛視",	scan "$(W world.conf)" --port 2 --json -o "$(W world-channels2.conf)"
TABLE

# The entries' names of a dvbv5 channel file, one a line.
entry_names() { tr -d '\r' <"$1" | sed -n 's/^\[\(.*\)\]$/\1/p'; }

written="$(entry_names "$work/world-channels.conf")"
if [ "$written" = "$names" ]; then
  printf 'ok   the channel file names the services in UTF-8\n'
else
  failures=$((failures + 1))
  printf 'FAIL the channel file names:\n%s\n' "$written"
fi
if dvb-format-convert -I DVBV5 -O DVBV5 "$work/world-channels.conf" "$work/converted.conf" >"$work/convert.out" 2>&1 &&
   [ "$(entry_names "$work/converted.conf")" = "$names" ]; then
  printf 'ok   dvb-format-convert reads the channel file back with the same names\n'
else
  failures=$((failures + 1))
  printf 'FAIL dvb-format-convert: %s\n%s\n' "$(cat "$work/convert.out")" "$(entry_names "$work/converted.conf" 2>/dev/null)"
fi
finish
