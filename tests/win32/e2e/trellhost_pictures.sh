#!/usr/bin/env bash
# trellhost's pictures end to end under Wine: scan --svg and analyse --svg rendered by
# rsvg-convert, and what the PNG shows counted (svg_picture.py): the transponders by kind and
# row and the frequency axis's range; each PID's line and the faults' marks at their times.
# Usage: trellhost_pictures.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
tsgen="$3"
picture="$(dirname "$0")/svg_picture.py"
W() { winpath "$work/$1"; }

# drawn NAME SVG KIND ARGS...: SVG renders, and svg_picture.py KIND finds what ARGS want.
drawn() {
  local name="$1" svg="$2" kind="$3" said
  shift 3
  if ! said="$(rsvg-convert "$svg" -o "$svg.png" 2>&1)"; then
    failures=$((failures + 1))
    printf 'FAIL %s: rsvg-convert refuses %s\n%s\n' "$name" "$svg" "$(sed 's/^/  | /' <<<"$said")"
    return
  fi
  if said="$(python3 "$picture" "$kind" "$svg" "$svg.png" "$@" 2>&1)"; then
    printf 'ok   %s (%s)\n' "$name" "$(tr '\n' ';' <<<"$said")"
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n%s\n' "$name" "$(sed 's/^/  | /' <<<"$said")"
  fi
}

# On port 1: a transponder, the same again, one where nothing is, DVB-S2, another of the sky.
cat >"$work/table.conf" <<'CONF'
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 11778000
	POLARIZATION = VERTICAL
	SYMBOL_RATE = 27500000
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 11779000
	POLARIZATION = VERTICAL
	SYMBOL_RATE = 27500000
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 11000000
	POLARIZATION = HORIZONTAL
	SYMBOL_RATE = 27500000
[CHANNEL]
	DELIVERY_SYSTEM = DVBS2
	FREQUENCY = 11919000
	POLARIZATION = VERTICAL
	SYMBOL_RATE = 27500000
	MODULATION = PSK/8
[CHANNEL]
	DELIVERY_SYSTEM = DVBS
	FREQUENCY = 10971000
	POLARIZATION = HORIZONTAL
	SYMBOL_RATE = 29700000
CONF

table <<'TABLE'
scan --svg of a table with every kind of entry	0	^\[2/5\] .*the same transponder as entry 1|^\[3/5\] .*: no lock$|^scan: 5 entries: 3 tuned, 2 locked	scan "$(W table.conf)" --port 1 -t 0.5 -o "$(W kinds.conf)" --svg "$(W kinds.svg)"
scan --svg of the demo's sky, to a name in Cyrillic	0	^scan: 8 entries: 7 tuned, 7 locked	scan scan_list.conf -q -o "$(W sky.conf)" --svg "$(W небо.svg)"
scan --svg where it cannot be written tunes nothing	5	cannot write .*nodir.*: nothing scanned|!^\[1/	scan scan_list.conf -o "$(W sky2.conf)" --svg "$(W nodir/x.svg)"
TABLE
absent "$work/sky2.conf"
drawn "the kinds: 2 locked, 1 not locked, DVB-S2 hatched, the repeat framed" "$work/kinds.svg" band \
  --locked 2 --no-lock 1 --not-receivable 1 --repeats 1 --within 10971 11919
drawn "the demo's sky: C and Ku band, 7 locked, DVB-S2 hatched" "$work/небо.svg" band \
  --locked 7 --no-lock 0 --not-receivable 1 --repeats 0 --within 3840 12603
if grep -qF ">Trell Sat (the NIT's network name)<" "$work/kinds.svg" &&
  grep -Eq '>scanned [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} UTC<' "$work/kinds.svg"; then
  echo "ok   the satellite's name from the NIT and the date in the corner"
else
  failures=$((failures + 1))
  echo "FAIL the satellite's name and the date:"
  grep -E 'class="(title|date)"' "$work/kinds.svg" | sed 's/^/  | /'
fi

# Three seconds of 11778 V at 4 Mbit/s with an audio packet lost near 0.8 s, a PCR 300 ms
# ahead near 1.5 s (a jump there and one back at the next), two sync bytes wrong near 2.4 s.
"$run" "$prefix" "$tsgen" "$(winpath "$demo/transponders.txt")" 11778 8000 "$(W clean.ts)" >/dev/null
python3 - "$work/clean.ts" "$work/faults.ts" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
def pid(n): return ((data[n * 188 + 1] & 0x1F) << 8) | data[n * 188 + 2]
def find(start, want):
    n = start
    while not want(n): n += 1
    return n
lost = find(2000, lambda n: pid(n) == 0x102)
data[lost * 188:(lost + 1) * 188] = bytes([0x47, 0x1F, 0xFF, 0x10]) + b'\xff' * 184
def has_pcr(n): return data[n * 188 + 3] & 0x20 and data[n * 188 + 4] >= 7 and data[n * 188 + 5] & 0x10
p = find(4000, lambda n: pid(n) == 0x101 and has_pcr(n)) * 188
base = (data[p + 6] << 25 | data[p + 7] << 17 | data[p + 8] << 9 | data[p + 9] << 1 | data[p + 10] >> 7) + 27000
data[p + 6:p + 10] = bytes([base >> 25 & 0xFF, base >> 17 & 0xFF, base >> 9 & 0xFF, base >> 1 & 0xFF])
data[p + 10] = (data[p + 10] & 0x7F) | (base & 1) << 7
data[6500 * 188] = data[6501 * 188] = 0x46
open(sys.argv[2], 'wb').write(data)
PY

table <<'TABLE'
analyse --svg of a stream with faults planted	10	^1 TS_sync_loss +1 |^2 PCR_discontinuity_indicator_error +2 	analyse "$(W faults.ts)" --svg "$(W faults.svg)"
analyse --svg of the same stream clean	0	^passes: 	analyse "$(W clean.ts)" -q --svg "$(W clean.svg)"
analyse --svg where it cannot be written reads nothing	5	cannot write .*nodir.*: nothing analysed	analyse "$(W faults.ts)" --svg "$(W nodir/x.svg)"
TABLE
# Where the marks belong: the times the analysis itself gives each fault.
json="$(cd "$demo" && "$run" "$prefix" ./$tool analyse "$(W faults.ts)" --json 2>/dev/null)"
moments="$(python3 -c '
import json, sys
r = json.loads(sys.stdin.read())
kinds = {"Continuity_count_error": "continuity", "PCR_discontinuity_indicator_error": "pcr", "TS_sync_loss": "sync"}
for c in r["checks"]:
    if c["name"] in kinds and c["count"]:
        print("--moment %s@%.3f --moment %s@%.3f" % (kinds[c["name"]], c["first_s"], kinds[c["name"]], c["last_s"]))
print("--duration %.3f --lines %d" % (r["duration_s"], len(r["pids"])))
' <<<"$json")"
# shellcheck disable=SC2086
drawn "each PID a line, the faults marked at their times" "$work/faults.svg" rates $moments
drawn "a clean stream: ten PIDs' lines and no mark" "$work/clean.svg" rates --duration 3 --lines 10
finish
