#!/usr/bin/env bash
# The hosted game, tested against a real OpenSSH server (tests/hosting/
# server.sh: sshd on a loopback port, configured from server/paddleball.conf,
# the visitors' account "play" logging in with its empty password). What a
# visitor gets is read from the client's side: a tmux pane running ssh -tt,
# or ssh's own output. Every wait is for what the pane or the server shows,
# bounded by a time limit.
#   - a whole game: the three answers, Down moves the paddle, Escape gives
#     "Game Over"; TERM, the window's size and its changes reach the game,
#     which gets no environment but TERM and LANG; ~/.ssh/rc never runs; the
#     client's terminal is as it was afterwards;
#   - a command asked for gets the game, or without a terminal one line
#     saying so, never the command's output; sftp and scp get nothing; the
#     empty password lets in no other account;
#   - -L, -R and -D forwarding and tunnel devices (-w) refused;
#   - a speed-0 game stopped by its CPU limit, a board too large for the
#     address-space limit refused with the game's own message and status 1,
#     and a session past its wall-clock time ended, the terminal sane after;
#   - a client killed with SIGKILL leaves no game running; one stopped with
#     SIGSTOP, so that it answers no keep-alive, neither: at a question the
#     keep-alives end it, during a game (when sshd sends none) the session's
#     wall-clock time;
#   - a connection that never logs in is closed after LoginGraceTime, and
#     MaxStartups and PerSourceMaxStartups drop the ones past their limits;
#   - the launcher's 4 games from one address: 40 visitors get 4 games,
#     while an address that begins as theirs does gets in; 4 who start
#     together with 2 playing get the 2 places left;
#   - hosts set up by server/setup.sh, twice, each from no account "play"
#     (or a locked one), whatever this machine has, play a game;
#   - two of them behind HAProxy (server/haproxy.cfg): visitors spread, a
#     host stopped taken out and put back, 4 connections at once from one
#     address and no more, and 10 new ones in 10 s and no more.
# Needs root: sshd switches to the visitors' account.
# Usage: tests/hosting_test.sh GAME   (HOSTING_CHECKS="limits ..." runs a few)
# ssh_options prints ssh's options as words to be split:
# shellcheck disable=SC2046
set -euo pipefail
game=$(realpath "$1")
cd "$(dirname "$0")/.."
# shellcheck source=tests/hosting/server.sh
source tests/hosting/server.sh
probe=(python3 tests/hosting/probe.py)

work=$(mktemp -d)
chmod 755 "$work"
servers=()
tmux_=(tmux -S "$work/tmux.socket" -f /dev/null)
cleanup() {
    "${tmux_[@]}" kill-server 2>/dev/null || true
    for dir in "${servers[@]}"; do stop_server "$dir"; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "hosting: $*" >&2
    exit 1
}

# serve NAME [SED_EXPRESSION...]: a server of its own for a group of checks.
serve() {
    local dir=$work/$1
    shift
    servers+=("$dir")
    start_server "$dir" "$game" "$@" >/dev/null
}

# ssh_to SERVER ARGUMENT...: ssh to the server as the visitors' account.
ssh_to() {
    local dir=$work/$1
    shift
    ssh $(ssh_options "$dir") "$@"
}

parent() { sed -n 's/^PPid:[[:space:]]*//p' "/proc/$1/status"; }

# ---- the client's terminal: a tmux pane with a shell -----------------------

pane_term=$("${tmux_[@]}" start-server \; show-options -gv default-terminal)

# open_pane NAME: a 100 by 30 pane with a shell whose prompt is "$ ", its
# terminal's modes saved in NAME.before.
open_pane() {
    "${tmux_[@]}" new-session -d -s "$1" -x 100 -y 30 \
        env PS1='$ ' bash --norc --noprofile -i
    wait_for "$1" '^\$ ?$'
    type_line "$1" "stty -g >$work/$1.before"
}

screen() { "${tmux_[@]}" capture-pane -p -t "$1"; }
type_line() { "${tmux_[@]}" send-keys -t "$1" -l "$2" \; send-keys -t "$1" Enter; }

