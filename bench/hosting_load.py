#!/usr/bin/env python3
"""Load on the hosted game: N concurrent sessions through a real sshd, on one
host or on several behind HAProxy.

The servers are the hosting tests' (tests/hosting/server.sh). With one host
(the default), OpenSSH's sshd on a loopback address, configured from
server/paddleball.conf, the visitors' account logging in with its empty
password. With --hosts 2 or more, each host is a machine of its own set up by
server/setup.sh --behind-balancer (the second and later with the first's
host keys), and HAProxy runs the shipped server/haproxy.cfg in front of
them. Every client comes from a loopback address of its own, as visitors do,
so that no cap per address (the launcher's, or the balancer's) applies.

For each N, N clients (ssh -tt, each on a pseudo-terminal of 80 by 24 with
TERM=xterm-256color) log in one after another, answer speed 100 and a board
of 80 by 5 (on which the paddle, moved between its first two rows, misses no
ball, so no game ends by itself), and press Down and Up by turns every half
second. Once all play, for WINDOW seconds:

- tick overshoot: each frame's arrival on the client's pseudo-terminal is
  timestamped (a read that follows the one before it by less than 20 ms is
  part of the same frame); a tick's overshoot is the time between two frames
  less the pause of 100 ms. This is the period the visitor sees, so it
  includes sshd's, ssh's and the reader's scheduling (and HAProxy's). The
  same is measured for one game played alone on a local pseudo-terminal,
  without ssh. Besides all ticks together, each player's own median and 99th
  percentile: the worst player's say whether one was left behind.
- memory per session: the proportional set size (Pss, which shares each
  shared page among the processes that map it) of all the hosts' session
  processes (sshd's two per session, the launcher, timeout and the game),
  over N;
- CPU per session: their user and system time over the window, over N, as a
  share of one core;
- the balancer's own cost, with --hosts 2 or more: HAProxy's CPU over the
  window, as a share of one core, and its memory (Pss and RSS).

The clients run on the same machine as the servers, so the machine carries
every end: the figures are a floor for servers of their own.

Usage (as root): bench/hosting_load.py [--program build/paddleball]
                 [--sessions 10,50,100,200] [--window 20] [--hosts 1]
"""
import argparse
import fcntl
import os
import pty
import selectors
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The hosting tests' server, and their loopback addresses for the clients.
SERVER = os.path.join(ROOT, "tests", "hosting", "server.sh")
sys.path.insert(0, os.path.dirname(SERVER))
from probe import sources  # noqa: E402
PAUSE = 0.100
FRAME_GAP = 0.020
KEYS = (b"\x1b[B", b"\x1b[A")  # Down, then Up
ANSWERS = (b"100", b"80", b"5")


class Client:
    """A program on a pseudo-terminal of 80 by 24, its output timestamped."""

    def __init__(self, argv):
        pid, fd = pty.fork()
        if pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.environ["LANG"] = "C.UTF-8"
            os.execvp(argv[0], argv)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        os.set_blocking(fd, False)
        self.pid, self.fd = pid, fd
        self.text = b""
        self.frames = []  # arrival times of frames
        self.last_read = 0.0
        self.recording = False

    def read(self, now):
        try:
            data = os.read(self.fd, 65536)
        except (BlockingIOError, OSError):
            return
        if len(self.text) < 4096:
            self.text += data
        if self.recording and now - self.last_read >= FRAME_GAP:
            self.frames.append(now)
        self.last_read = now

    def write(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


def pump(clients, selector, until):
    """Reads whatever the clients send until the time until."""
    while True:
        now = time.monotonic()
        if now >= until:
            return
        for key, _ in selector.select(until - now):
            key.data.read(time.monotonic())


def answer(client, selector, answers):
    """Answers the three questions, each once it shows."""
    for prompt, reply in zip((b"Enter the speed", b"Enter the width", b"Enter the height"),
                             answers):
        deadline = time.monotonic() + 60
        while prompt not in client.text:
            if time.monotonic() > deadline:
                raise RuntimeError("no %r from a client; it shows %r" % (prompt, client.text))
            pump([client], selector, time.monotonic() + 0.01)
        client.text = client.text[client.text.index(prompt) + len(prompt):]
        client.write(reply + b"\r")


def play(clients, selector, window):
    """Plays for the window, a key from each client every half second."""
    for client in clients:
        client.recording = True
        client.frames = []
    start = time.monotonic()
    turn = 0
    while time.monotonic() - start < window:
        pump(clients, selector, time.monotonic() + 0.5)
        for client in clients:
            client.write(KEYS[turn % 2])
        turn += 1
    for client in clients:
        client.recording = False


def overshoots(clients):
    """Each tick's overshoot in ms, from the frames' arrival times."""
    result = []
    for client in clients:
        result += [(b - a - PAUSE) * 1000 for a, b in zip(client.frames, client.frames[1:])]
    return result


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError):
        return 0.0


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def games(pids):
    """How many of the processes are games."""
    count = 0
    for pid in pids:
        try:
            with open("/proc/%d/comm" % pid) as f:
                count += f.read().strip() == "paddleball"
        except OSError:
            pass
    return count


