#!/usr/bin/env bash
# Instructions per operation (construction, a block, a change, a state save and restore), counted
# by callgrind: exact and repeatable where times on a shared two-core machine are too noisy.
# Usage: bench/instruction_counts.sh BUILD_DIR [REPEATS]
set -euo pipefail
build="$1"
repeats="${2:-50}"
program="$build/bench/operation_instructions"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for operation in construction block change save restore; do
    n="$repeats"
    [ "$operation" = construction ] && n=$(( repeats / 10 > 0 ? repeats / 10 : 1 ))
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/$operation.%p" \
        "$program" "$operation" "$n" >/dev/null 2>&1
    total=$(grep -h '^totals:' "$out/$operation".* | awk '{ if ($2 > m) m = $2 } END { print m }')
    printf '%-13s %14d instructions per operation\n' "$operation" $(( total / n ))
done
