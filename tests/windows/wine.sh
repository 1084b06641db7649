#!/usr/bin/env bash
# Starts or stops the Wine that runs the Windows tests: its prefix (created
# on first use) and its server, kept running between the tests.
# Usage: wine.sh start|stop, with WINEPREFIX and WINE (the wine64 program)
# in the environment.
#
# Wine's own messages go to wine.log beside the prefix, never to the test's
# output: the server and Wine's helper processes outlive the command that
# started them and would hold the test runner's pipe open.
set -euo pipefail
log="$WINEPREFIX.log"
wineserver="$(dirname "$WINE")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver

case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    # Fails harmlessly when a server for this prefix is running already.
    timeout 30 "$wineserver" -p >>"$log" 2>&1 </dev/null || true
    # Creates the prefix the first time (some seconds), a no-op afterwards.
    if ! timeout 150 "$WINE" wineboot --init >>"$log" 2>&1 </dev/null; then
        echo "wineboot failed; Wine's messages:"
        tail -n 20 "$log"
        exit 1
    fi
    echo "Wine ready in $WINEPREFIX"
    ;;
stop)
    timeout 30 "$wineserver" -k >>"$log" 2>&1 </dev/null || true
    echo "Wine stopped"
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
