#!/usr/bin/env python3
"""Plays the Windows build, paddleball.exe, under Wine as a player or a
script would.

  piped        answers piped in, output to files, no console: the same
               messages, exit statuses and plain frames as on Linux
  detached     started with no console and no standard streams at all
  typed        answers typed on the console, Down and Up move the paddle,
               Escape ends the game
  answers-file answers from a file through cmd, keys from the console
  too-small    a board too small: the index message and exit status 1
  oversized    a board larger than the console window, cut to its size
  ctrl-c       Ctrl-C during play
  ways-out     the console given back on every other way out of the program
  redraw       the console's colours or window changed between two frames,
               or a frame the console failed to draw

The console cases run in a tmux pane of fixed size, with Wine's console on
it; every wait is for what the screen shows, with a time limit. Each ends by
checking that the console (the input mode and the cursor, through
console_check.exe) and the terminal (stty -a, tmux's cursor) are as before.

Usage: play_test.py BUILD_DIR HELPERS_DIR CASE, with WINE (the wine64
program) and WINEPREFIX in the environment; Wine's server is already running.
"""
import contextlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import termios
import time

WINE = os.environ["WINE"]
PROMPTS = ("Enter the speed(The closer to 0 the faster)(100 recommended): ",
           "Enter the width(30 recommended): ",
           "Enter the height(15 recommended): ")
# The end of each prompt, which fits on one line of the narrowest window used.
PROMPT_ENDS = ("(100 recommended): ", "width(30 recommended): ", "height(15 recommended): ")
ANSI_CLEAR = b"\x1b[H\x1b[2J"  # what the Linux build writes with TERM unset
STATUS = re.compile(r"^\((\d+),(\d+)\) (\d+)$")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- piped: no console -----------------------------------------------------

# answers, exit status, standard error, boards shown, their width and height,
# the last status line (as in the Linux build's own table of answers)
PIPED = [
    ("Recommended", "0\n30\n15\n", 0, "", 27, 30, 15, "(28,4) 1"),
    ("SpeedNotANumber", "fast\n30\n15\n", 0, "", 17, 20, 10, "(18,4) 1"),
    ("NoInputAtAll", "", 0, "", 17, 20, 10, "(18,4) 1"),
    ("NegativeSpeedMeansNoPause", "-5\n30\n15\n", 0, "", 27, 30, 15, "(28,4) 1"),
    ("WidthBeyondInt", "0\n99999999999\n15\n", 0, "", 17, 20, 10, "(18,4) 1"),
    ("TrailingTextAfterWidth", "0\n8abc\n15\n", 0, "", 5, 8, 10, "(6,6) 1"),
    ("WidthFourEndsAtOnce", "0\n4\n4\n", 0, "", 1, 4, 4, "(2,2) 1"),
    ("WidthZero", "0\n0\n5\n", 1, "Illegal matrix index: 0 max index = -1\n", 0, 0, 0, None),
    ("HeightNegative", "0\n5\n-3\n", 1, "Illegal vector index: 0 max index = -1\n", 0, 0, 0,
     None),
    ("WidthThree", "0\n3\n5\n", 1, "Illegal matrix index: 3 max index = 2\n", 1, 3, 5,
     "(2,2) 1"),
    ("HeightFour", "0\n6\n4\n", 1, "Illegal vector index: 4 max index = 3\n", 2, 6, 4,
     "(3,3) 1"),
    ("LargerThanMemory", "0\n100000000\n100000000\n", 1,
     "Not enough memory for a matrix of 100000000 by 100000000 elements\n", 0, 0, 0, None),
]


def run_piped(game, answers):
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run([WINE, game], input=answers.encode(), stdout=out, stderr=err,
                                timeout=60)
        out.seek(0)
        err.seek(0)
        return result.returncode, out.read(), err.read()


