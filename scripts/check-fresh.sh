#!/usr/bin/env bash
# Tries the README's set-up as a newcomer does, on a fresh Debian 12: makes a
# minimal bookworm root with mmdebstrap (--variant=apt: the Essential
# packages and apt, nothing more) from this machine's apt sources, copies in
# this machine's npm settings, puts the project in it, enters it as a
# container does (mount and PID namespaces of its own, pivot_root, its own
# /proc and a minimal /dev) and runs the README's two commands, taken from
# README.md:
#   1. the play command, after installing exactly the packages the README
#      names (without their recommended ones), the answers piped in; the game
#      must end in "Game Over";
#   2. the test command, whole, or (short) all its installs and its first
#      stages, or one stage with what that stage installs.
# Each mode makes a root of its own and removes it afterwards:
#   short        a clone of the last commit; the test command's installs, all
#                of them (--install-only), then its format and docs stages (a
#                few minutes; .ci/run)
#   clone        a clone of the last commit; the whole test command
#   tarball      the source tarball, as scripts/release.sh makes it, unpacked
#                in a root without git; the whole test command
#   tarball-git  the same, with git installed first
#   full         clone, tarball and tarball-git, one after the other
#   STAGE        a stage of scripts/test.sh (plain, web...): a clone of the
#                last commit; the test command with that stage named, which
#                installs that stage's packages alone
# Usage: scripts/check-fresh.sh [--keep] [--dry-run] [MODE...]   (no mode:
# short)
#   --keep     leave the roots in build-fresh/MODE/ (removed by the next run
#              of that mode)
#   --dry-run  print what each mode's root would be given and run (the
#              project, the packages and the commands), and make no root: it
#              needs neither root nor mmdebstrap
#
# Needs root, mmdebstrap, unshare and pivot_root (util-linux), and git. Where
# it cannot run (not root, no mmdebstrap), it says so in one line and exits
# 0; under CI (CI=true) it installs mmdebstrap when missing, and not being
# root fails. Only committed work is checked: the root gets the last commit.
set -euo pipefail
cd "$(dirname "$0")/.."

# The test command's stages, each a mode of its own.
read -r -a test_stages <<<"$(sed -n 's/^stages=(\(.*\))$/\1/p' scripts/test.sh)"
modes=()
keep=false
dry_run=false
for arg in "$@"; do
    case $arg in
    --keep) keep=true ;;
    --dry-run) dry_run=true ;;
    -h | --help)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    short | clone | tarball | tarball-git) modes+=("$arg") ;;
    full) modes+=(clone tarball tarball-git) ;;
    *)
        if [[ " ${test_stages[*]} " != *" $arg "* ]]; then
            echo "check-fresh.sh: no mode '$arg'; the modes are: short clone tarball tarball-git full, and the test command's stages: ${test_stages[*]}" >&2
            exit 2
        fi
        modes+=("$arg")
        ;;
    esac
done
((${#modes[@]})) || modes=(short)

# The README's commands, from its two sh blocks and from the apt-get line
# that names the play command's packages.
sh_block() {
    awk -v want="$1" '/^```sh$/ { n++; inside = 1; next } /^```/ { inside = 0 }
        inside && n == want' README.md
}
play_command=$(sh_block 1)
test_command=$(sh_block 2)
# shellcheck disable=SC2016  # backquotes, not a command
play_packages=$(sed -n 's/.*`apt-get install \([^`]*\)`.*/\1/p' README.md | head -n 1)
if [ -z "$play_command" ] || [ -z "$test_command" ] || [ -z "$play_packages" ]; then
    echo "check-fresh: README.md has no play command, test command or apt-get install line" >&2
    exit 1
fi

# What a mode's root is given: the project as a clone of the last commit or
# as the source tarball, and what the test command runs there. short: every
# stage's packages installed, as the whole command installs them, then the
# first stages.
project_of() {
    case $1 in tarball | tarball-git) echo source-tarball ;; *) echo clone ;; esac
}
tests_of() {
    case $1 in
    short) echo "$test_command --install-only && $test_command format docs" ;;
    clone | tarball | tarball-git) echo "$test_command" ;;
    *) echo "$test_command $1" ;;
    esac
}
if $dry_run; then
    for mode in "${modes[@]}"; do
        echo "check-fresh: $mode: the project: $(project_of "$mode")"
        echo "check-fresh: $mode: the play command, after apt-get install $play_packages: $play_command"
        echo "check-fresh: $mode: the test command: $(tests_of "$mode")"
    done
    exit 0
fi

