#!/usr/bin/env python3
"""Bytes per tick on a terminal: the game against ncurses, for the same frames.

For each board the game is first played with its output on a pipe, which
gives its frames. Then, each on a pseudo-terminal two rows and a column larger
than the board, under strace:
- the game itself, with the same answers and a pause per tick;
- ncurses_replay, which draws those same frames through ncurses' refresh, with
  the same pause.
The writes on standard output are grouped into ticks by the pause between
them, and the median and mean bytes of a tick are reported for both, with
their ratio. No keys are pressed: the frames are the same in both.

Usage: bench/bytes_per_tick.py [--build build] [--pause 20] [--term xterm-256color]
                               [--boards 30x15,80x24,200x60]
"""
import argparse
import os
import pty
import re
import select
import statistics
import struct
import subprocess
import tempfile
import fcntl
import termios

WRITE = re.compile(r"^(\d+\.\d+) write\(1, .*\) = (\d+)$")


def on_pty(argv, rows, cols, typed, term):
    """Runs argv under strace on a new pseudo-terminal; returns the times and
    sizes of its writes on standard output."""
    with tempfile.NamedTemporaryFile(mode="r") as trace:
        pid, master = pty.fork()
        if pid == 0:
            os.environ["TERM"] = term
            os.execvp("strace", ["strace", "-ttt", "-e", "trace=write", "-e", "signal=none",
                                 "-o", trace.name] + argv)
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        os.write(master, typed)
        while True:
            ready, _, _ = select.select([master], [], [], 30)
            if not ready:
                break
            try:
                if not os.read(master, 1 << 16):
                    break
            except OSError:  # the program ended
                break
        os.waitpid(pid, 0)
        os.close(master)
        writes = []
        for line in trace.read().splitlines():
            m = WRITE.match(line)
            if m:
                writes.append((float(m.group(1)), int(m.group(2))))
    return writes


def ticks(writes, pause_ms):
    """Sums the writes that come less than half a pause apart: one tick each."""
    groups = []
    last = None
    for time, size in writes:
        if last is not None and time - last < pause_ms / 2000:
            groups[-1] += size
        else:
            groups.append(size)
        last = time
    return groups


def measure(build, width, height, pause, term):
    answers = f"{pause}\n{width}\n{height}\n"
    rows, cols = height + 2, width + 1
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    with tempfile.NamedTemporaryFile() as frames:
        subprocess.run([os.path.join(build, "paddleball")], input=answers.replace(
            f"{pause}\n", "0\n", 1).encode(), stdout=frames, env=env, check=True,
            start_new_session=True)
        game = on_pty([os.path.join(build, "paddleball")], rows, cols,
                      answers.replace("\n", "\r").encode(), term)
        peer = on_pty([os.path.join(build, "bench", "ncurses_replay"), frames.name, str(pause)],
                      rows, cols, b"", term)
    # The game's first three writes are its questions, before any frame.
    return ticks(game[3:], pause), ticks(peer, pause)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--pause", type=int, default=20)
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--boards", default="30x15,80x24,200x60")
    args = parser.parse_args()
    print(f"TERM={args.term}, pause {args.pause} ms, no keys; bytes per tick"
          " (the first, whole frame included)")
    print("| board | ticks | paddleball median | ncurses median | ratio |"
          " paddleball mean | ncurses mean |")
    print("|---|---|---|---|---|---|---|")
    for board in args.boards.split(","):
        width, height = (int(n) for n in board.split("x"))
        game, peer = measure(args.build, width, height, args.pause, args.term)
        print(f"| {width}x{height} | {len(game)} / {len(peer)} | {statistics.median(game):.0f} |"
              f" {statistics.median(peer):.0f} |"
              f" {statistics.median(game) / statistics.median(peer):.2f} |"
              f" {statistics.mean(game):.0f} | {statistics.mean(peer):.0f} |")


if __name__ == "__main__":
    main()