# wait_for NAME REGEX [SECONDS]: until the pane shows a line matching the
# extended regular expression.
wait_for() {
    local deadline=$((SECONDS + ${3:-30}))
    until screen "$1" | grep -Eq -- "$2"; do
        if ((SECONDS >= deadline)); then
            echo "hosting: waited ${3:-30} s for /$2/ in pane $1, which shows:" >&2
            screen "$1" >&2
            exit 1
        fi
        sleep 0.05
    done
}

# play NAME SERVER [SSH_ARGUMENT...]: ssh -tt to the server in the pane (from
# the address $from if it is set); the shell then writes ssh's exit status.
play() {
    local name=$1 dir=$work/$2
    shift 2
    type_line "$name" "ssh $(ssh_options "$dir") ${from:+-b $from }-tt -o SetEnv='LANG=C.UTF-8 LC_ALL=C.UTF-8 FOO=visitor' play@host $*; echo \"ssh exited \$?\""
}

answer() {
    local name=$1
    wait_for "$name" 'Enter the speed'
    "${tmux_[@]}" send-keys -t "$name" "$2" Enter
    wait_for "$name" 'Enter the width'
    "${tmux_[@]}" send-keys -t "$name" "$3" Enter
    wait_for "$name" 'Enter the height'
    "${tmux_[@]}" send-keys -t "$name" "$4" Enter
}

# ended NAME STATUS: ssh ended with STATUS, and the client's terminal is as
# it was: the same modes, the cursor shown, the keypad and cursor keys back
# in their normal mode, the normal screen.
ended() {
    wait_for "$1" "^ssh exited [0-9]+$"
    local status
    status=$(screen "$1" | sed -En 's/^ssh exited ([0-9]+)$/\1/p')
    [ "$status" = "$2" ] || fail "pane $1: ssh exited $status, not $2"
    type_line "$1" "stty -g >$work/$1.after"
    local deadline=$((SECONDS + 30))
    until [ -s "$work/$1.after" ]; do
        ((SECONDS < deadline)) || fail "pane $1: the shell did not answer"
        sleep 0.05
    done
    cmp -s "$work/$1.before" "$work/$1.after" ||
        fail "pane $1: the terminal's modes changed: $(cat "$work/$1.before") to $(cat "$work/$1.after")"
    local modes
    modes=$("${tmux_[@]}" display-message -p -t "$1" \
        'cursor #{cursor_flag} keypad #{keypad_flag} cursor keys #{keypad_cursor_flag} alternate #{alternate_on}')
    [ "$modes" = "cursor 1 keypad 0 cursor keys 0 alternate 0" ] ||
        fail "pane $1: the terminal is left with $modes"
}

# the_game SERVER: the pid of the one game the server runs, once it runs.
the_game() {
    local deadline=$((SECONDS + 30)) pids
    while pids=$(games "$work/$1") && [ "$(echo "$pids" | grep -c .)" != 1 ]; do
        ((SECONDS < deadline)) || fail "server $1 runs these games, not one: $pids"
        sleep 0.05
    done
    echo "$pids"
}

# no_game_after SERVER SECONDS WHAT: the server's games all end in time.
no_game_after() {
    local deadline=$((SECONDS + $2))
    while [ -n "$(games "$work/$1")" ]; do
        ((SECONDS < deadline)) || fail "$3: a game still runs after $2 s"
        sleep 0.1
    done
    echo "hosting: $3: no game left running"
}

# ---- the checks ------------------------------------------------------------

# The shipped drop-in, unchanged but for where the launcher and game are.
serve main

