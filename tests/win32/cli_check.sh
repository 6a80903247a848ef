# Shared by the command-line tools' end-to-end scripts: runs the tool ($tool) under Wine in the
# demo folder and checks exit codes and output. Sourced with PREFIX DEMO_DIR as $1 $2.
prefix="$1"
demo="$2"
# Found from this file, not from the script that sources it, which may sit in a subfolder.
run="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/wine-run.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/cli_test.XXXXXX")"
# What a script leaves behind besides $work (a mount, a terminal session), undone at its end
# before $work goes: at_exit COMMAND...
cleanups=()
at_exit() { cleanups+=("$*"); }
trap 'for c in "${cleanups[@]}"; do eval "$c"; done; rm -rf "$work"' EXIT
failures=0

# A Unix path as the Windows path Wine gives it on drive Z:.
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# check NAME WANT_RC "PATTERN|PATTERN..." -- ARGS...: every |-separated extended regex must match
# a line of stdout+stderr, and one written !REGEX must match none. Returns 1 when the case failed.
check() {
  local name="$1" want="$2" patterns="$3"
  shift 4
  local out rc
  # The console's CR LF line ends become plain ones.
  out="$(cd "$demo" && "$run" "$prefix" ./$tool "$@" 2>&1; echo "rc=$?")"
  rc="${out##*rc=}"
  out="$(printf '%s\n' "${out%rc=*}" | tr -d '\r')"
  local bad=""
  [ "$rc" -eq "$want" ] || bad="exit code $rc, wanted $want"
  local IFS='|'
  for p in $patterns; do
    [ -z "$p" ] && continue
    if [ "${p:0:1}" = "!" ]; then
      printf '%s\n' "$out" | grep -Eq -- "${p:1}" && bad="${bad:+$bad; }a line matches /${p:1}/"
    else
      printf '%s\n' "$out" | grep -Eq -- "$p" || bad="${bad:+$bad; }no line matches /$p/"
    fi
  done
  if [ -n "$bad" ]; then
    failures=$((failures + 1))
    printf 'FAIL %s: %s\n  %s %s\n%s\n' "$name" "$bad" "$tool" "$*" "$(printf '%s\n' "$out" | sed 's/^/  | /')"
    return 1
  fi
  printf 'ok   %s\n' "$name"
}

# table: runs every line of standard input as one case, tab-separated:
#   NAME <tab> EXIT CODE <tab> PATTERNS (as check takes them) <tab> ARGUMENTS
# ARGUMENTS are shell words (quotes and $variables work); leading VAR=value words are the
# case's own environment. Blank lines and lines starting with # are skipped.
table() {
  local name rc patterns args
  while IFS=$'\t' read -r name rc patterns args; do
    [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
    (
      eval "words=($args)"
      while [ "${#words[@]}" -gt 0 ] && [[ "${words[0]}" =~ ^[A-Z_]+= ]]; do
        export "${words[0]}"
        words=("${words[@]:1}")
      done
      check "$name" "$rc" "$patterns" -- "${words[@]}" </dev/null
    ) || failures=$((failures + 1))
  done
}

# The running tool's own process, for a signal: Wine runs it under its Windows name. Only the
# Windows process itself (its command line begins with the tool, unlike the runner script
# around it), and only one of this run's prefix (other tests run the same tool at once).
tool_pid() {  # MARK, a word of its command line
  local p
  for p in $(pgrep -f "^[^ ]*$tool .*$1"); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && { echo "$p"; return; }
  done
  return 1
}

# Polls a condition every 0.1 s for up to 120 s, far beyond what any run of these scripts
# needs on a busy machine; false when it never held.
eventually() {
  local i
  for ((i = 0; i < 1200; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Ctrl+C typed at a --json scan of the demo's list over its sky slowed to 1.5 s a lock, once the
# first entry's services are out, while later ones are being tuned: its standard output in
# $work/ctrlc.out, its standard error in $work/ctrlc.err, its exit status in $work/ctrlc.rc.
interrupted_scan() {  # CHANNEL_FILE, a name in $work
  sed 's/^lock-delay-ms .*/lock-delay-ms 1500/' "$demo/transponders.txt" >"$work/slow.txt"
  (cd "$demo" && TRELL_SIM_SATELLITE="$(winpath "$work/slow.txt")" "$run" "$prefix" ./$tool scan scan_list.conf \
    --json -o "$(winpath "$work/$1")" >"$work/ctrlc.out" 2>"$work/ctrlc.err"; echo $? >"$work/ctrlc.rc") &
  eventually grep -qs '"index":1,.*"services":\[{' "$work/ctrlc.out"
  kill -INT "$(tool_pid "$1")" 2>/dev/null
  wait
}

# A disk really full: a tmpfs of SIZE at DIR, anyone's to write, unmounted at the end. Only
# root may mount one (CI runs as root on a clean machine): false elsewhere, why in
# $work/mount.err, and the script skips its full-disk cases saying so.
full_disk() {  # DIR SIZE
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2,mode=0777" trell-full "$1" 2>"$work/mount.err" || return 1
  at_exit "umount -l '$1' 2>/dev/null"
}

# Absent: a path that must not exist after a case.
absent() {
  if [ -e "$1" ] || compgen -G "$1*" >/dev/null; then
    failures=$((failures + 1))
    printf 'FAIL %s exists\n' "$1"
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
  fi
  echo "all cases passed"
}
