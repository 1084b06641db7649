#!/usr/bin/env bash
# Runs one fuzz target for a fixed time, in the current folder: the corpus it
# grows in corpus-NAME/, the log in fuzz-NAME.log, any finding's input in
# findings/. Prints how many inputs were tried, or the finding. NAME is the
# key decoder's tables (builtin, terminfo), or cells.
# Usage: fuzz/run.sh TARGET NAME SECONDS [SEED_CORPUS]
set -euo pipefail
target=$1 name=$2 seconds=$3
seeds=("${@:4}")
corpus=corpus-$name
log=fuzz-$name.log
case $name in cells) what="the screen of cells" ;; *) what="$name tables" ;; esac
mkdir -p "$corpus" findings
if ! "$target" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
    -artifact_prefix=findings/ "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    grep -m1 -A60 -E '(key decoder|cell model):|ERROR: ' "$log" || tail -n 60 "$log"
    echo "fuzz ($what): FINDING, input kept in $PWD/findings/"
    exit 1
fi
echo "fuzz ($what): $(grep -o 'number_of_executed_units: [0-9]*' "$log" |
    grep -o '[0-9]*') inputs in $seconds s, no finding"
