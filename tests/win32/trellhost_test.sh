#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# each case runs one subcommand and checks its exit code, its output and the files it leaves.
# Usage: trellhost_test.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/cli_check.sh"
tsgen="$3"

# ---- identification and usage ----
check "info shows the record and the capabilities" 0 \
  '^device: +Kavelo Trell DM1105 DVB-S1$|^info codes: +0x01000100 0x01010000 0 1$|^capabilities: bytes 1 12 30 40 50 70 0 60, values 0 1 1 65535$' -- info
check "no command is a usage error" 2 '^usage: trellhost COMMAND' --
check "unknown command" 2 "unknown command 'scan'" -- scan
check "help of a subcommand" 0 '^usage: trellhost capture|--start-timeout' -- capture --help
check "missing polarization" 2 'missing --pol' -- tune --freq 11778 --sr 27500
check "port out of range" 2 "bad DiSEqC port '5'" -- tune --freq 11778 --pol V --sr 27500 --port 5
check "unknown option" 2 'unknown option --polarity' -- tune --polarity V
check "stray argument" 2 "unexpected argument '11778'" -- tune 11778

# ---- tuning the simulated satellite ----
check "Ku high band, port 1" 0 \
  '^diseqc: port 1 \(E0 10 38 F1\): sent$|^tune: 11778.000 MHz V 27500 ksym/s, LNB universal .*: locked$|^signal: locked, quality 180, strength 78%$' \
  -- tune --freq 11778 --pol V --sr 27500 --port 1
check "Ku low band, port 1" 0 'quality 150, strength 66%' -- tune --freq 10971 --pol H --sr 29700 --port 1
check "port 2 of the switch" 0 '^diseqc: port 2 \(E0 10 38 F7\)|quality 170, strength 74%' \
  -- tune --freq 12188 --pol H --sr 27500 --port 2
check "C-band LNB on port 3" 0 'LNB c-band \(LOF 5150 MHz\): locked|quality 120, strength 54%' \
  -- tune --freq 3840 --pol H --sr 3000 --port 3 --lnb c-band
check "sub-MHz frequency within the search" 0 ': locked$' -- tune --freq 11779.5 --pol V --sr 27500 --port 1
check "nothing at that frequency" 1 ': no lock$|^signal: no lock$' -- tune --freq 11000 --pol H --sr 27500 --port 1
check "transponder of another port" 1 ': no lock$' -- tune --freq 12188 --pol H --sr 27500 --port 1
check "wrong polarization" 1 ': no lock$' -- tune --freq 11778 --pol H --sr 27500 --port 1
check "C-band transponder through the universal preset" 1 ': no lock$' -- tune --freq 3840 --pol H --sr 3000 --port 3

# ---- signal ----
check "signal without a tune" 1 '^signal: no lock$' -- signal
check "signal --watch, three readings" 0 \
  '^locked +quality 180 +strength  78% \[#{23}\.{7}\]$' \
  -- signal --freq 11778 --pol V --sr 27500 --port 1 --watch --count 3 --interval 20
out_lines=$(cd "$demo" && "$run" "$prefix" ./$tool signal --freq 11778 --pol V --sr 27500 --port 1 \
  --watch --count 3 --interval 20 2>&1 | grep -c '^locked ')
[ "$out_lines" -eq 3 ] || { failures=$((failures + 1)); echo "FAIL signal --count 3 gave $out_lines readings"; }

# A demodulator slower than the plug-in's 300 ms: the tune says no lock, the signal comes later.
sed 's/^lock-delay-ms .*/lock-delay-ms 700/' "$demo/transponders.txt" >"$work/slow.txt"
TRELL_SIM_SATELLITE="$(winpath "$work/slow.txt")" \
  check "lock slower than the tune's pause" 0 ': no lock$|^no lock .*\[\.{30}\]$|^locked +quality 180' \
  -- signal --freq 11778 --pol V --sr 27500 --port 1 --watch --count 8 --interval 100
export -n TRELL_SIM_SATELLITE 2>/dev/null

printf 'tp 11778 V 27500 1 200 180 4000 101:0x100:0x101\n' >"$work/broken.txt"
TRELL_SIM_SATELLITE="$(winpath "$work/broken.txt")" \
  check "unreadable table: no signal, and why" 1 'simcard: .*broken.txt line 1: program .*NUMBER:PMTPID|: no lock$' \
  -- tune --freq 11778 --pol V --sr 27500 --port 1