check_game() {
    open_pane game
    play game main
    # A game of 400 columns lasts 40 s without a key.
    answer game 100 400 15
    wait_for game '^\([0-9]+,[0-9]+\) 1$'
    screen game | grep -q 'rc ran' && fail "the visitor's ~/.ssh/rc ran"
    local pid tty size environment launcher
    pid=$(the_game main)
    environment=$(tr '\0' '\n' <"/proc/$pid/environ" | sort | tr '\n' ' ')
    [ "$environment" = "LANG=C.UTF-8 TERM=$pane_term " ] ||
        fail "the game's environment is $environment"
    # The launcher runs timeout, which runs the game: what sshd passed on.
    launcher=$(parent "$(parent "$pid")")
    # The session is the test's account, whose home holds the rc file, and
    # not a "play" the machine may have.
    tr '\0' '\n' <"/proc/$launcher/environ" | grep -qx "HOME=$work/main/home" ||
        fail "the session's home is not the test's account's: $(tr '\0' ' ' <"/proc/$launcher/environ")"
    if tr '\0' '\n' <"/proc/$launcher/environ" | grep -Eq '^(FOO|LC_ALL)='; then
        fail "variables the visitor sent reached the session: $(tr '\0' ' ' <"/proc/$launcher/environ")"
    fi
    tty=$(readlink "/proc/$pid/fd/0")
    size=$(stty -F "$tty" size)
    [ "$size" = "30 100" ] || fail "the game's terminal is $size, not 30 rows by 100"
    "${tmux_[@]}" resize-window -t game -x 90 -y 25
    local deadline=$((SECONDS + 30))
    until [ "$(stty -F "$tty" size)" = "25 90" ]; do
        ((SECONDS < deadline)) || fail "the window's new size did not reach the game: $(stty -F "$tty" size)"
        sleep 0.05
    done
    "${tmux_[@]}" send-keys -t game Down
    wait_for game '^\([0-9]+,[0-9]+\) 2$'
    "${tmux_[@]}" send-keys -t game Up
    wait_for game '^\([0-9]+,[0-9]+\) 1$'
    "${tmux_[@]}" send-keys -t game Escape
    wait_for game 'Game Over'
    ended game 0
    echo "hosting: a whole game over ssh -tt: TERM $pane_term and the size reached it, the paddle moved, Game Over, the terminal sane"
}

check_commands() {
    local out status
    for command in "/bin/sh -c id" "cat /etc/passwd"; do
        status=0
        out=$(ssh_to main play@host "$command" </dev/null 2>&1) || status=$?
        [ "$status" = 1 ] && [[ $out == *"needs a terminal"* ]] && [[ $out != *uid=* ]] &&
            [[ $out != *root:* ]] || fail "ssh host $command (no terminal) exited $status with: $out"
    done
    # Only the visitors' account: another with an empty password is refused.
    status=0
    out=$(ssh_to main other@127.0.0.1 true </dev/null 2>&1) || status=$?
    [ "$status" = 255 ] && [[ $out == *"Permission denied"* ]] ||
        fail "another account with an empty password: ssh exited $status with: $out"
    open_pane command
    play command main cat /etc/passwd
    answer command 100 30 15
    screen command | grep -q 'root:' && fail "ssh -tt host cat /etc/passwd shows the file"
    wait_for command 'Game Over'
    ended command 0
    echo "hosting: commands asked for get the game, or a line saying it needs a terminal; another account is refused"
}

check_file_transfer() {
    local status=0 out
    out=$(echo "get /etc/passwd $work/by-sftp" | sftp $(ssh_options "$work/main") -b - play@host 2>&1) ||
        status=$?
    [ "$status" != 0 ] && ! [ -e "$work/by-sftp" ] || fail "sftp exited $status: $out"
    for legacy in "" -O; do
        status=0
        # shellcheck disable=SC2086
        out=$(scp $legacy $(ssh_options "$work/main") play@host:/etc/passwd "$work/by-scp" 2>&1) ||
            status=$?
        [ "$status" != 0 ] && ! [ -e "$work/by-scp" ] || fail "scp $legacy exited $status: $out"
    done
    echo "hosting: sftp and scp (both protocols) get no file"
}

# listening PORT: until something listens on the local TCP port.
listening() {
    local deadline=$((SECONDS + 30))
    until [ -n "$(ss -Hltn "sport = :$1")" ]; do
        ((SECONDS < deadline)) || fail "nothing listens on port $1"
        sleep 0.05
    done
}

# A port on 127.0.0.1 that nobody listens on now, for the client's forwards.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

