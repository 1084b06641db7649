#!/usr/bin/env bash
# scripts/check-fresh.sh run by someone who is not root, as a contributor
# runs the test command: left out in one line on standard output, nothing on
# standard error, status 0; and under CI (CI=true), where the check is
# needed, one line on standard error and status 1. CI is set for each run,
# whatever the caller's is. Run by root, as CI runs the tests, the script
# runs as the account nobody (setpriv), from a copy in a folder of its own
# that nobody can read (the source tree may be in root's home), beside the
# test command whose stages it reads. Then --dry-run, which needs no root:
# what each mode would run, a stage's mode the test command with that stage
# alone, and a mode that is none refused.
# Usage: check_fresh_test.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d -p /tmp)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

mkdir "$work/scripts" "$work/out"
cp "$source/scripts/check-fresh.sh" "$source/scripts/test.sh" "$work/scripts/"
cp "$source/README.md" "$work/"
chmod -R a+rX "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# check CI_SETTING...: runs the script with the environment's CI changed so,
# from the folder, as someone who is not root; leaves what it wrote in
# $work/out/stdout and stderr, and prints its status.
check() {
    local status=0
    (cd "$work" && "${as_user[@]}" env "$@" bash scripts/check-fresh.sh \
        >"$work/out/stdout" 2>"$work/out/stderr") || status=$?
    echo "$status"
}
lines() { grep -c '' "$work/out/$1" || true; }

status=$(check -u CI)
[ "$status" = 0 ] && [ "$(lines stdout)" = 1 ] && [ "$(lines stderr)" = 0 ] &&
    grep -q '^check-fresh: left out: .*root' "$work/out/stdout" ||
    fail "not root, no CI: status $status, standard output: $(cat "$work/out/stdout"), standard error: $(cat "$work/out/stderr")"
echo "not root, no CI: $(cat "$work/out/stdout")"

status=$(check CI=true)
[ "$status" = 1 ] && [ "$(lines stdout)" = 0 ] && [ "$(lines stderr)" = 1 ] &&
    grep -q 'root.*CI' "$work/out/stderr" ||
    fail "not root, CI=true: status $status, standard output: $(cat "$work/out/stdout"), standard error: $(cat "$work/out/stderr")"
echo "not root, CI=true: $(cat "$work/out/stderr")"

# dry_run ARGUMENT...: --dry-run with those arguments, as in check above.
dry_run() {
    local status=0
    (cd "$work" && "${as_user[@]}" env -u CI bash scripts/check-fresh.sh --dry-run "$@" \
        >"$work/out/stdout" 2>"$work/out/stderr") || status=$?
    echo "$status"
}
test_command=$(awk '/^```sh$/ { n++; inside = 1; next } /^```/ { inside = 0 } inside && n == 2' "$source/README.md")
# mode, the project its root gets, what the test command runs there.
cases=(
    "web|clone|$test_command web"
    "plain|clone|$test_command plain"
    "short|clone|$test_command --install-only && $test_command format docs"
    "tarball|source-tarball|$test_command"
)
for case in "${cases[@]}"; do
    IFS='|' read -r mode project tests <<<"$case"
    status=$(dry_run "$mode")
    [ "$status" = 0 ] && [ "$(lines stderr)" = 0 ] &&
        grep -qxF "check-fresh: $mode: the project: $project" "$work/out/stdout" &&
        grep -qxF "check-fresh: $mode: the test command: $tests" "$work/out/stdout" ||
        fail "--dry-run $mode: status $status, wanted the project $project and the test command '$tests'; standard output: $(cat "$work/out/stdout"), standard error: $(cat "$work/out/stderr")"
    echo "--dry-run $mode: $(grep 'the test command' "$work/out/stdout")"
done
status=$(dry_run nosuch)
[ "$status" = 2 ] && [ "$(lines stdout)" = 0 ] && grep -q "no mode 'nosuch'" "$work/out/stderr" ||
    fail "--dry-run nosuch: status $status, standard output: $(cat "$work/out/stdout"), standard error: $(cat "$work/out/stderr")"
echo "--dry-run nosuch: $(cat "$work/out/stderr")"