# ---- remote keys: the shipped script, pressed by the simulated card ----
keys_script="$(cd "$(dirname "$0")/../../sim/data" && pwd)/remote_keys.txt"
TRELL_SIM_KEYS="$(winpath "$keys_script")" \
  check "keys from a script arrive as host commands" 0 '^key: host command 1$|^keys: 5 received$' \
  -- keys --count 5 --seconds 20
commands=$(cd "$demo" && TRELL_SIM_KEYS="$(winpath "$keys_script")" "$run" "$prefix" ./$tool keys \
  --count 5 --seconds 20 2>&1 | tr -d '\r' | sed -n 's/^key: host command //p' | tr '\n' ' ')
[ "$commands" = "1 2 3 15 25 " ] || { failures=$((failures + 1)); echo "FAIL keys arrived as '$commands'"; }
check "keys stops after its time" 0 '^keys: 0 received$' -- keys --seconds 1

# ---- capture ----
check "capture without lock writes nothing" 1 'no lock: nothing captured' \
  -- capture --freq 11000 --pol H --sr 27500 --port 1 --out "$(winpath "$work/nolock.ts")" --seconds 1
absent "$work/nolock.ts"
# The transponder's own packets, null packets left out, as the generator makes them from lock.
reference() {  # FREQ PACKETS OUT
  "$run" "$prefix" "$tsgen" "$(winpath "$demo/transponders.txt")" "$1" "$2" "$(winpath "$3")" --no-null
}
same_packets() {  # NAME CAPTURE FREQ PACKETS
  reference "$3" "$4" "$work/reference.ts"
  if ! cmp -s "$2" "$work/reference.ts"; then
    failures=$((failures + 1))
    echo "FAIL $1: the capture is not the transponder's packets in order ($(cmp "$2" "$work/reference.ts" 2>&1))"
  fi
}
probe_has() {  # NAME FILE WANT...
  local name="$1" file="$2" got
  shift 2
  got="$(ffprobe -v error -show_entries program=program_id:stream=id,codec_name -of compact "$file" 2>&1)"
  for want in "$@"; do
    grep -q -- "$want" <<<"$got" || { failures=$((failures + 1)); echo "FAIL $name: ffprobe lacks $want in: $got"; }
  done
}

check "capture of a two-program transponder" 0 \
  '^capture: 3000 packets, 0.56 MB in .*; first packet [0-9]+ ms after the tune began$|^continuity errors: 0, sync errors: 0, calls with a length other than 188: 0$|^pid 0x0000: |^pid 0x0311: |^written: ' \
  -- capture --freq 12188 --pol H --sr 27500 --port 2 --out "$(winpath "$work/two.ts")" --packets 3000
absent "$work/two.ts.part"
same_packets "capture of a two-program transponder" "$work/two.ts" 12188 3000
probe_has "capture of a two-program transponder" "$work/two.ts" 'program_id=301' 'program_id=302' \
  'codec_name=mpeg2video|id=0x301' 'codec_name=mp2|id=0x302' 'codec_name=mpeg2video|id=0x311' 'codec_name=mp2|id=0x312'

TRELL_SIM_STREAM_PACE=fast \
  check "capture as fast as the graph goes" 0 '^capture: 40000 packets|^continuity errors: 0, sync errors: 0' \
  -- capture --freq 11778 --pol V --sr 27500 --port 1 --out "$(winpath "$work/fast.ts")" --packets 40000
same_packets "capture as fast as the graph goes" "$work/fast.ts" 11778 40000

check "capture of the C-band transponder for a second" 0 '^capture: [0-9]+ packets, .* in 1\.[0-9]+ s|^pid 0x0501: ' \
  -- capture --freq 3840 --pol H --sr 3000 --port 3 --lnb c-band --out "$(winpath "$work/c.ts")" --seconds 1
probe_has "capture of the C-band transponder" "$work/c.ts" 'program_id=501' 'codec_name=mpeg2video|id=0x501'

TRELL_SIM_SATELLITE="$(winpath "$work/slow.txt")" \
  check "capture whose lock comes after the tune" 1 'no lock: nothing captured' \
  -- capture --freq 11778 --pol V --sr 27500 --port 1 --out "$(winpath "$work/late.ts")" --seconds 1
absent "$work/late.ts"

check "capture needs a file" 2 'missing --out' -- capture --freq 11778 --pol V --sr 27500
check "capture takes seconds or packets" 2 'not both' \
  -- capture --freq 11778 --pol V --sr 27500 --out x.ts --seconds 1 --packets 10

finish
