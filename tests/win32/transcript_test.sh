#!/usr/bin/env bash
# The demos print each command with shell_words: the printed line, read back by bash, must give
# the very words that ran (a name with a space one word, a Windows path with its backslashes),
# and a word that needs no quotes is printed as typed.
set -u
. "$(dirname "$0")/../../scripts/transcript.sh"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/transcript_test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0
ok() { printf 'ok   %s\n' "$1"; }
fail() { failures=$((failures + 1)); printf 'FAIL %s\n' "$*"; }

round_trip() {  # WORD...: printed, then read back by bash, word for word
  local printed
  printed="$(shell_words "$@")"
  # Read back in a scratch folder: a line quoted wrong must not write beside the test.
  local -a back
  mapfile -d '' back < <(cd "$scratch" && eval "printf '%s\\0' $printed")
  local i same=1
  [ "${#back[@]}" -eq "$#" ] || same=0
  for ((i = 0; same && i < $#; i++)); do
    [ "${back[i]}" = "${@:i+1:1}" ] || same=0
  done
  [ "$same" -eq 1 ] && ok "read back: $printed" || fail "$printed reads back as ${#back[@]} words: ${back[*]}"
}
round_trip trellhost.exe tune "Kavelo Film" -c channels.conf
round_trip 'Z:\usr\share\dvb\dvb-s\Hotbird-13.0E' '/HOSTDIR=C:\Host App\Devices'
round_trip "" "it's" '"quoted"' '$HOME' '*.ts' '`date`' 'a;b|c&d' '(x)' '<in' '>out' '!1' '~' '#' \
  $'tab\there' $'two\nlines' "'"

printed="$(shell_words wine trellhost.exe scan transponders.txt -o - --port=2 0x50 TRELL_SIM_KEYS=../keys.txt)"
[ "$printed" = "wine trellhost.exe scan transponders.txt -o - --port=2 0x50 TRELL_SIM_KEYS=../keys.txt" ] \
  && ok "plain words printed as typed" || fail "plain words printed as: $printed"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