def piped(build, helpers):
    game = os.path.join(build, "paddleball.exe")
    failures = []
    for name, answers, status, err, boards, width, height, last in PIPED:
        code, out, errout = run_piped(game, answers)
        try:
            check(code == status, f"exit status {code}, not {status}")
            check(errout == err.encode(), f"standard error {errout!r}, not {err!r}")
            dialogue = "".join(PROMPTS).encode() + ANSI_CLEAR
            check(out.startswith(dialogue), f"output starts {out[:len(dialogue) + 10]!r}")
            frames = out[len(dialogue):].split(ANSI_CLEAR)
            tail = frames[-1].rsplit(b"\n", 1)[-1] if frames[-1] else b""
            shown = [f for f in frames if f.strip()]
            check(len(shown) == boards, f"{len(shown)} boards, not {boards}")
            for frame in shown:
                lines = frame.decode().split("\n")
                check(STATUS.match(lines[0]), f"status line {lines[0]!r}")
                board = lines[1:1 + height]
                check(len(board) == height and all(len(line) == width for line in board),
                      f"board not {width} by {height}: {board!r}")
            if boards:
                check(shown[0].startswith(b"(2,2) 1\n"), "the first board is not at the start")
                check(shown[-1].startswith(last.encode() + b"\n"),
                      f"last status {shown[-1][:12]!r}, not {last!r}")
            check(tail == (b"Game Over" if status == 0 else b""), f"tail {tail!r}")
            check(b"\r" not in out, "a carriage return in the output")
        except Failure as failure:
            failures.append(f"{name}: {failure}")
    check(not failures, "\n".join(failures))


# Started detached, the game has no answers (the defaults: 20 by 10, 100 ms),
# no keys and nowhere to write, and plays to its end all the same.
def detached(build, helpers):
    result = subprocess.run([WINE, os.path.join(helpers, "console_check.exe"), "--detached",
                             os.path.join(build, "paddleball.exe")],
                            capture_output=True, timeout=60)
    check(b"[exit status 0]" in result.stdout, f"console_check printed {result.stdout!r}")


# ---- on a console in tmux --------------------------------------------------

class Pane:
    """A shell in a detached tmux session of a fixed size, on a server of its
    own, in the folder of the helper programs."""

    def __init__(self, folder, width=80, height=24):
        self.files = tempfile.mkdtemp(prefix="paddleball-wine-")
        self.socket = os.path.join(self.files, "tmux")  # goes with the folder
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", folder,
                  "env PS1='$ ' bash --norc --noprofile")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, *args], check=True,
                              capture_output=True, text=True, timeout=10).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.files, ignore_errors=True)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def press(self, *keys):
        self.tmux("send-keys", *keys)

    def screen(self, history=False):
        return self.tmux("capture-pane", "-p", *(["-S", "-100"] if history else []))

    def rows(self):
        return self.screen().split("\n")

    def keys_read_one_by_one(self):
        """Whether Wine's console has put the terminal into raw mode. It does
        so only once the program first reads, after its prompt shows; keys
        typed before are echoed and cooked by the terminal (Enter arrives as
        Ctrl-J)."""
        tty = self.tmux("display-message", "-p", "#{pane_tty}").strip()
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return not termios.tcgetattr(fd)[3] & termios.ICANON
        finally:
            os.close(fd)

    def cursor_shown(self):
        return self.tmux("display-message", "-p", "#{cursor_flag}").strip() == "1"

    def wait_for(self, what, test, limit=20.0, history=False):
        deadline = time.monotonic() + limit
        while True:
            screen = self.screen(history)
            found = test(screen)
            if found:
                return found
            if time.monotonic() > deadline:
                raise Failure(f"no {what} after {limit:.0f} s; the screen:\n{screen}")
            time.sleep(0.05)

    def wait_text(self, text, limit=20.0):
        return self.wait_for(repr(text), lambda s: text in s, limit, history=True)

    def run(self, command):
        """Types a command line that records the terminal's modes before and
        after the Wine command, and marks its end on the screen. Wine's console
        gives the terminal its modes back a moment after the command has
        ended, so the shell waits for that, up to 5 s."""
        before = os.path.join(self.files, "before")
        after = os.path.join(self.files, "after")
        self.type(f"clear; stty -a > {before}; {command}; "
                  f"for i in $(seq 50); do stty -a > {after}; cmp -s {before} {after} && break; "
                  "sleep 0.1; done; echo '[shell back]'")
        self.press("Enter")

    def check_terminal_back(self):
        self.wait_text("[shell back]", limit=30)
        with open(os.path.join(self.files, "before")) as b, \
                open(os.path.join(self.files, "after")) as a:
            before, after = b.read(), a.read()
            check(before == after, f"stty -a differs after the game:\n{before}\n{after}")
        self.wait_for("the terminal's cursor", lambda s: self.cursor_shown(), limit=5)


