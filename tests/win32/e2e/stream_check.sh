# Shared by the capture scripts: a capture compared with the transponder's own packets, and
# what ffprobe reads in it. Sourced after ../cli_check.sh, with TSGEN.exe as $3.
tsgen="$3"
sky="$demo/transponders.txt"

# The transponder's own packets, null packets left out, as the generator makes them from lock.
reference() {  # FREQ PACKETS OUT
  "$run" "$prefix" "$tsgen" "$(winpath "$sky")" "$1" "$2" "$(winpath "$3")" --no-null
}
same_packets() {  # NAME CAPTURE FREQ PACKETS
  reference "$3" "$4" "$work/reference.ts"
  if ! cmp -s "$2" "$work/reference.ts"; then
    failures=$((failures + 1))
    echo "FAIL $1: the capture is not the transponder's packets in order ($(cmp "$2" "$work/reference.ts" 2>&1))"
  else
    echo "ok   $1: the transponder's packets in order"
  fi
}
probe_has() {  # NAME FILE WANT...
  local name="$1" file="$2" got
  shift 2
  got="$(ffprobe -v error -show_entries program=program_id:program_tags=service_name:stream=id,codec_name -of compact "$file" 2>&1)"
  for want in "$@"; do
    grep -q -- "$want" <<<"$got" || { failures=$((failures + 1)); echo "FAIL $name: ffprobe lacks $want in: $got"; }
  done
}
