#!/usr/bin/env bash
# trellhost signal --watch on a terminal, as a user aligning a dish sees it: the tool runs in a
# tmux pane (a pseudo-terminal, which Wine's console draws on), and the pane is read once the
# run has ended: the meter is one line redrawn in place as wide as the pane, LOCK in colour,
# and NO LOCK when the signal goes, the peak's mark held where the strongest reading was; Ctrl+C
# typed at it ends the watch with 130.
# --tone's pitch, told by -v where the output is no terminal, follows the readings.
# Usage: trellhost_watch.sh PREFIX DEMO_DIR
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
W() { winpath "$work/$1"; }
fail() { failures=$((failures + 1)); echo "FAIL $*"; }
ok() { echo "ok   $*"; }

# A server of this script's own, so no one else's panes are read or ended.
pane() { tmux -S "$work/tmux" "$@"; }
at_exit "tmux -S '$work/tmux' kill-server 2>/dev/null"
columns=100
sky="$demo/transponders.txt"
# The signal goes 1.5 s after the lock, and stays away.
sed 's/^lock-delay-ms .*/lock-delay-ms 100\nfade 1500 600000/' "$sky" >"$work/goes.txt"
tune=(signal --freq 11778 --pol V --sr 27500 --port 1)
strength=78  # the transponder's 200 of 255, as the plug-in reports it

pane_says() { pane capture-pane -p -t "$1" | grep -Eq "$2"; }

# Starts the tool in a pane $columns wide.
start_in_pane() {  # NAME SKY ("" for the demo's) ARGS...
  local name="$1" satellite="$2"
  shift 2
  local command="cd $(printf '%q' "$demo") && "
  [ -n "$satellite" ] && command+="TRELL_SIM_SATELLITE=$(printf '%q' "$satellite") "
  command+="$(printf '%q ' "$run" "$prefix" "./$tool" "$@"); echo rc=\$?; sleep 600"
  pane new-session -d -s "$name" -x "$columns" -y 20 "$command" 8>&- 9>&-
}

# Waits for the run in the pane to end; the pane's text, colours as escape sequences, in
# $work/NAME.pane. The bound is generous: the pane is polled, not slept on.
end_of_pane() {  # NAME
  eventually pane_says "$1" '^rc=[0-9]' || fail "$1: the run in the pane did not end"
  pane capture-pane -p -e -t "$1" -S -100 >"$work/$1.pane"
  pane kill-session -t "$1"
}
run_in_pane() { start_in_pane "$@" && end_of_pane "$1"; }

# The pane's lines as read, colours taken out.
seen() { sed 's/\x1b\[[0-9;]*m//g' "$work/$1.pane"; }

# The bar a meter line should hold for a strength and a peak, in the bar's own width.
bar_of() {  # WIDTH STRENGTH PEAK
  local width="$1" filled=$(($2 * $1 / 100)) mark=$(($3 * $1 / 100 - 1)) bar="" i
  for ((i = 0; i < width; i++)); do
    if [ "$i" -eq "$mark" ]; then bar+="|"; elif [ "$i" -lt "$filled" ]; then bar+="#"; else bar+="."; fi
  done
  printf '%s' "$bar"
}

# One meter line, the last reading's: LABEL, QUALITY, STRENGTH% and the peak's mark at PEAK%,
# as wide as the pane leaves it.
judge_meter() {  # RUN CASE WANT_RC LABEL QUALITY STRENGTH PEAK
  local name="$1" case="$2" want="$3" label="$4" quality="$5" strength="$6" peak="$7" lines line rc bar
  rc="$(seen "$name" | sed -n 's/^rc=//p')"
  lines="$(seen "$name" | grep -Ec '^(NO )?LOCK ')"
  line="$(seen "$name" | grep -E '^(NO )?LOCK ' | tail -n 1)"
  line="${line%'^C'}"  # the terminal's echo of a Ctrl+C typed at it
  bar="${line#*[}"
  bar="${bar%%]*}"
  local want_line
  want_line="$(printf '%-7s  quality %3u  [%s] %3u%%  peak %3u%%' "$label" "$quality" "$(bar_of ${#bar} "$strength" "$peak")" \
    "$strength" "$peak")"
  local bad=""
  [ "$rc" = "$want" ] || bad="exit code $rc, wanted $want"
  [ "$lines" -eq 1 ] || bad="${bad:+$bad; }$lines meter lines, not one redrawn in place"
  [ "$line" = "$want_line" ] || bad="${bad:+$bad; }the meter reads '$line', not '$want_line'"
  # As wide as the pane, less the colour's sequences it leaves room for: the width was read.
  [ "${#line}" -ge $((columns - 12)) ] && [ "${#line}" -lt "$columns" ] ||
    bad="${bad:+$bad; }a meter of ${#line} columns in a pane of $columns"
  if [ -n "$bad" ]; then
    fail "$case: $bad"
    sed 's/^/  | /' "$work/$name.pane"
  else
    ok "$case"
  fi
}

# ---- the meter on a terminal ----
run_in_pane locked "" "${tune[@]}" --watch --count 10 -v
judge_meter locked "a watch on a terminal: one line, LOCK, the bar and its peak" 0 LOCK 180 $strength $strength
seen locked | grep -q "^watch: a reading every 200 ms, a meter $columns columns wide" &&
  ok "a terminal's watch reads every 200 ms across the pane's width" ||
  fail "the watch's own line: $(seen locked | grep '^watch')"
grep -q $'\x1b''\[[0-9;]*32mLOCK' "$work/locked.pane" && ok "LOCK in green" ||
  fail "LOCK is not green: $(grep LOCK "$work/locked.pane" | cat -v)"

# Twelve readings 200 ms apart end well inside the fade, and well inside the peak's hold.
run_in_pane goes "$(W goes.txt)" "${tune[@]}" --watch --count 12 -q
judge_meter goes "the signal gone: NO LOCK, an empty bar, the peak held where it was" 1 "NO LOCK" 0 0 $strength

# Ctrl+C typed at the meter ends the watch with 130, the meter's last reading kept on its line.
start_in_pane interrupted "" "${tune[@]}" --watch -q
if eventually pane_says interrupted '^LOCK '; then
  pane send-keys -t interrupted C-c
  end_of_pane interrupted
  judge_meter interrupted "Ctrl+C at the meter: 130, its line kept" 130 LOCK 180 $strength $strength
else
  fail "the watch to interrupt never showed its meter"
fi

# ---- the tone, told where the output is no terminal ----
table <<'TABLE'
--tone follows the lock and the strength	1	^watch: a reading every 500 ms, a line each$|^tone: 1648 Hz$|^tone: silent \(no lock\)$|^locked +quality 180|^no lock	TRELL_SIM_SATELLITE="$(W goes.txt)" signal --freq 11778 --pol V --sr 27500 --port 1 --watch --count 8 --tone -v
--tone needs --watch	2	--tone requires --watch	signal --freq 11778 --pol V --sr 27500 --tone
TABLE

finish
