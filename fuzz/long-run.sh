#!/usr/bin/env bash
# Runs a fuzz target for at least RUNS executions in all (default 10^7), shared among one
# worker per processor over one corpus, and prints the executions and the time taken.
# Usage: long-run.sh FUZZER CORPUS [RUNS]
set -euo pipefail
fuzzer="$(realpath "$1")"; corpus="$(realpath -m "$2")"; runs="${3:-10000000}"
workers="$(nproc)"
mkdir -p "$corpus"
logs="$(mktemp -d)"
start=$(date +%s)
(cd "$logs" && "$fuzzer" -jobs="$workers" -workers="$workers" -runs=$(( (runs + workers - 1) / workers )) \
   -max_len=4096 -print_final_stats=1 "$corpus" >/dev/null 2>&1) || status=$?
seconds=$(( $(date +%s) - start ))
total=$(cat "$logs"/fuzz-*.log | awk '/stat::number_of_executed_units/ {n += $2} END {print n + 0}')
if grep -l -E "ERROR|SUMMARY|deadly signal" "$logs"/fuzz-*.log; then
  echo "long run: a worker failed; logs in $logs"; exit 1
fi
echo "long run: $total executions by $workers workers in $seconds s (exit ${status:-0}); logs in $logs"
[ "$total" -ge "$runs" ]