check_forwarding() {
    local port target address client
    address=$(cat "$work/main/address")
    target=$(cat "$work/main/port")
    port=$(free_port)
    ssh_to main -N -L "$port:$address:$target" play@host 2>"$work/forward-L.err" &
    client=$!
    listening "$port"
    "${probe[@]}" through 127.0.0.1 "$port" || fail "-L forwarded a connection to sshd"
    kill "$client"
    wait "$client" || true

    port=$(free_port)
    ssh_to main -N -D "$port" play@host 2>"$work/forward-D.err" &
    client=$!
    listening "$port"
    "${probe[@]}" socks 127.0.0.1 "$port" "$address" "$target" || fail "-D forwarded a connection to sshd"
    kill "$client"
    wait "$client" || true

    local status=0
    timeout 30 ssh $(ssh_options "$work/main") -N -o ExitOnForwardFailure=yes \
        -R "0:$address:$target" play@host 2>"$work/forward-R.err" || status=$?
    [ "$status" = 255 ] && grep -q 'remote port forwarding failed' "$work/forward-R.err" ||
        fail "-R: ssh exited $status with: $(cat "$work/forward-R.err")"

    # A tunnel device: the client opens its own first, which needs root and
    # /dev/net/tun; the server's answer tells a refusal from a failure.
    if [ -c /dev/net/tun ]; then
        status=0
        timeout 30 ssh $(ssh_options "$work/main") -v -N -o ExitOnForwardFailure=yes \
            -w any:any play@host 2>"$work/tunnel.err" || status=$?
        if grep -Eq 'Tunnel device open failed|sys_tun_open: failed' "$work/tunnel.err"; then
            echo "hosting: SKIPPED: -w: this machine lets the client open no tunnel device"
        else
            grep -q 'Remote: Server has rejected tunnel device forwarding' "$work/tunnel.err" ||
                fail "-w: ssh exited $status with: $(grep -v '^debug' "$work/tunnel.err")"
        fi
    else
        echo "hosting: SKIPPED: -w: this machine has no /dev/net/tun"
    fi
    echo "hosting: -L, -D and -R forwarding and a tunnel device refused"
}

check_limits() {
    # Two seconds of processor time; a session of three seconds.
    serve limits 's|--game=|--cpu=2 --game=|'
    serve clock 's|--game=|--time=3 --game=|'

    open_pane busy
    play busy limits
    # A board this wide takes a speed-0 game far past two seconds.
    answer busy 0 400000 5
    wait_for busy 'paddleball: the game used its 2 seconds of processor time; goodbye\.' 120
    ended busy 152

    open_pane huge
    play huge limits
    answer huge 100 5000 5000
    wait_for huge '^Not enough memory for a matrix of 5000 by 5000 elements$'
    ended huge 1
    # The game's own message alone: the launcher adds nothing to it.
    ! screen huge | grep -q goodbye || fail "a board too large: the launcher added to the game's message: $(screen huge)"

    open_pane clock
    play clock clock
    answer clock 100 400 10
    wait_for clock "paddleball: this session's 3 seconds are up; goodbye\."
    ended clock 124
    echo "hosting: the CPU, address-space and wall-clock limits stop the game and say why, the terminal sane"
}

