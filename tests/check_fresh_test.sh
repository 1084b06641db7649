#!/usr/bin/env bash
# scripts/check-fresh.sh run by someone who is not root, as a contributor
# runs the test command: left out in one line on standard output, nothing on
# standard error, status 0; and under CI (CI=true), where the check is
# needed, one line on standard error and status 1. CI is set for each run,
# whatever the caller's is. Run by root, as CI runs the tests, the script
# runs as the account nobody (setpriv), from a copy in a folder of its own
# that nobody can read (the source tree may be in root's home), beside the
# test command whose stages it reads.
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
