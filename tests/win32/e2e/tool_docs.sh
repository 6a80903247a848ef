#!/usr/bin/env bash
# The tools' reference pages, docs/trellhost.md and docs/trelli2c.md, hold each tool's --help
# and each of its commands' --help word for word: this script makes the pages from the tools
# and fails where a page differs. With --write it puts the pages it made in place.
# Usage: tool_docs.sh PREFIX DEMO_DIR [--write]
set -u
tool=trellhost.exe
source "$(dirname "$0")/../cli_check.sh"
docs="$(cd "$(dirname "$0")/../../../docs" && pwd)"
write="${3:-}"

help_of() {  # TOOL WORDS...
  local t="$1"
  shift
  (cd "$demo" && "$run" "$prefix" "./$t.exe" "$@" 2>&1 </dev/null) | tr -d '\r'
}

page() {  # TOOL WHAT COMMAND...
  local t="$1" what="$2" c
  shift 2
  printf '# %s\n\n%s\n\n' "$t" "$what"
  printf 'This page is `%s --help` and each command'"'"'s `--help`, word for word; the test\n' "$t"
  printf '`tool_docs` makes it from the tool and fails where it differs (`tests/win32/e2e/tool_docs.sh\n'
  printf 'PREFIX DEMO_DIR --write` puts a new one in place).\n'
  printf '\n## %s\n\n```text\n%s\n```\n' "$t" "$(help_of "$t" --help)"
  for c in "$@"; do
    printf '\n## %s %s\n\n```text\n%s\n```\n' "$t" "$c" "$(help_of "$t" "$c" --help)"
  done
}

check_page() {  # TOOL WHAT COMMAND...
  local t="$1"
  page "$@" >"$work/$t.md"
  if [ "$write" = --write ]; then
    cp "$work/$t.md" "$docs/$t.md"
    echo "wrote $docs/$t.md"
  elif diff -u "$docs/$t.md" "$work/$t.md" >"$work/$t.diff"; then
    echo "ok   docs/$t.md is the tool's --help"
  else
    failures=$((failures + 1))
    echo "FAIL docs/$t.md differs from what the tool says (- the page, + the tool):"
    sed 's/^/  | /' "$work/$t.diff"
  fi
}

check_page trellhost "A DVB host for Kavelo_Trell.dll on the command line: it loads the plug-in as a host
application does, so it runs the same on a real card and on the simulated one." \
  info tune signal capture scan keys
check_page trelli2c "The card's I2C bus over I2C.dll, in the manner of i2c-tools." \
  detect dump get set backup restore transfer

finish
