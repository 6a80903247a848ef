#!/usr/bin/env bash
# Lays out the release's files in STAGE and zips that folder into ARCHIVE (its top folder is
# STAGE's name). The programs and DLLs are shipped stripped; the debugging information of each
# stays in DEBUG_DIR as NAME.debug, which the shipped file names in its .gnu_debuglink, so that
# a debugger given that folder reads a user's backtrace. The text files get Windows line ends;
# SHA256SUMS.txt lists every other file.
#   assemble-release.sh STAGE ARCHIVE README LICENSE OBJCOPY DEBUG_DIR BINARY...
set -euo pipefail
stage="$1" archive="$2" readme="$3" license="$4" objcopy="$5" debug_dir="$6"
shift 6

rm -rf "$stage" "$archive" "$debug_dir"
mkdir -p "$stage" "$debug_dir" "$(dirname "$archive")"
for binary in "$@"; do
  name="$(basename "$binary")"
  "$objcopy" --only-keep-debug "$binary" "$debug_dir/$name.debug"
  # The link carries the file's name alone (not the build's path) and its CRC.
  "$objcopy" --strip-all --add-gnu-debuglink="$debug_dir/$name.debug" "$binary" "$stage/$name"
done
sed 's/\r*$/\r/' "$readme" >"$stage/README.txt"
sed 's/\r*$/\r/' "$license" >"$stage/LICENSE.txt"
(cd "$stage" && LC_ALL=C sha256sum -- $(LC_ALL=C ls | grep -vx SHA256SUMS.txt) | sed 's/$/\r/' >SHA256SUMS.txt)
(cd "$(dirname "$stage")" && zip -q -X -r "$archive" "$(basename "$stage")")