def wine(*args):
    return " ".join(shlex.quote(a) for a in (WINE, *args))


@contextlib.contextmanager
def on_console(helpers, command, width=80, height=24):
    """A new pane running command; the pane is closed afterwards."""
    pane = Pane(helpers, width, height)
    try:
        pane.run(command)
        yield pane
    finally:
        pane.close()


def the_game(build):
    """The game under console_check, which reports how it left the console."""
    return wine("console_check.exe", os.path.join(build, "paddleball.exe"))


def status_of(pane):
    """The status line of the board on the screen: (x, y, paddle row)."""
    def status(screen):
        match = STATUS.match(screen.split("\n")[0])
        return tuple(int(n) for n in match.groups()) if match else None
    return pane.wait_for("status line", status)


def answer(pane, answers):
    for prompt, text in zip(PROMPT_ENDS, answers):
        pane.wait_text(prompt.rstrip())
        pane.wait_for("raw mode", lambda s: pane.keys_read_one_by_one())
        pane.type(text)
        pane.press("Enter")


def console_report(pane):
    return pane.wait_for("console report", lambda s: re.search(r"\[console (restored|changed)", s),
                         history=True).group(1)


def expect_end(pane, status, console="restored"):
    pane.wait_text(f"[exit status {status}]")
    check(console_report(pane) == console,
          f"console not {console}:\n" + pane.screen(history=True))
    if console == "restored":
        pane.check_terminal_back()


def last_frame(pane, height):
    """Waits for "Game Over" and gives the status line and the board rows
    above it (the screen may have scrolled on since)."""
    pane.wait_text("Game Over")
    rows = pane.screen(history=True).split("\n")
    at = max(i for i, row in enumerate(rows) if row.startswith("Game Over"))
    check(not set("|_o") & set(rows[at]), f"Game Over written over the board: {rows[at]!r}")
    check(at >= height + 1, "Game Over is not under a whole board:\n" + "\n".join(rows[:at + 1]))
    return rows[at - 1 - height:at]


# A 7 by 5 board never ends by itself: the ball meets the paddle's column
# only in row 1, inside the paddle's reach from row 1 or 2.
def paddle_and_escape(pane):
    status_of(pane)
    board = pane.rows()[1:6]
    check(board[0] == " ______" and board[4] == "|______", f"board {board!r}")
    check(not pane.cursor_shown(), "the cursor shows during play")
    pane.press("Down")
    pane.wait_for("paddle in row 2", lambda s: (status_of(pane)[2] == 2))
    pane.press("Up")
    pane.wait_for("paddle in row 1", lambda s: (status_of(pane)[2] == 1))
    pane.press("Escape")
    frame = last_frame(pane, 5)
    check(STATUS.match(frame[0]) and frame[1] == " ______" and frame[5] == "|______",
          "Game Over is not right under the last board:\n" + "\n".join(frame))
    expect_end(pane, "0")


def typed(build, helpers):
    with on_console(helpers, the_game(build)) as pane:
        answer(pane, ["100", "7", "5"])
        paddle_and_escape(pane)


