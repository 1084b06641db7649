#!/usr/bin/env bash
# Plays one game of the given program in a detached tmux pane of 80 by 24, as
# a player would: answers each question once it shows, presses Down once the
# first board is up and waits for the paddle to move, then Escape, and checks
# that "Game Over" shows and the program exits 0. Every wait is for what the
# pane shows, bounded by a time limit.
# Usage: scripts/play-in-tmux.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
tmux_=(tmux -S "$work/socket" -f /dev/null)
trap '"${tmux_[@]}" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

screen() { "${tmux_[@]}" capture-pane -p -t play; }

# Waits until the pane's text matches the extended regular expression.
wait_for() {
    local deadline=$((SECONDS + 30))
    until screen | grep -Eq -- "$1"; do
        if ((SECONDS >= deadline)); then
            echo "play-in-tmux: waited 30 s for /$1/; the pane shows:" >&2
            screen >&2
            exit 1
        fi
        sleep 0.05
    done
}

# The pane's shell writes the game's exit status under its last screen.
"${tmux_[@]}" start-server \; set-option -g remain-on-exit on \; \
    new-session -d -s play -x 80 -y 24 \
    sh -c '"$0"; status=$?; echo; echo "paddleball exited $status"' "$program"
wait_for 'Enter the speed'
"${tmux_[@]}" send-keys -t play 100 Enter
wait_for 'Enter the width'
"${tmux_[@]}" send-keys -t play 30 Enter
wait_for 'Enter the height'
"${tmux_[@]}" send-keys -t play 12 Enter
wait_for '^\([0-9]+,[0-9]+\) 1$'
"${tmux_[@]}" send-keys -t play Down
wait_for '^\([0-9]+,[0-9]+\) 2$'
"${tmux_[@]}" send-keys -t play Escape
wait_for 'Game Over'
wait_for '^paddleball exited [0-9]+$'
status=$(screen | sed -En 's/^paddleball exited ([0-9]+)$/\1/p')
if [ "$status" != 0 ]; then
    echo "play-in-tmux: the game exited with status $status" >&2
    exit 1
fi
echo "play-in-tmux: played $1 in tmux: paddle moved down, Escape, Game Over, exit status 0"
