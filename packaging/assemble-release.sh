#!/usr/bin/env bash
# Lays out the release's files in STAGE and zips that folder into ARCHIVE (its top folder is
# STAGE's name). The text files get Windows line ends; SHA256SUMS.txt lists every other file.
#   assemble-release.sh STAGE ARCHIVE README LICENSE BINARY...
set -euo pipefail
stage="$1" archive="$2" readme="$3" license="$4"
shift 4

rm -rf "$stage" "$archive"
mkdir -p "$stage" "$(dirname "$archive")"
cp "$@" "$stage/"
sed 's/\r*$/\r/' "$readme" >"$stage/README.txt"
sed 's/\r*$/\r/' "$license" >"$stage/LICENSE.txt"
(cd "$stage" && LC_ALL=C sha256sum -- $(LC_ALL=C ls | grep -vx SHA256SUMS.txt) | sed 's/$/\r/' >SHA256SUMS.txt)
(cd "$(dirname "$stage")" && zip -q -X -r "$archive" "$(basename "$stage")")
