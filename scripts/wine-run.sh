#!/usr/bin/env bash
# CTest's emulator for Windows executables: runs one under 32-bit Wine in the build's own prefix.
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]
set -u
export WINEPREFIX="$1"; shift
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win32
exec wine "$@" 9>&-
