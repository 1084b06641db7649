#!/usr/bin/env python3
"""Measures whole games of the built program, played without keys.

By default each game is played twice, once in quiet and once under a stream
of signals (SIGCONT and SIGWINCH by turns, one a millisecond, from a process
of their own), and each of those twice:
- under strace -ttt: the write calls on standard output, and the shortest
  period between two of the game's own board writes (strace slows every
  system call, so this run gives counts and a lower bound, not overshoots);
- untraced: how far each tick's period runs over the pause, timed where the
  boards arrive on a pipe (the reader's wake-up adds about 0.1 ms of jitter
  either way), and the game's CPU time over the wall time.

With --versus-cat, a game without a pause (board 1000 by 500 by default) is
played with its output sent to /dev/null, and by turns cat sends the same
bytes from a file to /dev/null; the median times of the two, and their ratio,
are the cost of drawing the boards against the cost of merely copying them.

Usage: bench/measure.py [--program build/paddleball] [--speed 20]
                        [--width 30] [--height 15]
       bench/measure.py --versus-cat [--program build/paddleball]
                        [--width 1000] [--height 500] [--rounds 11]
"""
import argparse
import os
import re
import statistics
import subprocess
import tempfile
import time

STORM = """
import os, signal, sys, time
pid = int(sys.argv[1])
for n in range(20000):  # 20 s at most
    try:
        os.kill(pid, signal.SIGWINCH if n % 2 else signal.SIGCONT)
    except ProcessLookupError:
        break
    time.sleep(0.001)
"""


def no_term():
    """The environment without TERM: the game then clears with ESC[H ESC[2J."""
    return {k: v for k, v in os.environ.items() if k != "TERM"}


def traced(program, answers, signals):
    """Runs a game under strace; returns the times (s) of its board writes and
    the number of all its writes on standard output."""
    with tempfile.NamedTemporaryFile(mode="r") as trace:
        game = subprocess.Popen(
            ["strace", "-ttt", "-e", "trace=write", "-e", "signal=none", "-o", trace.name,
             program],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=no_term(),
            start_new_session=True)  # no terminal: no keys
        storm = None
        if signals:
            time.sleep(0.2)  # strace has started the game by now
            pid = int(subprocess.run(["pgrep", "-P", str(game.pid)], capture_output=True,
                                     text=True).stdout.split()[0])
            storm = subprocess.Popen(["python3", "-c", STORM, str(pid)])
        game.communicate(answers.encode())
        if storm:
            storm.wait()
        writes = [line for line in trace.read().splitlines() if " write(1," in line]
    boards = [float(w.split()[0]) for w in writes if "\\33[2J(" in w]
    return boards, len(writes)


def untraced(program, answers, signals):
    """Runs a game untraced; returns the arrival times (s) of its boards, its
    CPU seconds and the wall seconds."""
    start = time.monotonic()
    game = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            env=no_term(), start_new_session=True)
    storm = subprocess.Popen(["python3", "-c", STORM, str(game.pid)]) if signals else None
    game.stdin.write(answers.encode())
    game.stdin.close()
    arrivals = []
    while chunk := os.read(game.stdout.fileno(), 1 << 20):
        now = time.monotonic()
        arrivals.extend(now for _ in range(chunk.count(b"\x1b[2J(")))
    _, _, usage = os.wait4(game.pid, 0)
    game.returncode = 0
    if storm:
        storm.wait()
    return arrivals, usage.ru_utime + usage.ru_stime, time.monotonic() - start


def wall_time(command, answers):
    """Seconds from the start of command to its end, its output sent to /dev/null."""
    start = time.perf_counter()
    subprocess.run(command, input=answers.encode(), stdout=subprocess.DEVNULL, env=no_term(),
                   start_new_session=True, check=True)
    return time.perf_counter() - start


def versus_cat(program, answers, rounds):
    """Times the game and cat of the game's own output by turns, both to
    /dev/null; returns the two lists of seconds and the output's size."""
    with tempfile.NamedTemporaryFile() as output:
        subprocess.run([program], input=answers.encode(), stdout=output, env=no_term(),
                       start_new_session=True, check=True)
        size = os.path.getsize(output.name)
        game, cat = [], []
        for _ in range(rounds):
            game.append(wall_time([program], answers))
            cat.append(wall_time(["cat", output.name], ""))
    return game, cat, size


def periods(times):
    return [(b - a) * 1000 for a, b in zip(times, times[1:])]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build/paddleball")
    parser.add_argument("--speed", type=int, default=20)
    parser.add_argument("--width", type=int)
    parser.add_argument("--height", type=int)
    parser.add_argument("--versus-cat", action="store_true")
    parser.add_argument("--rounds", type=int, default=11)
    args = parser.parse_args()

    if args.versus_cat:
        width, height = args.width or 1000, args.height or 500
        game, cat, size = versus_cat(args.program, f"0\n{width}\n{height}\n", args.rounds)
        print(f"game: no pause, board {width} by {height}, no keys, {size / 1e6:.1f} MB of"
              f" output; {args.rounds} rounds each, by turns")
        for label, times in (("game to /dev/null", game), ("cat to /dev/null", cat)):
            print(f"  {label:18} median {statistics.median(times) * 1000:7.1f} ms,"
                  f" best {min(times) * 1000:7.1f} ms")
        print(f"  game / cat: median {statistics.median(game) / statistics.median(cat):.2f},"
              f" best {min(game) / min(cat):.2f}")
        return

    args.width = args.width or 30
    args.height = args.height or 15
    answers = f"{args.speed}\n{args.width}\n{args.height}\n"

    print(f"game: pause {args.speed} ms, board {args.width} by {args.height}, no keys")
    for label, signals in (("quiet", False), ("signal storm", True)):
        boards, writes = traced(args.program, answers, signals)
        arrivals, cpu, wall = untraced(args.program, answers, signals)
        over = [p - args.speed for p in periods(arrivals)]
        print(f"{label}:")
        print(f"  ticks {len(boards)}; writes on stdout {writes}: {len(boards)} with a board"
              f" ({writes / len(boards):.2f} writes a tick in all), {writes - len(boards)} others"
              " (prompts, Game Over)")
        print(f"  shortest period between board writes {min(periods(boards)):.3f} ms")
        print(f"  overshoot over the pause: median {statistics.median(over):.3f} ms,"
              f" worst {max(over):.3f} ms")
        print(f"  CPU {cpu * 1000:.1f} ms over {wall:.2f} s wall = {100 * cpu / wall:.2f}%"
              " of one core")


if __name__ == "__main__":
    main()
