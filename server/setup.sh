#!/bin/sh
# Sets up this machine's OpenSSH server to give anyone who types
# "ssh -t play@HOST" a game of paddleball, and nothing else. Run as root, once
# the game is installed (the Debian package puts it in /usr/games).
#   - the account "play": an empty password, /bin/sh as its shell (sshd runs
#     the forced command through it), and a home it cannot write;
#   - the session launcher in /usr/local/lib/paddleball/;
#   - the drop-in /etc/ssh/sshd_config.d/paddleball.conf, included by the
#     system's sshd_config (the line is added if it is missing);
#   - with --host-keys, the host keys of another host of the same name;
#   - sshd's configuration checked (sshd -t), and sshd reloaded.
# Usage: sh server/setup.sh [OPTION]...
#   --game=PATH         the game (default /usr/games/paddleball)
#   --behind-balancer   for a host behind a load balancer such as HAProxy
#                       (server/haproxy.cfg): every visitor comes from the
#                       balancer's address, so the limits per address are
#                       the balancer's, not this host's
#   --host-keys=DIR     install the host keys in DIR (ssh_host_*_key and
#                       their .pub, copied from the first host): every host
#                       behind one name must show the same keys
#   -h, --help          show this help and exit
# Running it again changes nothing that is already in place.
set -eu
here=$(dirname "$0")
game=/usr/games/paddleball
behind_balancer=
host_keys=
for arg in "$@"; do
    case $arg in
    --game=*) game=${arg#*=} ;;
    --behind-balancer) behind_balancer=yes ;;
    --host-keys=*) host_keys=${arg#*=} ;;
    -h | --help)
        sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "setup.sh: unknown option '$arg' (see --help)" >&2
        exit 2
        ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: run it as root" >&2
    exit 1
fi
if ! [ -x "$game" ]; then
    echo "setup.sh: no game at $game: install the package first, or name it with --game=PATH" >&2
    exit 1
fi
if ! command -v sshd >/dev/null && ! [ -x /usr/sbin/sshd ]; then
    echo "setup.sh: no sshd: apt-get install openssh-server" >&2
    exit 1
fi
if [ -n "$host_keys" ]; then
    set -- "$host_keys"/ssh_host_*_key
    for key in "$@"; do
        if ! [ -f "$key" ] || ! ssh-keygen -l -f "$key" >/dev/null 2>&1 || ! [ -f "$key.pub" ]; then
            echo "setup.sh: no host key and its .pub in $host_keys (ssh_host_*_key, from /etc/ssh of the first host)" >&2
            exit 1
        fi
    done
fi

launcher=/usr/local/lib/paddleball/paddleball-session
install -D -m 755 "$here/paddleball-session" "$launcher"

# The home: empty, root's, with .hushlogin so that sshd prints no last login.
home=/var/lib/paddleball
install -d -m 755 -o root -g root "$home"
install -m 644 -o root -g root /dev/null "$home/.hushlogin"
if ! id play >/dev/null 2>&1; then
    useradd --system --home-dir "$home" --no-create-home --shell /bin/sh \
        --comment "paddleball visitor" play
fi
# The empty password (NP), unless it has it already.
if [ "$(passwd --status play | cut -d' ' -f2)" != NP ]; then
    passwd --quiet --delete play
fi

# The drop-in, with the launcher's options: the game's path when it is not
# the default one; behind a balancer, no limit per address (the balancer
# has them).
options=
if [ "$game" != /usr/games/paddleball ]; then
    options=" --game=$game"
fi
per_source=
if [ -n "$behind_balancer" ]; then
    options="$options --per-address=0"
    per_source='s|^PerSourceMaxStartups .*|PerSourceMaxStartups none|; s|; at most 4 from one address;|; from one address, as many as the balancer lets through;|'
fi
dropin=/etc/ssh/sshd_config.d/paddleball.conf
install -d -m 755 /etc/ssh/sshd_config.d
sed -e "s|^\( *ForceCommand $launcher\)\$|\1$options|" -e "$per_source" \
    "$here/paddleball.conf" >"$dropin"
chmod 644 "$dropin"
if ! grep -Eq '^Include +/etc/ssh/sshd_config\.d/\*\.conf' /etc/ssh/sshd_config; then
    # First in the file: sshd keeps the first value it reads.
    sed -i '1i Include /etc/ssh/sshd_config.d/*.conf' /etc/ssh/sshd_config
fi

if [ -n "$host_keys" ]; then
    for key in "$@"; do
        install -m 600 -o root -g root "$key" /etc/ssh/
        install -m 644 -o root -g root "$key.pub" /etc/ssh/
    done
fi

mkdir -p /run/sshd
/usr/sbin/sshd -t
if [ -d /run/systemd/system ]; then
    systemctl reload-or-restart ssh
    echo "setup.sh: sshd reloaded; play with: ssh -t play@$(hostname)"
else
    echo "setup.sh: done; start or reload sshd (no systemd here), then play with: ssh -t play@$(hostname)"
fi
