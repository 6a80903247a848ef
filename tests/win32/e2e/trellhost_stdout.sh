#!/usr/bin/env bash
# trellhost.exe end to end under Wine, in the demo folder against the simulated satellite:
# the stream on standard output, byte for byte what a file capture holds, and a reader that
# closes the pipe ending the capture.
# Usage: trellhost_stdout.sh PREFIX DEMO_DIR TSGEN.exe
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
source "$(dirname "$0")/stream_check.sh"
channels="$(winpath "$(cd "$(dirname "$0")" && pwd)/channels.conf")"

# The same packets as a file capture of the transponder (trellhost_capture.sh compares those
# with the same reference), the summary on standard error.
(cd "$demo" && "$run" "$prefix" ./$tool capture --freq 12188 --pol H --sr 27500 --port 2 -o - --packets 3000 \
  >"$work/stdout.ts" 2>"$work/stdout.err")
same_packets "capture -o -" "$work/stdout.ts" 12188 3000
grep -q '^capture: 3000 packets' "$work/stdout.err" ||
  { failures=$((failures + 1)); echo "FAIL capture -o -: the summary is not on standard error"; sed 's/^/  | /' "$work/stdout.err"; }
# Until interrupted: the reader closing the pipe ends the capture, normally.
probe="$(cd "$demo" && "$run" "$prefix" ./$tool capture "Trell One" -c "$channels" -o - -q 2>"$work/pipe.err" |
  ffprobe -v error -show_entries program=program_id:program_tags=service_name -of compact - 2>&1; echo "rc=${PIPESTATUS[0]}")"
if grep -q 'program_id=101|tag:service_name=Trell One' <<<"$probe" && grep -q 'rc=0' <<<"$probe" &&
  grep -q '(reader closed)' "$work/pipe.err"; then
  echo "ok   capture -o - piped into ffprobe, ended by the reader"
else
  failures=$((failures + 1))
  echo "FAIL capture -o - into ffprobe: $probe"
  sed 's/^/  | /' "$work/pipe.err"
fi

finish
