#!/usr/bin/env bash
# scripts/test.sh as a contributor and CI meet it, with its stages' builds
# stood in for: a copy of the script runs in a folder of its own, with a
# cmake on the PATH that notes each preset it is given and fails the ones
# named in FAIL, and a dpkg-query that finds every package installed (an
# apt-get that would install one fails the test). Each case names the stages
# given and the ones that fail, and checks:
# - the status: not 0 when any stage run failed, whichever it was;
# - the stages run: up to the first that failed, none after it;
# - the table of times at the end: a row for each stage run, passed or
#   failed, and none for a stage not run.
# Usage: test_command_test.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

mkdir "$work/scripts" "$work/bin"
cp "$source/scripts/test.sh" "$work/scripts/"
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
# cmake --workflow --preset NAME
preset=${*: -1}
echo "$preset" >>"$CALLS"
[[ " $FAIL " != *" $preset "* ]] || { echo "cmake: $preset failed, as the test wants"; exit 3; }
echo "cmake: $preset passed"
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
echo "install ok installed"
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*: the test installs nothing" >&2
exit 100
EOF
chmod +x "$work/bin/"*

# run "STAGES" "FAILING": the test command with those stages named; leaves
# its output in $work/out and the presets it ran in $work/calls, and prints
# its status.
# (The stages split into words: one argument each.)
run() {
    local status=0
    : >"$work/calls"
    (cd "$work" && PATH="$work/bin:$PATH" CALLS="$work/calls" FAIL="$2" \
        bash scripts/test.sh $1 </dev/null >"$work/out" 2>&1) || status=$?
    echo "$status"
}

# The rows of the table of times, by stage: "NAME passed" or "NAME FAILED".
table_rows() {
    sed -n '/^=== times/,$p' "$work/out" | awk 'NR > 1 && $1 != "all" && $1 != "installs" {
        print $1, ($NF == "FAILED" ? "FAILED" : "passed") }' | tr '\n' ' '
}

# stages given, stages failing, status wanted ("0" or "non-zero"), presets run,
# rows of the table of times.
cases=(
    "plain sanitize|plain|non-zero|plain|plain FAILED "
    "plain sanitize|sanitize|non-zero|plain sanitize|plain passed sanitize FAILED "
    "fuzz plain sanitize|plain|non-zero|fuzz plain|fuzz passed plain FAILED "
    "plain sanitize||0|plain sanitize|plain passed sanitize passed "
)
for case in "${cases[@]}"; do
    IFS='|' read -r stages failing wanted presets rows <<<"$case"
    status=$(run "$stages" "$failing")
    what="test.sh $stages, ${failing:-none} failing"
    if [ "$wanted" = 0 ]; then [ "$status" = 0 ]; else [ "$status" != 0 ]; fi ||
        fail "$what: status $status, wanted $wanted:
$(cat "$work/out")"
    [ "$(tr '\n' ' ' <"$work/calls" | sed 's/ $//')" = "$presets" ] ||
        fail "$what: ran $(tr '\n' ' ' <"$work/calls"), not $presets"
    [ "$(table_rows)" = "$rows" ] ||
        fail "$what: the table of times has '$(table_rows)', not '$rows':
$(cat "$work/out")"
    echo "$what: status $status, ran $presets; times: $rows"
done