def measure(clients, selector, window, host_pids, balancer_pid):
    sessions = [pid for host in host_pids for pid in descendants(host)]
    cpu_before = {pid: cpu_seconds(pid) for pid in sessions}
    balancer_before = cpu_seconds(balancer_pid) if balancer_pid else 0.0
    start = time.monotonic()
    play(clients, selector, window)
    took = time.monotonic() - start
    per_host = [descendants(host) for host in host_pids]
    after = [pid for host in per_host for pid in host]
    if len(after) != len(sessions):
        raise RuntimeError("sessions ended during the window: %d processes, then %d"
                           % (len(sessions), len(after)))
    cpu = sum(cpu_seconds(pid) - before for pid, before in cpu_before.items())
    memory = sum(pss_kib(pid) for pid in after)
    balancer = None
    if balancer_pid:
        balancer = ((cpu_seconds(balancer_pid) - balancer_before) / took,
                    pss_kib(balancer_pid), rss_kib(balancer_pid))
    return (overshoots(clients), [overshoots([c]) for c in clients], cpu / took, memory,
            [games(host) for host in per_host], balancer)


def lone_game(program, window):
    """One game alone on a local pseudo-terminal."""
    selector = selectors.DefaultSelector()
    client = Client([program])
    selector.register(client.fd, selectors.EVENT_READ, client)
    answer(client, selector, ANSWERS)
    pump([client], selector, time.monotonic() + 2)
    play([client], selector, window)
    client.close()
    return overshoots([client])


