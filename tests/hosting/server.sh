#!/usr/bin/env bash
# A real OpenSSH server for the hosting tests and the load bench, run by root
# on a loopback port with a throwaway host key. It runs in a mount namespace
# of its own where /etc/passwd and /etc/shadow are copies with the visitors'
# account, "play", added (an empty password, a home of its own), so the
# shipped drop-in is used as it stands, account and all (and an account
# "other", with an empty password too, that it must leave alone), and nothing of this
# machine's accounts or ssh set-up changes.
#
# The configuration: a host that allows everything the drop-in takes back
# (forwarding, tunnels, ~/.ssh/rc, any environment variable, sftp, keys
# only), then the drop-in made from server/paddleball.conf with the launcher
# and the game of this tree, changed only by the sed expressions given.
#
# As a command:
#   server.sh start DIR GAME [SED_EXPRESSION...]   prints the port
#   server.sh stop DIR
# or sourced, for the functions start_server and stop_server.
set -euo pipefail

hosting_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# A port nobody listens on now.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_server DIR GAME [SED_EXPRESSION...]: sets up DIR (created, readable by
# the visitor's account) and starts sshd; sets $port.
start_server() {
    local dir=$1 game=$2
    shift 2
    if [ "$(id -u)" -ne 0 ]; then
        echo "server.sh: sshd switches to the visitors' account, which needs root" >&2
        return 1
    fi
    mkdir -p "$dir/bin" "$dir/home/.ssh"
    chmod 755 "$dir" "$dir/bin" "$dir/home" "$dir/home/.ssh"
    # The game and the launcher where the visitors' account can run them.
    cp "$game" "$dir/bin/paddleball"
    cp "$hosting_root/server/paddleball-session" "$dir/bin/paddleball-session"
    chmod 755 "$dir/bin/paddleball" "$dir/bin/paddleball-session"
    # The home: root's, with .hushlogin, as server/setup.sh makes it, and an
    # rc file that must never run.
    : >"$dir/home/.hushlogin"
    printf 'echo "~/.ssh/rc ran"\n' >"$dir/home/.ssh/rc"

    local uid=64123
    while getent passwd "$uid" "$((uid + 1))" >/dev/null || getent group "$uid" >/dev/null; do
        uid=$((uid + 1))
    done
    cp /etc/passwd "$dir/passwd"
    cp /etc/shadow "$dir/shadow"
    cp /etc/group "$dir/group"
    echo "play:x:$uid:$uid:paddleball visitor:$dir/home:/bin/sh" >>"$dir/passwd"
    echo "play::20000:0:99999:7:::" >>"$dir/shadow"
    echo "play:x:$uid:" >>"$dir/group"
    # Another account with an empty password, which must not get in.
    echo "other:x:$((uid + 1)):$uid:another account:$dir/home:/bin/sh" >>"$dir/passwd"
    echo "other::20000:0:99999:7:::" >>"$dir/shadow"
    echo "$uid" >"$dir/uid"

    rm -f "$dir/host_key" "$dir/host_key.pub"
    ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
    port=$(free_port)
    echo "$port" >"$dir/port"

    sed -e "s|/usr/local/lib/paddleball/paddleball-session|$dir/bin/paddleball-session --game=$dir/bin/paddleball|" \
        "${@/#/-e}" "$hosting_root/server/paddleball.conf" >"$dir/paddleball.conf"
    cat >"$dir/sshd_config" <<CONFIG
Include $dir/paddleball.conf
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
PidFile $dir/sshd.pid
UsePAM no
StrictModes no
LogLevel VERBOSE
PasswordAuthentication no
KbdInteractiveAuthentication no
AllowTcpForwarding yes
AllowStreamLocalForwarding yes
AllowAgentForwarding yes
X11Forwarding yes
PermitTunnel yes
PermitUserRC yes
AcceptEnv *
Subsystem sftp internal-sftp
CONFIG
    mkdir -p /run/sshd # sshd's own empty folder, which its package makes
    /usr/sbin/sshd -t -f "$dir/sshd_config"
    # sshd -D stays in the foreground of the namespace's shell, which is
    # stopped by its pid.
    unshare --mount --propagation private bash -c '
        dir=$1
        for file in passwd shadow group; do mount --bind "$dir/$file" "/etc/$file"; done
        exec /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log"' - "$dir" \
        </dev/null >>"$dir/sshd.log" 2>&1 &
    echo $! >"$dir/server.pid"
    local deadline=$((SECONDS + 30))
    until python3 - "$port" 2>/dev/null <<'PY'; do
import socket, sys
with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5) as s:
    assert s.recv(64).startswith(b"SSH-")
PY
        if ((SECONDS >= deadline)) || ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then
            echo "server.sh: sshd did not start; its log:" >&2
            cat "$dir/sshd.log" >&2 || true
            return 1
        fi
        sleep 0.05
    done
}

# The processes descended from a process, children first.
descendants() {
    local pid child
    for child in $(ps -o pid= --ppid "$1"); do
        descendants "$child"
        echo "$child"
    done
}

# The games this server runs now: the processes whose program is its copy of
# the game.
games() {
    find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$1/bin/paddleball" 2>/dev/null |
        cut -d/ -f3
}

# Stops sshd and whatever its sessions left running.
stop_server() {
    local dir=$1 pid
    if [ -f "$dir/server.pid" ]; then
        pid=$(cat "$dir/server.pid")
        # shellcheck disable=SC2046
        kill -KILL $(descendants "$pid") 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -f "$dir/server.pid"
    fi
}

# The ssh client's options: no user configuration, the throwaway host key
# trusted, and the empty password the only way in (no key is offered).
ssh_options() {
    local dir=$1
    echo -F /dev/null -o Port="$(cat "$dir/port")" -o UserKnownHostsFile=/dev/null \
        -o StrictHostKeyChecking=no -o LogLevel=ERROR -o BatchMode=yes -o PubkeyAuthentication=no
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case ${1:-} in
    start)
        shift
        start_server "$@"
        echo "$port"
        ;;
    stop) stop_server "$2" ;;
    *)
        echo "usage: server.sh start DIR GAME [SED_EXPRESSION...] | stop DIR" >&2
        exit 2
        ;;
    esac
fi