# dead_client NAME SERVER SIGNAL ANSWER...: a client that gets SIGNAL once
# the game runs (after the answers given, so at a question when they are
# fewer than three); prints the client's pid.
dead_client() {
    local name=$1 server=$2 signal=$3 client
    shift 3
    open_pane "$name"
    play "$name" "$server"
    if (($# == 3)); then
        answer "$name" "$@"
        wait_for "$name" '^\([0-9]+,[0-9]+\) 1$'
    else
        wait_for "$name" 'Enter the speed'
    fi
    the_game "$server" >/dev/null
    client=$(ps -o pid= --ppid "$("${tmux_[@]}" display-message -p -t "$name" '#{pane_pid}')")
    kill "-$signal" $client
    echo $client
}

check_dead_clients() {
    # The shipped keep-alives: 4 unanswered, 15 s apart. OpenSSH 9.2 takes
    # 9 to 10 intervals to drop a client that answers nothing at a question
    # (136 and 150 s measured), not the 5 the settings suggest; 200 s allows
    # for a loaded machine, and fails a drop-in without keep-alives or with
    # much longer ones. The other checks run meanwhile.
    serve alive
    local asleep start
    asleep=$(dead_client asleep alive STOP)
    start=$SECONDS

    serve gone
    dead_client killed gone KILL 100 400 10 >/dev/null
    no_game_after gone 20 "a client killed with SIGKILL"
    # While the game draws, sshd sends no keep-alive (only after
    # ClientAliveInterval seconds with nothing to do): the session's
    # wall-clock time ends the game. Here it is 15 s, the launcher's
    # --time, not the shipped hour.
    serve alive-clock 's|--game=|--time=15 --game=|'
    local client
    client=$(dead_client asleep-in-game alive-clock STOP 100 400 10)
    no_game_after alive-clock 40 "a client stopped with SIGSTOP during a game (a session of 15 s)"
    kill -CONT $client

    no_game_after alive $((200 - (SECONDS - start))) \
        "a client stopped with SIGSTOP at a question (the shipped keep-alives)"
    echo "hosting: that game was gone $((SECONDS - start)) s after its client stopped"
    kill -CONT $asleep
}

check_unauthenticated() {
    # The shipped drop-in as it stands. A connection that never logs in is
    # gone within half a minute (the shipped LoginGraceTime is 20 s).
    serve doorway
    local address port
    address=$(cat "$work/doorway/address")
    port=$(cat "$work/doorway/port")
    "${probe[@]}" grace "$address" "$port" 30 ||
        fail "a connection that never logs in was not closed within 30 s"
    "${probe[@]}" startups "$address" "$port" ||
        fail "MaxStartups or PerSourceMaxStartups let a connection past its limit"
    echo "hosting: LoginGraceTime, MaxStartups and PerSourceMaxStartups hold as shipped"
}

# random_address: a loopback address for a visitor to come from.
random_address() { free_address | cut -d' ' -f1; }

check_cap() {
    # The launcher's default: 4 games at once from one address. The other
    # address is the first's with its last number cut short (127.X.Y.1 and
    # 127.X.Y.1Z): the launcher tells them apart.
    serve capped
    local says="4 games from your address are running here already" first
    first=$(random_address)
    first=${first%.*}.1$((RANDOM % 10))
    "${probe[@]}" cap 4 40 "$first" "${first%?}" "$says" $(ssh_options "$work/capped") play@host ||
        fail "one address got more or fewer games than the launcher's 4, or another was kept out"
    echo "hosting: one address gets 4 games on a host, and no more; another, which begins as it does, gets in"
    # Visitors who start together: with 2 games running, 4 more from the
    # same address at once get 2 places, and not one more or fewer.
    "${probe[@]}" together 4 2 4 "$(random_address)" "$says" "$work/capped/bin/paddleball-session" \
        "$(cat "$work/capped/uid")" $(ssh_options "$work/capped") play@host ||
        fail "visitors from one address who started together got more or fewer than the places left"
    echo "hosting: visitors from one address who start together get the places left, no more and no fewer"
}

# whole_game NAME SERVER: a visitor in pane NAME plays a short game on the
# server, to Game Over. The visitor comes from an address of its own: the
# account play that setup.sh makes has the same uid in every namespace, so
# the launcher would count another test run's games from 127.0.0.1.
whole_game() {
    open_pane "$1"
    from=$(random_address) play "$1" "$2"
    answer "$1" 100 30 8
    wait_for "$1" '^\([0-9]+,[0-9]+\) 1$'
    "${tmux_[@]}" send-keys -t "$1" Escape
    wait_for "$1" 'Game Over'
    ended "$1" 0
}

# host NAME [SETUP_OPTION...]: a host of its own set up by server/setup.sh,
# twice; the second time must change nothing.
host() {
    local dir=$work/$1
    shift
    servers+=("$dir")
    start_host "$dir" "$game" "$@" >/dev/null
    diff "$dir/first" "$dir/second" >&2 ||
        fail "host $(basename "$dir"): the second run of setup.sh changed what the first had set up"
}

check_setup() {
    # This machine's sshd_config, which includes the drop-ins already (as
    # Debian's does): setup.sh leaves it as it is.
    host debian
    ! [ -e "$work/debian/sshd_config.written" ] ||
        fail "setup.sh wrote to an sshd_config that includes the drop-ins already"
    whole_game debian debian
    # One without the Include line: setup.sh adds it, first. There the
    # account play is there already, as setup.sh makes it but locked (as
    # "passwd --lock play" leaves it): setup.sh gives it its empty password.
    HOST_BEFORE_SETUP="sed -i '/^Include /d' /etc/ssh/sshd_config
        useradd --system --home-dir /var/lib/paddleball --no-create-home --shell /bin/sh play" \
        host bare
    [ "$(head -n 1 "$work/bare/sshd_config")" = "Include /etc/ssh/sshd_config.d/*.conf" ] ||
        fail "setup.sh did not put the Include line first: $(head -n 3 "$work/bare/sshd_config")"
    whole_game bare bare
    echo "hosting: setup.sh, run twice on a machine of its own, changes nothing the second time, and its sshd plays the game"
}

# visit NAME SERVER: a visitor from an address of its own starts a long game
# (300 s without a key, more on a loaded machine: the checks that count the
# games on each host must not see one end) in pane NAME.
visit() {
    open_pane "$1"
    from=$(random_address) play "$1" "$2"
    answer "$1" 100 3000 15
    wait_for "$1" '^\([0-9]+,[0-9]+\) 1$'
}

# counts: how many games each host behind the balancer runs.
counts() { echo "$(games "$work/game1" | grep -c .) $(games "$work/game2" | grep -c .)"; }

# balancer_says TEXT SECONDS: until HAProxy's log has TEXT.
balancer_says() {
    local deadline=$((SECONDS + $2))
    until grep -qF "$1" "$work/balancer/haproxy.log"; do
        ((SECONDS < deadline)) || fail "HAProxy did not say \"$1\" within $2 s: $(cat "$work/balancer/haproxy.log")"
        sleep 0.05
    done
}

check_balancer() {
    # Two hosts set up as shipped for a balancer, the second with the
    # first's host keys, and HAProxy with the shipped configuration. Every
    # visitor checks the host's key strictly against one known-hosts entry,
    # the first host's keys under the balancer's name.
    host game1 --behind-balancer
    host game2 --behind-balancer --host-keys="$work/game1/host-keys"
    servers+=("$work/balancer")
    start_balancer "$work/balancer" "$work/game1" "$work/game2" >/dev/null
    local name
    for name in v1 v2 v3 v4; do visit "$name" balancer; done
    [ "$(counts)" = "2 2" ] || fail "4 visitors were not spread over the 2 hosts: $(counts)"
    echo "hosting: 4 visitors spread over 2 hosts, 2 each, one known-hosts entry for both"

    # The second host's sshd stops (its sessions go on): HAProxy's checks,
    # every 2 s, take it out after two without an answer, 4 to 6 s; 15 s
    # allows for a loaded machine.
    kill -STOP "$(cat "$work/game2/server.pid")"
    balancer_says "Server hosts/game2 is DOWN" 15
    visit v5 balancer
    visit v6 balancer
    [ "$(counts)" = "4 2" ] || fail "with the second host stopped, new visitors did not all get the first: $(counts)"
    for name in v1 v2 v3 v4; do
        "${tmux_[@]}" send-keys -t "$name" Down
        wait_for "$name" '^\([0-9]+,[0-9]+\) 2$'
    done
    echo "hosting: a host stopped: new visitors get the other, and the games running go on"

    kill -CONT "$(cat "$work/game2/server.pid")"
    balancer_says "Server hosts/game2 is UP" 15
    visit v7 balancer
    [ "$(counts)" = "4 3" ] || fail "with the second host back, a new visitor did not get it: $(counts)"
    echo "hosting: the host back: a new visitor gets it"

    "${probe[@]}" cap 4 6 "$(random_address)" "$(random_address)" "" \
        $(ssh_options "$work/balancer") play@host ||
        fail "one address got more or fewer than 4 sessions through the balancer, or another was kept out"
    echo "hosting: one address gets 4 sessions through the balancer, and no more; another gets in"

    # A client that connects again and again, each time gone as soon as the
    # host has sent its banner: 10 in 10 s get through, the next is refused,
    # another address is not, and the first gets in again once it stops.
    "${probe[@]}" rate "$(cat "$work/balancer/address")" "$(cat "$work/balancer/port")" 10 \
        "$(random_address)" "$(random_address)" $(ssh_options "$work/balancer") play@host ||
        fail "the balancer did not hold one address to 10 new connections in 10 s, or held it too long, or held another"
    echo "hosting: one address that connects in a loop is refused past 10 in 10 s, another is not, and it gets in again after 20 s"
}

checks=(game commands file_transfer forwarding limits dead_clients unauthenticated cap setup balancer)
# A few of them alone: HOSTING_CHECKS="limits dead_clients" tests/hosting_test.sh
read -ra checks <<<"${HOSTING_CHECKS:-${checks[*]}}"
for check in "${checks[@]}"; do
    "check_$check"
done
echo "hosting: every check passed: ${checks[*]}"
