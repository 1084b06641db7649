#!/usr/bin/env bash
# Real OpenSSH servers for the hosting tests and the load bench, run by root
# on loopback addresses, each in a mount namespace of its own so that nothing
# of this machine's accounts or ssh set-up changes. Two kinds:
#
# A server (start_server): the account "play" in copies of /etc/passwd and
# /etc/shadow mounted over the real ones (an empty password, a home of its
# own, and a uid of its own, so that no other server's sessions count as
# its; any "play" the machine has is left out of the copies), an empty
# /var/log (sshd's records of logins go there), and an account
# "other", with an empty password too, that the drop-in must leave alone.
# Its configuration: a host that allows everything the drop-in takes back
# (forwarding, tunnels, ~/.ssh/rc, any environment variable, sftp, keys
# only), then the drop-in made from server/paddleball.conf with the launcher
# and the game of this tree, its ForceCommand changed only by the sed
# expressions given (the launcher's options).
#
# A host (start_host): a machine as server/setup.sh leaves it. /etc,
# /usr/local, /usr/games and /var/lib are overlays of the machine's, whose
# changes stay in the namespace, and /run and /var/log empty (no systemd
# there: setup.sh reloads nothing). The game is at /usr/games/
# paddleball, the machine's host keys are replaced with throwaway ones, any
# account or group "play" the machine has is taken out, and setup.sh runs
# twice, as shipped; then the sshd of the namespace's own
# /etc/ssh/sshd_config listens on a loopback address of its own.
#
# As a command:
#   server.sh start DIR GAME [SED_EXPRESSION...]   prints the address and port
#   server.sh host DIR GAME [SETUP_OPTION...]      prints the address and port
#   server.sh balancer DIR HOST_DIR...             prints the address and port
#   server.sh stop DIR
# or sourced, for the functions below.
set -euo pipefail

hosting_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# A loopback address picked at random and a port nobody listens on there, so
# that two test runs at once never meet: "ADDRESS PORT".
free_address() {
    python3 -c '
import random, socket
while True:
    address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254))
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind((address, 0))
    except OSError:
        continue
    print(address, s.getsockname()[1])
    break'
}

# wait_for_sshd DIR: until the server in DIR answers with its banner, or its
# process is gone.
wait_for_sshd() {
    local dir=$1 deadline=$((SECONDS + 60))
    until python3 - "$(cat "$dir/address")" "$(cat "$dir/port")" 2>/dev/null <<'PY'; do
import socket, sys
with socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=5) as s:
    assert s.recv(64).startswith(b"SSH-")