def answers_file(build, helpers):
    with open(os.path.join(helpers, "answers.txt"), "w") as f:
        f.write("100\n7\n5\n")
    # cmd gives the program the file as standard input; the keys still come
    # from the console. (No quotes inside: Wine would escape them.)
    game = os.path.relpath(os.path.join(build, "paddleball.exe"), helpers).replace("/", "\\")
    with on_console(helpers, wine("cmd", "/c", f"console_check.exe {game} < answers.txt")) as pane:
        paddle_and_escape(pane)


def too_small(build, helpers):
    with on_console(helpers, the_game(build)) as pane:
        answer(pane, ["0", "3", "5"])
        pane.wait_text("Illegal matrix index: 3 max index = 2")
        rows = pane.rows()
        check(rows[0] == "(2,2) 1", f"the board before the message: {rows[:7]!r}")
        expect_end(pane, "0x1")


# A 60 by 20 board in a window 40 wide and 12 high: each frame shows the
# status line and the board's first 10 lines, cut at the window's edge, and
# keeps the bottom row for "Game Over".
def oversized(build, helpers):
    with on_console(helpers, the_game(build), width=40, height=12) as pane:
        answer(pane, ["0", "60", "20"])
        rows = last_frame(pane, 10)
        check(rows[0] == "(58,12) 1", f"last status {rows[0]!r}")
        check(rows[1] == " " + "_" * 39, f"top border {rows[1]!r}")
        check(all(row.startswith("|") and len(row) <= 40 for row in rows[2:]),
              "board rows:\n" + "\n".join(rows))
        expect_end(pane, "0")


def ctrl_c(build, helpers):
    with on_console(helpers, the_game(build)) as pane:
        answer(pane, ["100", "7", "5"])
        status_of(pane)
        pane.press("C-c")
        expect_end(pane, "0xc000013a")  # STATUS_CONTROL_C_EXIT, as Windows gives


# How each way out ends the helper, which opens the key window and leaves
# without closing it. Killed, nothing can restore the console: that case
# shows the check would see a console left in play mode.
WAYS_OUT = [("exit", "0x1", True), ("abort", "0x3", True), ("terminate", "0x3", True),
            ("crash", "0xc0000005", True), ("ctrl-c", "0xc000013a", True),
            ("kill", "0x9", False)]


def ways_out(build, helpers):
    failures = []
    for way, status, restored in WAYS_OUT:
        try:
            with on_console(helpers, wine("console_check.exe", "console_exits.exe", way)) as pane:
                expect_end(pane, status, "restored" if restored else "changed")
        except Failure as failure:
            failures.append(f"{way}: {failure}")
    check(not failures, "\n".join(failures))


# The console changed under the frames: its colours, or its window moved
# down the screen buffer; or it failed to draw one of them. The next frame
# shows the whole board at once, every cell in the console's colours, as
# console_redraw.exe reads the window back.
def redraw(build, helpers):
    failures = []
    for change in ("colours", "scroll", "failed-write"):
        with on_console(helpers, wine("console_redraw.exe", change)) as pane:
            report = pane.wait_for(
                "console_redraw's report",
                lambda s: re.search(r"\[(whole frame shown|frame in part[^\]]*|the window cannot move)\]", s),
                history=True).group(1)
            if report == "whole frame shown":
                pane.check_terminal_back()
            else:
                failures.append(f"{change}: {report}")
    check(not failures, "\n".join(failures))


CASES = {"piped": piped, "detached": detached, "typed": typed, "answers-file": answers_file, "too-small": too_small,
         "oversized": oversized, "ctrl-c": ctrl_c, "ways-out": ways_out, "redraw": redraw}


def main():
    build, helpers, case = sys.argv[1:4]
    try:
        CASES[case](os.path.abspath(build), os.path.abspath(helpers))
    except Failure as failure:
        print(f"FAIL {case}: {failure}")
        return 1
    print(f"PASS {case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