ci=false
case ${CI:-} in true | 1 | yes) ci=true ;; esac
cannot() {
    if $ci; then
        echo "check-fresh: $1, and CI needs this check" >&2
        exit 1
    fi
    echo "check-fresh: left out: $1"
    exit 0
}
[ "$(id -u)" -eq 0 ] || cannot "it needs root (mmdebstrap, mount and pivot_root)"
if ! command -v mmdebstrap >/dev/null; then
    $ci || cannot "no mmdebstrap (Debian: apt-get install mmdebstrap)"
    echo "check-fresh: installing mmdebstrap"
    apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends mmdebstrap >/dev/null
fi

git rev-parse --verify --quiet HEAD >/dev/null 2>&1 || cannot "not a git checkout (the roots get a commit)"
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "check-fresh: uncommitted changes are left out; the roots get commit $commit"
version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(paddleball VERSION \([0-9.]*\).*/\1/p')

top=$PWD/build-fresh
mkdir -p "$top"
# The machine's apt sources (the ones apt itself reads).
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources+=("$file")
done
((${#sources[@]})) || { echo "check-fresh: this machine has no apt sources" >&2; exit 1; }

# Nothing mounted in the root may outlive its namespaces: checked after every
# run, and before any root is removed.
mounted_under() {
    awk -v root="$1" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/mounts
}
remove_root() {
    if [ -n "$(mounted_under "$1")" ]; then
        echo "check-fresh: still mounted, so $1 is kept: $(mounted_under "$1" | tr '\n' ' ')" >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}
# While a root runs: the process that is its unshare, whose one child is the
# root's first process. unshare ignores SIGINT and SIGTERM while it waits, so
# that first process is killed instead, and the kernel kills the rest of its
# PID namespace with it.
inside=
stop_root() {
    [ -n "$inside" ] || return 0
    pkill -KILL -P "$inside" || true
    wait "$inside" 2>/dev/null || true
    inside=
}
current_root=
cleanup() {
    stop_root
    if [ -n "$current_root" ] && ! $keep; then remove_root "$current_root" || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The machine's npm settings: its npmrc files (Debian's npm reads /etc/npmrc,
# npm's own /usr/etc/npmrc, and root's ~/.npmrc), and the certificates npm is
# told to trust. A certificate authority of the machine's own goes in too, so
# that the bundle the root's ca-certificates makes still has it.
copy_npm_settings() {
    local root=$1 file cafile=
    for file in /etc/npmrc /usr/etc/npmrc /root/.npmrc; do
        [ -f "$file" ] || continue
        mkdir -p "$root$(dirname "$file")"
        cp -p "$file" "$root$file"
    done
    ! command -v npm >/dev/null || cafile=$(npm config get cafile 2>/dev/null || true)
    if [ -f "$cafile" ]; then
        mkdir -p "$root$(dirname "$cafile")"
        cp -pL "$cafile" "$root$cafile"
    fi
    if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
        mkdir -p "$root/usr/local/share/ca-certificates"
        cp -p /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    fi
}

# Runs a script in the root as its PID 1, in namespaces of its own. The
# root's mounts are private to its mount namespace, so they all go when its
# last process does, however the run ends; unshare kills that namespace's
# first process (and so every other) if it is itself killed.
# Arguments: ROOT SCRIPT [ARGUMENT...]
# shellcheck disable=SC2016  # a script of its own
enter='
set -euo pipefail
root=$1 script=$2
shift 2
mount --bind "$root" "$root"
mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
mount -t tmpfs -o nosuid,mode=0755 dev "$root/dev"
for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount -t tmpfs -o nosuid,nodev tmpfs "$root/dev/shm"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
cd "$root"
mkdir -p .old-root
pivot_root . .old-root
exec chroot . /bin/bash -c "$script" "$@"
'
# The first thing the root does: the machine it came from goes. The root has
# no umount (the package mount is not Essential), but perl is: it detaches
# the old root with the umount2 system call (MNT_DETACH).
# shellcheck disable=SC2016  # a script of its own
detach_old_root='
set -euo pipefail
case $(uname -m) in x86_64) umount2=166 ;; aarch64) umount2=39 ;; *) umount2= ;; esac
perl -e "my \$path = q(/.old-root); syscall($umount2, \$path, 2) == 0 or die qq(umount /.old-root: \$!\n)"
rmdir /.old-root
'
# Run it in the background (so that a signal stops it at once): it becomes
# the root's unshare. Its processes get the signals' usual actions back, which
# bash takes away from a command in the background.
run_in_root() {
    local root=$1 script=$2
    shift 2
    exec env --default-signal=INT,QUIT -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root ${TERM:+TERM=$TERM} ${CI:+CI=$CI} \
        unshare --mount --propagation private --pid --fork --kill-child \
        bash -c "$enter" enter "$root" "$detach_old_root$script" newcomer "$@"
}

# What the newcomer does in the root. apt-get is given -y, and no recommended
# package, so that the packages named are seen to be enough on their own.
# Arguments: MODE PROJECT PLAY_PACKAGES PLAY_COMMAND TEST_COMMAND
# shellcheck disable=SC2016  # a script of its own
newcomer='
set -euo pipefail
mode=$1 project=$2 play_packages=$3 play_command=$4 test_command=$5
export DEBIAN_FRONTEND=noninteractive
# What the README made the newcomer install: the packages, and the size of
# what apt fetched (mmdebstrap left its cache empty).
installed() {
    dpkg-query -W -f="\${db:Status-Abbrev}\n" | grep -c "^ii"
}
fetched() {
    du -cb /var/cache/apt/archives/*.deb 2>/dev/null | awk "END { printf \"%.1f\", \$1 / 1e6 }"
}
base=$(installed)
cd /root
case $mode in tarball*) tar -xzf "$project.tar.gz" ;; esac
if [ "$mode" = tarball-git ]; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends git >/dev/null
fi
cd "$project"

start=$SECONDS
apt-get update -qq
# shellcheck disable=SC2086  # a list of packages
apt-get install -y -qq --no-install-recommends $play_packages >/dev/null
if ! printf "100\n30\n15\n" | timeout 1200 bash -c "$play_command" >/tmp/play.log 2>&1; then
    tail -n 20 /tmp/play.log
    echo "check-fresh: the play command failed"
    exit 1
fi
if ! grep -q "Game Over" /tmp/play.log; then
    tail -n 20 /tmp/play.log
    echo "check-fresh: the game did not end in \"Game Over\""
    exit 1
fi
echo "check-fresh: play command ($play_packages): Game Over, in $((SECONDS - start)) s;" \
    "$(($(installed) - base)) packages installed, $(fetched) MB fetched"

start=$SECONDS
bash -c "$test_command" </dev/null
echo "check-fresh: test command ($test_command): passed in $((SECONDS - start)) s;" \
    "$(($(installed) - base)) packages installed in all, $(fetched) MB fetched"
'

seconds_since() {
    echo $(($(date +%s) - $1))
}

check() {
    local mode=$1 root=$top/$1 log=$top/$1.log lock start project tests output status
    echo "=== check-fresh: $mode"
    # One run of a mode at a time: another's root is never removed under it.
    exec {lock}>"$top/$mode.lock"
    if ! flock --nonblock "$lock"; then
        echo "check-fresh: $mode: another run is using $root" >&2
        return 1
    fi
    [ ! -d "$root" ] || remove_root "$root"
    current_root=$root
    : >"$log"

    # dpkg leaves out its fsync calls (force-unsafe-io), as in Debian's own
    # container images: installing gets faster, and nothing else changes.
    start=$(date +%s)
    unshare --mount --propagation private \
        mmdebstrap --variant=apt --dpkgopt=force-unsafe-io --quiet bookworm "$root" "${sources[@]}" \
        >>"$log" 2>&1 ||
        { tail -n 30 "$log"; echo "check-fresh: $mode: mmdebstrap failed (the log: $log)" >&2; return 1; }
    copy_npm_settings "$root"
    case $(project_of "$mode") in
    source-tarball)
        project=paddleball-$version
        git archive --format=tar --prefix="$project/" "$commit" | gzip -9n >"$root/root/$project.tar.gz"
        ;;
    *)
        project=paddleball
        git init --quiet "$root/root/$project"
        git -C "$root/root/$project" fetch --quiet "$PWD" "$commit"
        git -C "$root/root/$project" checkout --quiet -b main FETCH_HEAD
        ;;
    esac
    echo "check-fresh: $mode: a bookworm root in $(seconds_since "$start") s ($(du -sh --one-file-system "$root" | cut -f1))"

    tests=$(tests_of "$mode")
    # The whole output goes to the log, the stages, the steps and the table of
    # times to the screen too.
    start=$(date +%s)
    exec {output}> >(tee -a "$log" |
        grep --line-buffered -E '^(=== |check-fresh: |[0-9]+% tests passed|    [a-z-]+ +[0-9]+ s( |$))')
    run_in_root "$root" "$newcomer" "$mode" "$project" "$play_packages" "$play_command" "$tests" \
        >&"$output" 2>&1 &
    inside=$!
    status=0
    wait "$inside" || status=$?
    inside=
    exec {output}>&-
    if [ -n "$(mounted_under "$root")" ]; then
        echo "check-fresh: $mode: left mounted after the run: $(mounted_under "$root" | tr '\n' ' ')" >&2
        return 1
    fi
    if ((status != 0)); then
        tail -n 40 "$log"
        echo "check-fresh: $mode: FAILED after $(seconds_since "$start") s (the whole log: $log)" >&2
        return 1
    fi
    echo "check-fresh: $mode: passed, the README's commands in $(seconds_since "$start") s"
    if ! $keep; then
        remove_root "$root"
        current_root=
    fi
    exec {lock}>&-
}

for mode in "${modes[@]}"; do
    check "$mode"
done