PY
        if ((SECONDS >= deadline)) || ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then
            echo "server.sh: sshd did not start; its logs:" >&2
            cat "$dir"/*.log >&2 || true
            return 1
        fi
        sleep 0.05
    done
}

# The address and port of a new server in DIR, and its game, a copy of GAME
# (a file of its own, which games() tells from the others' by its inode).
prepare() {
    local dir=$1 game=$2
    if [ "$(id -u)" -ne 0 ]; then
        echo "server.sh: sshd switches to the visitors' account, which needs root" >&2
        return 1
    fi
    mkdir -p "$dir/bin"
    chmod 755 "$dir" "$dir/bin"
    cp "$game" "$dir/bin/paddleball"
    chmod 755 "$dir/bin/paddleball"
    local where
    read -ra where <<<"$(free_address)"
    echo "${where[0]}" >"$dir/address"
    echo "${where[1]}" >"$dir/port"
    mkdir -p /run/sshd # sshd's own empty folder, which its package makes
}

# start_server DIR GAME [SED_EXPRESSION...]: sets up DIR (created, readable by
# the visitor's account) and starts sshd.
start_server() {
    local dir=$1 game=$2
    shift 2
    prepare "$dir" "$game"
    mkdir -p "$dir/home/.ssh"
    chmod 755 "$dir/home" "$dir/home/.ssh"
    cp "$hosting_root/server/paddleball-session" "$dir/bin/paddleball-session"
    chmod 755 "$dir/bin/paddleball-session"
    # The home: root's, with .hushlogin, as server/setup.sh makes it, and an
    # rc file that must never run.
    : >"$dir/home/.hushlogin"
    printf 'echo "~/.ssh/rc ran"\n' >"$dir/home/.ssh/rc"

    # A uid no account or group has, at random among 900,000.
    local uid
    uid=$(shuf -i 100000-999999 -n 1)
    while getent passwd "$uid" "$((uid + 1))" >/dev/null || getent group "$uid" >/dev/null; do
        uid=$((uid + 2))
    done
    grep -Ev '^(play|other):' /etc/passwd >"$dir/passwd"
    grep -Ev '^(play|other):' /etc/shadow >"$dir/shadow"
    grep -Ev '^(play|other):' /etc/group >"$dir/group"
    echo "play:x:$uid:$uid:paddleball visitor:$dir/home:/bin/sh" >>"$dir/passwd"
    echo "play::20000:0:99999:7:::" >>"$dir/shadow"
    echo "play:x:$uid:" >>"$dir/group"
    # Another account with an empty password, which must not get in.
    echo "other:x:$((uid + 1)):$uid:another account:$dir/home:/bin/sh" >>"$dir/passwd"
    echo "other::20000:0:99999:7:::" >>"$dir/shadow"
    echo "$uid" >"$dir/uid"

    rm -f "$dir/host_key" "$dir/host_key.pub"
    ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"

    sed -e "s|/usr/local/lib/paddleball/paddleball-session|$dir/bin/paddleball-session --game=$dir/bin/paddleball|" \
        "${@/#/-e}" "$hosting_root/server/paddleball.conf" >"$dir/paddleball.conf"
    cat >"$dir/sshd_config" <<CONFIG
Include $dir/paddleball.conf
Port $(cat "$dir/port")
ListenAddress $(cat "$dir/address")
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
    /usr/sbin/sshd -t -f "$dir/sshd_config"
    # sshd -D stays in the foreground of the namespace's shell, which is
    # stopped by its pid.
    unshare --mount --propagation private bash -c '
        dir=$1
        for file in passwd shadow group; do mount --bind "$dir/$file" "/etc/$file"; done
        mount -t tmpfs tmpfs /var/log
        exec /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log"' - "$dir" \
        </dev/null >>"$dir/sshd.log" 2>&1 &
    echo $! >"$dir/server.pid"
    wait_for_sshd "$dir"
}

# start_host DIR GAME [SETUP_OPTION...]: a host set up by server/setup.sh in
# DIR, as the file's header says. What it leaves in DIR:
#   setup.log        what setup.sh said, both times
#   first, second    the namespace's changed files (name, mode, owner, size,
#                    contents' sum) after the first run of setup.sh and after
#                    the second, which must be the same
#   sshd_config      the namespace's /etc/ssh/sshd_config after setup.sh, and
#                    sshd_config.written if setup.sh wrote to it
#   host-keys/       the host's keys (for another host's --host-keys)
# $HOST_BEFORE_SETUP, if set, is a shell command run in the namespace before
# setup.sh (to make it a machine unlike this one).
start_host() {
    local dir=$1 game=$2
    shift 2
    prepare "$dir" "$game"
    mkdir -p "$dir/host-keys"
    unshare --mount --propagation private bash -c '
        set -eu
        dir=$1 root=$2 before=$3
        shift 3
        ns=$dir/ns
        mkdir -p "$ns"
        mount -t tmpfs tmpfs "$ns"
        for place in /etc /usr/local /usr/games /var/lib; do
            name=$(echo "$place" | tr / _)
            mkdir -p "$ns/upper$name" "$ns/work$name"
            mount -t overlay overlay \
                -o "lowerdir=$place,upperdir=$ns/upper$name,workdir=$ns/work$name" "$place"
        done
        mount -t tmpfs tmpfs /run
        mount -t tmpfs tmpfs /var/log
        : >/usr/games/paddleball
        mount --bind "$dir/bin/paddleball" /usr/games/paddleball
        rm -f /etc/ssh/ssh_host_*
        ssh-keygen -q -A
        # No account or group "play" from the machine: setup.sh starts from
        # none, whatever this machine has.
        for file in /etc/passwd /etc/shadow /etc/group /etc/gshadow; do
            if grep -q "^play:" "$file" 2>/dev/null; then sed -i "/^play:/d" "$file"; fi
        done
        eval "$before"
        changes() {
            cd "$ns"
            find upper_* -printf "%p %M %u %g %s %l\n" | sort
            find upper_* -type f -print0 | sort -z | xargs -0 -r sha256sum
        }
        sh "$root/server/setup.sh" "$@" >"$dir/setup.log" 2>&1
        changes >"$dir/first"
        sh "$root/server/setup.sh" "$@" >>"$dir/setup.log" 2>&1
        changes >"$dir/second"
        cp /etc/ssh/sshd_config "$dir/sshd_config"
        if [ -e "$ns/upper_etc/ssh/sshd_config" ]; then : >"$dir/sshd_config.written"; fi
        cp -p /etc/ssh/ssh_host_* "$dir/host-keys/"
        exec /usr/sbin/sshd -D -E "$dir/sshd.log" -o PidFile="$dir/sshd.pid" \
            -o ListenAddress="$(cat "$dir/address"):$(cat "$dir/port")"
        ' - "$dir" "$hosting_root" "${HOST_BEFORE_SETUP:-}" "$@" </dev/null >>"$dir/host.log" 2>&1 &
    echo $! >"$dir/server.pid"
    wait_for_sshd "$dir"
}

# start_balancer DIR HOST_DIR...: HAProxy started by root with the shipped
# server/haproxy.cfg, its addresses changed alone: it listens on a loopback
# address of its own, and its backend (the last section of the file) has the
# hosts given, game1, game2 and so on, in place of the shipped ones. Leaves
# DIR/known_hosts, the first host's keys under the balancer's name.
start_balancer() {
    local dir=$1 number=0 host
    shift
    mkdir -p "$dir"
    local where
    read -ra where <<<"$(free_address)"
    echo "${where[0]}" >"$dir/address"
    echo "${where[1]}" >"$dir/port"
    {
        sed -e '/^ *server /d' -e "s|^\( *bind \).*|\1${where[0]}:${where[1]}|" \
            "$hosting_root/server/haproxy.cfg"
        for host in "$@"; do
            number=$((number + 1))
            echo "    server game$number $(cat "$host/address"):$(cat "$host/port")"
        done
    } >"$dir/haproxy.cfg"
    local key
    for key in "$1"/host-keys/ssh_host_*_key.pub; do
        echo "[${where[0]}]:${where[1]} $(cut -d' ' -f1,2 "$key")"
    done >"$dir/known_hosts"
    haproxy -c -q -f "$dir/haproxy.cfg"
    haproxy -db -f "$dir/haproxy.cfg" </dev/null >"$dir/haproxy.log" 2>&1 &
    echo $! >"$dir/server.pid"
    wait_for_sshd "$dir"
}

# The processes descended from a process, children first.
descendants() {
    local pid child
    for child in $(ps -o pid= --ppid "$1"); do
        descendants "$child"
        echo "$child"
    done
}

# The games a server runs now: the processes whose program is its copy of the
# game, the same file (device and inode), whatever path it has in their
# namespace or root.
games() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        if [ "$exe" -ef "$1/bin/paddleball" ]; then
            exe=${exe#/proc/}
            echo "${exe%/exe}"
        fi
    done 2>/dev/null
}

# Stops sshd and whatever its sessions left running; the namespace and its
# mounts go with its last process.
stop_server() {
    local dir=$1 pid
    if [ -f "$dir/server.pid" ]; then
        pid=$(cat "$dir/server.pid")
        # shellcheck disable=SC2046
        kill -KILL $(descendants "$pid") 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        rm -f "$dir/server.pid"
    fi
}

# The ssh client's options for the server in DIR: no user configuration, the
# server's keys checked strictly against DIR/known_hosts if there is one (a
# balancer's), or else the throwaway host key trusted, and the empty password
# the only way in (no key is offered). The host named on the command line is
# replaced by the server's address.
ssh_options() {
    local dir=$1 known=(-o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no)
    [ ! -f "$dir/known_hosts" ] ||
        known=(-o UserKnownHostsFile="$dir/known_hosts" -o StrictHostKeyChecking=yes)
    echo -F /dev/null -o HostName="$(cat "$dir/address")" -o Port="$(cat "$dir/port")" \
        "${known[@]}" -o LogLevel=ERROR -o BatchMode=yes -o PubkeyAuthentication=no
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case ${1:-} in
    start | host | balancer)
        what=$1
        shift
        case $what in
        start) start_server "$@" ;;
        host) start_host "$@" ;;
        balancer) start_balancer "$@" ;;
        esac
        echo "$(cat "$1/address") $(cat "$1/port")"
        ;;
    stop) stop_server "$2" ;;
    *)
        echo "usage: server.sh start DIR GAME [SED_EXPRESSION...] | host DIR GAME [SETUP_OPTION...] | balancer DIR HOST_DIR... | stop DIR" >&2
        exit 2
        ;;
    esac
fi