def start(work, program, hosts):
    """The servers: their processes' pids, the balancer's pid (or None), and
    the ssh options that reach them."""
    def server(*args):
        subprocess.run(["bash", SERVER] + list(args), check=True, stdout=subprocess.PIPE)

    def read(path):
        with open(path) as f:
            return f.read().strip()

    host_dirs = [os.path.join(work, "host%d" % (i + 1)) for i in range(hosts)]
    if hosts == 1:
        server("start", host_dirs[0], program)
        entry = host_dirs[0]
        known = ["-o", "UserKnownHostsFile=/dev/null", "-o", "StrictHostKeyChecking=no"]
    else:
        keys = os.path.join(host_dirs[0], "host-keys")
        for i, host in enumerate(host_dirs):
            server("host", host, program, "--behind-balancer",
                   *(["--host-keys=" + keys] if i else []))
        entry = os.path.join(work, "balancer")
        server("balancer", entry, *host_dirs)
        known = ["-o", "UserKnownHostsFile=" + os.path.join(entry, "known_hosts"),
                 "-o", "StrictHostKeyChecking=yes"]
    ssh = ["ssh", "-F", "/dev/null", "-o", "HostName=" + read(os.path.join(entry, "address")),
           "-o", "Port=" + read(os.path.join(entry, "port"))] + known + [
               "-o", "LogLevel=ERROR", "-o", "BatchMode=yes", "-o", "PubkeyAuthentication=no"]
    host_pids = [int(read(os.path.join(host, "server.pid"))) for host in host_dirs]
    balancer_pid = None if hosts == 1 else int(read(os.path.join(entry, "server.pid")))
    return host_dirs + ([entry] if hosts > 1 else []), host_pids, balancer_pid, ssh


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "paddleball"))
    parser.add_argument("--sessions", default="10,50,100,200")
    parser.add_argument("--window", type=float, default=20.0)
    parser.add_argument("--hosts", type=int, default=1)
    args = parser.parse_args()
    program = os.path.abspath(args.program)

    lone = lone_game(program, args.window)
    print("lone local game: %d ticks, overshoot median %.2f ms, p99 %.2f ms"
          % (len(lone), statistics.median(lone), percentile(lone, 99)), flush=True)

    rows = []
    with tempfile.TemporaryDirectory() as work:
        os.chmod(work, 0o755)
        dirs = []
        try:
            dirs, host_pids, balancer_pid, ssh = start(work, program, args.hosts)
            addresses = sources()
            for n in (int(s) for s in args.sessions.split(",")):
                selector = selectors.DefaultSelector()
                clients = []
                try:
                    for _ in range(n):
                        client = Client(ssh + ["-b", next(addresses), "-tt", "play@host"])
                        selector.register(client.fd, selectors.EVENT_READ, client)
                        clients.append(client)
                        answer(client, selector, ANSWERS)
                    pump(clients, selector, time.monotonic() + 2)
                    ticks, players, cpu, memory, spread, balancer = measure(
                        clients, selector, args.window, host_pids, balancer_pid)
                finally:
                    for client in clients:
                        client.close()
                    selector.close()
                medians = [statistics.median(p) for p in players if p]
                p99s = [percentile(p, 99) for p in players if p]
                row = (n, memory / n / 1024, cpu / n * 100, statistics.median(ticks),
                       percentile(ticks, 99), len(ticks), max(medians), max(p99s), spread,
                       balancer)
                rows.append(row)
                print("%d sessions: %.2f MiB and %.2f%% of a core per session, overshoot "
                      "median %.2f ms, p99 %.2f ms (%d ticks); the worst player's median "
                      "%.2f ms, p99 %.2f ms; games per host %s" % row[:9], flush=True)
                if balancer:
                    print("  HAProxy: %.2f%% of a core, Pss %.2f MiB, RSS %.2f MiB"
                          % (balancer[0] * 100, balancer[1] / 1024, balancer[2] / 1024),
                          flush=True)
                # The sessions end once their clients are gone.
                deadline = time.monotonic() + 60
                while (any(descendants(pid) for pid in host_pids)
                       and time.monotonic() < deadline):
                    time.sleep(0.2)
        finally:
            for path in dirs:
                subprocess.run(["bash", SERVER, "stop", path], check=False)

    print()
    print("| sessions | hosts | memory per session | CPU per session | overshoot median "
          "| overshoot p99 | worst player's median | worst player's p99 |")
    print("|---|---|---|---|---|---|---|---|")
    print("| 1, local, no ssh | | | | %.2f ms | %.2f ms | | |"
          % (statistics.median(lone), percentile(lone, 99)))
    for n, mem, cpu, med, p99, _, worst, worst99, spread, _ in rows:
        print("| %d | %s | %.2f MiB | %.2f%% of a core | %.2f ms | %.2f ms | %.2f ms | %.2f ms |"
              % (n, " + ".join(str(g) for g in spread), mem, cpu, med, p99, worst, worst99))
    if args.hosts > 1:
        print()
        print("| sessions | HAProxy's CPU | HAProxy's Pss | HAProxy's RSS |")
        print("|---|---|---|---|")
        for row in rows:
            balancer = row[9]
            print("| %d | %.2f%% of a core | %.2f MiB | %.2f MiB |"
                  % (row[0], balancer[0] * 100, balancer[1] / 1024, balancer[2] / 1024))
    held = [row[0] for row in rows if row[3] <= 2.0]
    near = [row[0] for row in rows if row[3] - statistics.median(lone) <= 2.0]
    print()
    print("sessions with a median overshoot of 2 ms or less: %s"
          % (max(held) if held else "none of those tried"))
    print("sessions with a median overshoot within 2 ms of the lone game's: %s"
          % (max(near) if near else "none of those tried"))


if __name__ == "__main__":
    main()
