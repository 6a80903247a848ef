#!/usr/bin/env bash
# Checks a PE DLL's export and import tables as objdump reads them.
#   check-pe.sh DLL --exports "A B ..." --imports "KERNEL32.dll ..." [--by-ordinal Hal.dll "3 17 ..."]
# A program with no exports gives --exports "". Fails when the exports are not exactly the
# names given (undecorated), when a DLL is imported that is not listed, or when the
# by-ordinal DLL is imported by name or with other ordinals than those given.
set -euo pipefail
dll="$1"; shift
exports=""; imports=""; ord_dll=""; ordinals=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exports) exports="$2"; shift 2 ;;
    --imports) imports="$2"; shift 2 ;;
    --by-ordinal) ord_dll="$2"; ordinals="$3"; shift 3 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
dump=$(i686-w64-mingw32-objdump -p "$dll")
fail=0

grep -q 'file format pei-i386' <<<"$dump" || { echo "FAIL: $dll is not an i386 PE file"; fail=1; }

# Export names: the lines of the [Ordinal/Name Pointer] Table.
got_exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1;next} on&&/^[ \t]*\[/{print $NF;next} on&&!/[^ \t]/{on=0}' <<<"$dump" | sort | tr '\n' ' ')
want_exports=$(tr ' ' '\n' <<<"$exports" | { grep -v '^$' || true; } | sort | tr '\n' ' ')
if [ "$got_exports" != "$want_exports" ]; then
  echo "FAIL: exports are [$got_exports], expected [$want_exports]"; fail=1
fi

got_imports=$(awk '/DLL Name:/{print $3}' <<<"$dump" | sort -u)
for d in $got_imports; do
  allowed=0
  for a in $imports $ord_dll; do [ "${d,,}" = "${a,,}" ] && allowed=1; done
  [ $allowed -eq 1 ] || { echo "FAIL: imports $d, which is not a permitted DLL"; fail=1; }
done

if [ -n "$ord_dll" ]; then
  # The hint/ordinal lines of the by-ordinal DLL's import block.
  # The block ends at the next DLL or at the blank line before the directory's terminator.
  block=$(awk -v d="$ord_dll" 'tolower($0) ~ "dll name: " tolower(d) {on=1;next} on&&(/DLL Name:/||!/[^ \t]/){on=0} on' <<<"$dump")
  by_name=$(grep -E '^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]' <<<"$block" | grep -v '<none>' || true)
  [ -z "$by_name" ] || { echo "FAIL: $ord_dll imported by name:"; echo "$by_name"; fail=1; }
  got_ord=$(grep -E '<none>' <<<"$block" | awk '{print $2}' | sort -n | tr '\n' ' ')
  want_ord=$(tr ' ' '\n' <<<"$ordinals" | grep -v '^$' | sort -n | tr '\n' ' ')
  [ "$got_ord" = "$want_ord" ] || { echo "FAIL: $ord_dll ordinals [$got_ord], expected [$want_ord]"; fail=1; }
fi

[ $fail -eq 0 ] && echo "ok: $dll exports [$got_exports] imports [$(tr '\n' ' ' <<<"$got_imports")]"
exit $fail
