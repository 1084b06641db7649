#!/usr/bin/env bash
# Runs one fuzz target for a fixed time, in the current folder: the corpus it
# grows in corpus-TABLES/, the log in fuzz-TABLES.log, any finding's input in
# findings/. Prints how many inputs were tried, or the finding.
# Usage: fuzz/run.sh TARGET TABLES SECONDS SEED_CORPUS
set -euo pipefail
target=$1 tables=$2 seconds=$3 seeds=$4
corpus=corpus-$tables
log=fuzz-$tables.log
mkdir -p "$corpus" findings
if ! "$target" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
    -artifact_prefix=findings/ "$corpus" "$seeds" >"$log" 2>&1; then
    grep -m1 -A60 -E 'key decoder:|ERROR: ' "$log" || tail -n 60 "$log"
    echo "fuzz ($tables tables): FINDING, input kept in $PWD/findings/"
    exit 1
fi
echo "fuzz ($tables tables): $(grep -o 'number_of_executed_units: [0-9]*' "$log" |
    grep -o '[0-9]*') inputs in $seconds s, no finding"
