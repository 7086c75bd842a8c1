#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and
# runs each for SECONDS (20 by default), starting from the seeds in
# fuzz/corpus/<target>/. Fails when any target finds a crash, a sanitizer
# report, a leak, a broken property or a hang; the input is kept in
# build-fuzz/findings/<target>/. Inputs found on the way are kept in
# build-fuzz/corpus/<target>/ for the next run, never in the source tree.
#   usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
dir=build-fuzz

CC=clang CXX=clang++ scripts/build.sh "$dir" -DVK_FUZZ=ON -DVK_WITH_QT=OFF -DVK_WERROR=ON

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

failed=()
for target in "${targets[@]}"; do
    program=$dir/fuzz/$target
    [ -x "$program" ] || { echo "no fuzz target $target" >&2; exit 2; }
    mkdir -p "$dir/corpus/$target" "$dir/findings/$target"
    log=$dir/findings/$target.log
    printf '== %-20s %s s ... ' "$target" "$seconds"
    if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target/" "$dir/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "ok, ${runs:-?} inputs"
    else
        echo "FINDING"
        tail -n 40 "$log" >&2
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $dir/findings/)" >&2
    exit 1
fi
