#!/usr/bin/env bash
# clang-tidy as the Windows build compiles the sources: the win32 build's compile commands, the
# i686 mingw-w64 target, and the cross compiler's own C++ and Windows headers. It covers what
# ships (the two DLLs, the code they share, the tools and their DVB library) and the simulated
# card the tests run them against. The checks are the repository's .clang-tidy; any finding fails the run.
# Usage: clang-tidy-win32.sh SOURCE_DIR BUILD_DIR CROSS_CXX [JOBS [SHARD/SHARDS]]
# SHARD/SHARDS (e.g. 2/4) analyses the SHARD-th of SHARDS equal parts of the files, so that
# CTest can run the parts as tests at once.
set -euo pipefail
src="$1" build="$2" cxx="$3" jobs="${4:-4}" shard="${5:-1/1}"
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

folders="plugin|i2c|dllshared|common|dvb|tools|sim"
scope="^$src/($folders)/"
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$commands" | grep -E "$scope" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "no sources of $folders in $commands" >&2; exit 1; }
# The parts are balanced by weight: a file that includes CLI11 or nlohmann-json, itself or
# through a header beside it, takes clang-tidy ten times as long as another. Each file goes to
# the part that weighs least so far, heavy files first, so every run makes the same parts.
big_headers='#include <(CLI/CLI|nlohmann/json)\.hpp>'
heavy_file() {  # FILE
  local h
  grep -Eq "$big_headers" "$1" && return 0
  for h in $(sed -n 's/^#include "\([^"]*\)"/\1/p' "$1"); do
    [ -f "$(dirname "$1")/$h" ] && grep -Eq "$big_headers" "$(dirname "$1")/$h" && return 0
  done
  return 1
}
part="${shard%/*}" parts="${shard#*/}"
heavy=() light=()
for f in "${files[@]}"; do
  if heavy_file "$f"; then heavy+=("$f"); else light+=("$f"); fi
done
load=()
for ((p = 0; p < parts; p++)); do load[p]=0; done
mine=()
weight=10
for f in "${heavy[@]}" "" "${light[@]}"; do
  [ -z "$f" ] && { weight=1; continue; }
  least=0
  for ((p = 1; p < parts; p++)); do [ "${load[p]}" -lt "${load[least]}" ] && least=$p; done
  load[least]=$((load[least] + weight))
  [ $((least + 1)) -eq "$part" ] && mine+=("$f")
done
files=("${mine[@]}")

logs="$(mktemp -d "${TMPDIR:-/tmp}/clang-tidy.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

# The tools' precompiled headers are gcc's, which clang cannot read. They are left out: each
# file is analysed with the headers it includes itself, so a file that leans on the force-
# included CLI11 or nlohmann-json without including it is told.
mkdir -p "$logs/db"
sed -e 's| -include [^ ]*cmake_pch\.hxx||g' -e 's| -Winvalid-pch||g' "$commands" >"$logs/db/compile_commands.json"

# One file's findings into a log of its own, so that parallel runs do not interleave.
tidy_one() {
  local log="$logs/$(printf '%s' "${1#"$src"/}" | tr / _).log"
  clang-tidy --quiet -p "$logs/db" --header-filter="$scope" "${extra[@]}" "$1" >"$log" 2>&1 \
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
echo "clang-tidy: ${#files[@]} files of $folders (part $shard), no findings"
