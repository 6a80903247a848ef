#!/usr/bin/env bash
# The runner's guards: each planted heap fault fails the run with the runner's status 70 and
# Wine's own line shown, a fault left unhandled on a second thread fails it with 71, a clean
# run passes, and a program's own status comes through.
# Usage: heap_guard_test.sh PREFIX HEAP_FAULTS.exe
set -u
tool="$(basename "$2")"
source "$(dirname "$0")/cli_check.sh" "$1" "$(dirname "$2")"

guard='^wine-run: Wine reported heap errors'
check "the same calls done right pass" 0 '' -- clean
check "a program's own status is kept" 3 '' -- exit 3
check "a BSTR freed twice" 70 'warn:heap:.*delayed freed block|'"$guard" -- bstr-twice
check "a VARIANT cleared with a garbage string" 70 'warn:heap:.*invalid ptr|'"$guard" -- variant-garbage
check "a heap block freed twice" 70 'warn:heap:.*delayed freed block|'"$guard" -- block-twice
check "a fault left unhandled on a second thread" 71 '^wine-run: a fault was left unhandled' -- thread-fault
check "a fault in a second process" 70 'warn:heap:|'"$guard" -- child bstr-twice
finish
