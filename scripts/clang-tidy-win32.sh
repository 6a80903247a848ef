#!/usr/bin/env bash
# clang-tidy over the two DLLs' sources as the Windows build compiles them: the win32 build's
# compile commands, the i686 mingw-w64 target, and the cross compiler's own C++ and Windows
# headers. The checks are the repository's .clang-tidy; any finding fails the run.
# Usage: clang-tidy-win32.sh SOURCE_DIR BUILD_DIR CROSS_CXX [JOBS]
set -euo pipefail
src="$1" build="$2" cxx="$3" jobs="${4:-4}"
commands="$build/compile_commands.json"
command -v clang-tidy >/dev/null || { echo "clang-tidy is missing: run scripts/bootstrap.sh" >&2; exit 1; }
[ -f "$commands" ] || { echo "no $commands: configure the win32 preset first" >&2; exit 1; }

# The cross compiler's include search, less its own builtin headers (intrinsics, stddef.h):
# clang has its own, and the compiler's are written for gcc.
builtin="$("$cxx" -print-file-name=include)"
extra=(--extra-arg=--target=i686-w64-mingw32 --extra-arg=-nostdlibinc --extra-arg=-nostdinc++)
while read -r dir; do
  case "$dir" in
    "$builtin" | "$builtin"-fixed) ;;
    *) extra+=("--extra-arg=-isystem$dir") ;;
  esac
done < <("$cxx" -xc++ -E -v - </dev/null 2>&1 |
         sed -n '/^#include <\.\.\.> search starts here:/,/^End of search list\./{s/^ //p}' |
         while read -r d; do readlink -f "$d"; done)

scope="^$src/(plugin|i2c)/"
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$commands" | grep -E "$scope" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "no sources of plugin/ or i2c/ in $commands" >&2; exit 1; }

logs="$(mktemp -d "${TMPDIR:-/tmp}/clang-tidy.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

# One file's findings into a log of its own, so that parallel runs do not interleave.
tidy_one() {
  local log="$logs/$(printf '%s' "${1#"$src"/}" | tr / _).log"
  clang-tidy --quiet -p "$build" --header-filter="$scope" "${extra[@]}" "$1" >"$log" 2>&1 \
    || echo "$1" >>"$logs/failed"
}

running=0
for f in "${files[@]}"; do
  tidy_one "$f" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

if [ -s "$logs/failed" ]; then
  while read -r f; do
    grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$logs/$(printf '%s' "${f#"$src"/}" | tr / _).log"
  done < <(sort "$logs/failed")
  echo "clang-tidy: findings in $(wc -l <"$logs/failed") of ${#files[@]} files"
  exit 1
fi
echo "clang-tidy: ${#files[@]} files of plugin/ and i2c/, no findings"
