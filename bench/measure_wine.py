#!/usr/bin/env python3
"""Measures whole games of the Windows build, paddleball.exe, under Wine,
played without keys.

Each game is played three times:
- on Wine's console, traced (WINEDEBUG=+console): the console calls the game
  makes, per frame (tracing slows every call, so this run gives counts only);
- on Wine's console, untraced, on a pseudo-terminal: how far each tick's
  period runs over the pause, timed where Wine's console sends the frames to
  the terminal;
- with standard output a pipe (no console): the same, timed where the frames
  arrive on the pipe.

Usage: bench/measure_wine.py [--program build-windows/paddleball.exe]
                             [--speed 20] [--width 30] [--height 15]
Wine's server should be running for the prefix used (wineserver -p), so that
starting Wine does not distort the first ticks.
"""
import argparse
import collections
import fcntl
import os
import pty
import re
import statistics
import struct
import subprocess
import tempfile
import termios
import time

WINE = os.environ.get("WINE", "/usr/lib/wine/wine64")
PROMPT_END = b"recommended):"  # Wine's console sends the blank after it as a cursor move
CONSOLE_FRAME = b"\x1b[H("  # Wine's console homes the cursor, then the status line
FRAME_GAP = 0.005  # seconds between two frames on the console, at the least
PIPE_FRAME = b"\x1b[2J("
# The console calls that put text on the screen or change it.
WRITES = ("WriteConsoleOutputW", "WriteConsoleOutputA", "WriteConsoleW", "WriteConsoleA",
          "WriteConsoleOutputCharacterW", "WriteConsoleOutputCharacterA",
          "FillConsoleOutputCharacterW", "FillConsoleOutputCharacterA",
          "FillConsoleOutputAttribute", "ScrollConsoleScreenBufferW")


def spawn_on_pty(program, env, stderr=None):
    """Starts the game under Wine on a new pseudo-terminal of 80 by 40, as
    its controlling terminal; returns its pid and the terminal's master."""
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 80, 0, 0))
        if stderr is not None:
            os.dup2(os.open(stderr, os.O_WRONLY), 2)
        os.execve(WINE, [WINE, program], env)
    return pid, master


def play(pid, master, answers):
    """Types each answer when its prompt shows, and reads the game's screen
    until it ends; returns the arrival times (s) of the frames and the game's
    processor time (s)."""
    pending = list(answers)
    arrivals, seen, last = [], b"", None
    while True:
        try:
            chunk = os.read(master, 1 << 16)
        except OSError:  # the terminal hung up: the game is over
            break
        if not chunk:
            break
        now = time.monotonic()
        seen = (seen + chunk)[-4096:]
        # The first frame is drawn whole, from the top-left corner; after it
        # Wine's console sends the rows that changed, each frame a burst of
        # output of its own (the pause before it is at least 5 ms here).
        if arrivals or CONSOLE_FRAME in chunk:
            if last is None or now - last > FRAME_GAP:
                arrivals.append(now)
            last = now
        if pending and PROMPT_END in seen:
            # Wine's console makes the terminal raw only once the game reads.
            while termios.tcgetattr(master)[3] & termios.ICANON:
                time.sleep(0.005)
            os.write(master, pending.pop(0).encode() + b"\r")
            seen = b""
    _, _, usage = os.wait4(pid, 0)
    os.close(master)
    return arrivals, usage.ru_utime + usage.ru_stime


def on_console(program, answers, env):
    return play(*spawn_on_pty(program, env), answers)


def traced_calls(program, answers, env):
    """The console calls of the game's own thread that draws, by name."""
    with tempfile.NamedTemporaryFile(mode="r") as trace:
        play(*spawn_on_pty(program, dict(env, WINEDEBUG="+console"), trace.name), answers)
        lines = trace.read().splitlines()
    # The thread that calls WriteConsoleOutputW is the game's main thread.
    call = re.compile(r"^([0-9a-f]+):trace:console:(\w+)")
    drawing = {m.group(1) for line in lines if (m := call.match(line))
               and m.group(2) == "WriteConsoleOutputW"}
    return collections.Counter(m.group(2) for line in lines if (m := call.match(line))
                               and m.group(1) in drawing)


def on_pipe(program, answers, env):
    """Plays a game with standard output a pipe; returns the frames' arrival
    times (s)."""
    game = subprocess.Popen([WINE, program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    game.stdin.write("".join(a + "\n" for a in answers).encode())
    game.stdin.close()
    arrivals = []
    while chunk := os.read(game.stdout.fileno(), 1 << 20):
        now = time.monotonic()
        arrivals.extend(now for _ in range(chunk.count(PIPE_FRAME)))
    game.wait()
    return arrivals


def overshoot(arrivals, speed):
    over = [(b - a) * 1000 - speed for a, b in zip(arrivals, arrivals[1:])]
    return (f"{len(arrivals)} frames; overshoot over the pause: median"
            f" {statistics.median(over):.3f} ms, worst {max(over):.3f} ms,"
            f" best {min(over):.3f} ms")


def processor(cpu, arrivals):
    wall = arrivals[-1] - arrivals[0]
    return (f"\n  CPU {cpu * 1000:.0f} ms (Wine's start-up included) over {wall:.2f} s of"
            f" frames = at most {cpu / wall * 100:.2f}% of one core")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build-windows/paddleball.exe")
    parser.add_argument("--speed", type=int, default=20)  # 10 or more
    parser.add_argument("--width", type=int, default=30)
    parser.add_argument("--height", type=int, default=15)
    args = parser.parse_args()
    answers = [str(args.speed), str(args.width), str(args.height)]
    env = dict(os.environ, WINEDEBUG="-all", TERM="xterm")
    program = os.path.abspath(args.program)

    print(f"game under Wine: pause {args.speed} ms, board {args.width} by {args.height}, no keys")
    calls = traced_calls(program, answers, env)
    frames = calls["WriteConsoleOutputW"]
    writes = {name: calls[name] for name in WRITES if calls[name]}
    others = {name: n for name, n in calls.items() if name not in WRITES}
    print(f"console, traced: {frames} frames; console writes {writes}"
          f" = {sum(writes.values()) / frames:.2f} a frame (the others are the prompts and"
          f" Game Over); other calls {others}")
    arrivals, cpu = on_console(program, answers, env)
    print("console, untraced: " + overshoot(arrivals, args.speed) + processor(cpu, arrivals))
    print("pipe, untraced:    " + overshoot(on_pipe(program, answers, env), args.speed))


if __name__ == "__main__":
    main()
