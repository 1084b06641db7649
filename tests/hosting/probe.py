#!/usr/bin/env python3
"""Probes of the hosting tests' servers, at the level of TCP connections or
of many ssh clients at once.

  probe.py grace ADDRESS PORT SECONDS
      a connection that never logs in is closed by the server within SECONDS
  probe.py startups ADDRESS PORT
      the shipped MaxStartups 10:30:60 and PerSourceMaxStartups 4, with
      connections not yet logged in from addresses of their own: a fifth
      from one address is dropped while there are fewer than 10 in all, 10
      from three addresses all get in, and once 60 are held every new one is
      dropped
  probe.py socks ADDRESS PORT TARGET_ADDRESS TARGET_PORT
      a SOCKS5 request through ssh -D on PORT to the sshd on TARGET gets
      nothing of it
  probe.py through ADDRESS PORT
      a connection to a forwarded PORT gets nothing of the sshd it leads to
  probe.py cap CAP ATTEMPTS FIRST SECOND SAYS SSH_ARGUMENT...
      ATTEMPTS visitors (ssh -tt SSH_ARGUMENT... on pseudo-terminals of their
      own) from the address FIRST, one after another, each held once it
      gets the game's first question: CAP of them get the game, the others
      are refused, with the text SAYS if it is not empty; then a visitor
      from SECOND gets in, and once one of FIRST's has gone, so does another
      from FIRST
  probe.py together CAP HELD AT_ONCE ADDRESS SAYS LOCK UID SSH_ARGUMENT...
      HELD visitors from ADDRESS, one after another, each held at the game's
      first question; then AT_ONCE more from ADDRESS started together, twice,
      and each time exactly CAP play in all, the others refused, saying
      SAYS. First as they come; then while this probe holds the lock the
      launchers count under (LOCK, the server's launcher, flock), and holds
      it shared, as one more launcher counting would if the launchers did
      not each count alone: every launcher must wait for it (a "flock"
      process of the account UID each) before the probe lets go, so that
      they all start counting at once, the worst case
  probe.py rate ADDRESS PORT LIMIT FIRST SECOND SSH_ARGUMENT...
      a client from FIRST that connects in a loop to the balancer on
      ADDRESS:PORT and goes as soon as it has the server's banner: the
      first LIMIT get through, and the one after them is refused when they
      all came within 8 s (or a later one, on a machine so loaded that they
      did not); an ssh visitor from FIRST is refused then, one from SECOND
      gets the game, and one from FIRST gets it again once FIRST has made no
      connection for 20 s

Each prints what it saw and exits 0 when the server held, 1 otherwise.
"""
import fcntl
import os
import pty
import random
import select
import signal
import socket
import struct
import sys
import time


def connect(address, port, source="127.0.0.1", timeout=10):
    s = socket.socket()
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect((address, port))
    return s


def banner(s):
    """The server's first bytes, or b"" when it closed the connection."""
    try:
        return s.recv(64)
    except (ConnectionResetError, socket.timeout):
        return b""


def sources():
    """Loopback addresses of their own, at random, never the same twice."""
    seen = set()
    while True:
        address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255),
                                    random.randint(1, 254))
        if address not in seen:
            seen.add(address)
            yield address


def grace(address, port, seconds):
    s = connect(address, port, timeout=seconds + 30)
    if not banner(s).startswith(b"SSH-"):
        print("grace: no banner")
        return 1
    start = time.monotonic()
    while True:
        try:
            data = s.recv(4096)
        except ConnectionResetError:
            data = b""
        except socket.timeout:
            print("grace: still open after %.0f s" % (time.monotonic() - start))
            return 1
        if not data:
            break
    took = time.monotonic() - start
    print("grace: closed after %.1f s, %s %d s" % (took, "within" if took <= seconds else "past",
                                                   seconds))
    return 0 if took <= seconds else 1


def startups(address, port):
    held = []
    addresses = sources()

    def attempt(source):
        s = connect(address, port, source)
        if banner(s).startswith(b"SSH-"):
            held.append(s)
            return True
        s.close()
        return False

    first = next(addresses)
    for _ in range(4):
        if not attempt(first):
            print("startups: one of the first 4 from one address was dropped")
            return 1
    if attempt(first):
        print("startups: a fifth from one address got in, with %d in all" % len(held))
        return 1
    second, third = next(addresses), next(addresses)
    for source in (second,) * 4 + (third,) * 2:
        if not attempt(source):
            print("startups: connection %d in all was dropped, before 10" % (len(held) + 1))
            return 1
    # From 10 on, sshd drops a share of new ones that grows from 30% to all
    # of them at 60: new addresses until 60 are held.
    tries = 0
    source, from_source = next(addresses), 0
    while len(held) < 60:
        tries += 1
        if tries > 20000:
            print("startups: %d held after %d tries" % (len(held), tries))
            return 1
        if attempt(source):
            from_source += 1
        if from_source == 4:
            source, from_source = next(addresses), 0
    late = sum(attempt(next(addresses)) for _ in range(20))
    print("startups: 4 from one address, a fifth dropped; 10 from three addresses; "
          "60 held after %d tries from 10 on; %d of 20 more got in" % (tries, late))
    return 0 if late == 0 else 1


def everything(s):
    """All the bytes until the other end closes (or is silent for the timeout)."""
    data = b""
    while True:
        more = banner(s)
        if not more:
            return data
        data += more


def socks(address, port, target_address, target_port):
    s = connect(address, port)
    s.sendall(b"\x05\x01\x00")
    s.sendall(b"\x05\x01\x00\x01" + socket.inet_aton(target_address) +
              struct.pack(">H", int(target_port)))
    got = everything(s)
    print("socks: got %r" % got)
    return 0 if b"SSH-" not in got else 1


def through(address, port):
    got = everything(connect(address, port))
    print("through: got %r" % got)
    return 0 if not got.startswith(b"SSH-") else 1


class Visitor:
    """ssh -tt on a pseudo-terminal of its own, from a source address."""

    def __init__(self, source, ssh):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm"
            os.execvp("ssh", ["ssh", "-b", source, "-tt"] + ssh)
        self.text = b""

    def outcome(self, seconds=60):
        """"game" at the first question, "refused" when ssh ends before it."""
        deadline = time.monotonic() + seconds
        while b"Enter the speed" not in self.text:
            left = deadline - time.monotonic()
            if left <= 0:
                return "nothing after %d s" % seconds
            if select.select([self.fd], [], [], left)[0]:
                try:
                    data = os.read(self.fd, 4096)
                except OSError:
                    data = b""
                if not data:
                    os.waitpid(self.pid, 0)
                    self.pid = None
                    return "refused"
                self.text += data
        return "game"

    def close(self):
        if self.pid:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
            self.pid = None
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


def cap(limit, attempts, first, second, says, *ssh):
    limit, attempts, ssh = int(limit), int(attempts), list(ssh)
    held, refused = [], 0
    try:
        for _ in range(attempts):
            visitor = Visitor(first, ssh)
            seen = visitor.outcome()
            if seen == "game":
                held.append(visitor)
                continue
            visitor.close()
            if seen != "refused" or says.encode() not in visitor.text:
                print("cap: a visitor past the first %d saw %s: %r" % (len(held), seen, visitor.text))
                return 1
            refused += 1
        print("cap: %d visitors from %s: %d got the game, %d were refused, saying %r"
              % (attempts, first, len(held), refused,
                 visitor.text.strip().decode(errors="replace") if refused else ""))
        if len(held) != limit:
            return 1
        other = Visitor(second, ssh)
        held.append(other)
        seen = other.outcome()
        print("cap: a visitor from %s: %s" % (second, seen))
        if seen != "game":
            return 1
        # One of the first address's visitors goes: its place is free once
        # its session is over, which takes a moment on the server. The tries
        # are a second apart: through a balancer, each one counts towards
        # the 10 new connections one address may make in 10 s.
        held.pop(0).close()
        deadline = time.monotonic() + 30
        while True:
            again = Visitor(first, ssh)
            seen = again.outcome()
            if seen == "game":
                held.append(again)
                break
            again.close()
            if time.monotonic() > deadline:
                print("cap: once one had gone, a visitor from %s still saw %s" % (first, seen))
                return 1
            time.sleep(1)
        print("cap: once one had gone, another from %s got the game" % first)
        return 0
    finally:
        for visitor in held:
            visitor.close()


def waiting_for_lock(uid):
    """How many flock processes of the account uid there are."""
    count = 0
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/status" % pid) as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
        except (OSError, ValueError):
            continue
        if fields.get("Name", "").strip() == "flock" and fields.get("Uid", "").split()[:1] == [uid]:
            count += 1
    return count


def sessions(uid, address):
    """The sessions from address that the launcher counts: the processes of
    the account uid with the address in their SSH_CONNECTION, one for each
    connection."""
    seen = set()
    for pid in os.listdir("/proc"):
        try:
            if str(os.stat("/proc/" + pid).st_uid) != uid:
                continue
            with open("/proc/%s/environ" % pid, "rb") as environ:
                variables = environ.read().split(b"\0")
        except (OSError, ValueError):
            continue
        for variable in variables:
            if variable.startswith(("SSH_CONNECTION=%s " % address).encode()):
                seen.add(variable)
    return len(seen)


def together(limit, held, at_once, address, says, lock, uid, *ssh):
    limit, held, at_once, ssh = int(limit), int(held), int(at_once), list(ssh)
    playing, started = [], []
    try:
        for _ in range(held):
            visitor = Visitor(address, ssh)
            playing.append(visitor)
            seen = visitor.outcome()
            if seen != "game":
                print("together: one of the first %d saw %s: %r" % (held, seen, visitor.text))
                return 1
        for holding in (False, True):
            with open(lock) as launcher:
                if holding:
                    fcntl.flock(launcher, fcntl.LOCK_SH)
                visitors = [Visitor(address, ssh) for _ in range(at_once)]
                started += visitors
                if holding:
                    deadline = time.monotonic() + 20
                    while waiting_for_lock(uid) < at_once:
                        if time.monotonic() > deadline:
                            print("together: %d of %d launchers waited for the lock, held shared,"
                                  " after 20 s" % (waiting_for_lock(uid), at_once))
                            return 1
                        time.sleep(0.02)
                    fcntl.flock(launcher, fcntl.LOCK_UN)
                outcomes = [visitor.outcome() for visitor in visitors]
            way = "the lock held until all %d waited" % at_once if holding else "as they came"
            print("together: %d visitors from %s with %d playing, %s: %s"
                  % (at_once, address, held, way, " ".join(outcomes)))
            for visitor, seen in zip(visitors, outcomes):
                if seen == "game":
                    playing.append(visitor)
                    continue
                visitor.close()
                if seen != "refused" or says.encode() not in visitor.text:
                    print("together: a visitor saw %s: %r" % (seen, visitor.text))
                    return 1
            if len(playing) != limit:
                print("together: %d play, not %d" % (len(playing), limit))
                return 1
            # Back to HELD playing, for the second time.
            while len(playing) > held:
                playing.pop().close()
            deadline = time.monotonic() + 30
            while sessions(uid, address) > held:
                if time.monotonic() > deadline:
                    print("together: %d sessions still counted after 30 s"
                          % sessions(uid, address))
                    return 1
                time.sleep(0.05)
        return 0
    finally:
        for visitor in playing + started:
            visitor.close()


def rate(address, port, limit, first, second, *ssh):
    port, limit, ssh = int(port), int(limit), list(ssh)
    starts, refused_at = [], None
    while len(starts) < 40:
        starts.append(time.monotonic())
        try:
            s = connect(address, port, first)
        except ConnectionResetError:
            # Refused so fast that connect() saw it.
            refused_at = len(starts)
            break
        got = banner(s)
        if not got.startswith(b"SSH-"):
            s.close()
            refused_at = len(starts)
            break
        # Gone at once, and wholly: the balancer holds the connection until
        # the host has closed its side too.
        try:
            s.shutdown(socket.SHUT_WR)
            everything(s)
        except OSError:
            pass
        s.close()
    took = starts[-1] - starts[0]
    print("rate: %d connections from %s in %.1f s, %s" % (
        len(starts), first, took,
        "the last refused" if refused_at else "none refused"))
    if refused_at is None or refused_at <= limit:
        return 1
    # HAProxy's 10 s begin with the first connection it sees from FIRST.
    if starts[limit] - starts[0] < 8 and refused_at != limit + 1:
        print("rate: %d came within 8 s, and %d got through" % (limit + 1, refused_at - 1))
        return 1
    playing = []
    try:
        last = time.monotonic()
        again = Visitor(first, ssh)
        seen = again.outcome()
        again.close()
        print("rate: then an ssh visitor from %s: %s: %r"
              % (first, seen, again.text.strip().decode(errors="replace")))
        if seen != "refused":
            return 1
        other = Visitor(second, ssh)
        playing.append(other)
        seen = other.outcome()
        print("rate: a visitor from %s: %s" % (second, seen))
        if seen != "game":
            return 1
        time.sleep(max(0, last + 20 - time.monotonic()))
        later = Visitor(first, ssh)
        playing.append(later)
        seen = later.outcome()
        print("rate: a visitor from %s after 20 s without a connection: %s" % (first, seen))
        return 0 if seen == "game" else 1
    finally:
        for visitor in playing:
            visitor.close()


if __name__ == "__main__":
    what, args = sys.argv[1], sys.argv[2:]
    commands = {"grace": grace, "startups": startups, "socks": socks, "through": through,
                "cap": cap, "together": together, "rate": rate}
    if what == "grace":
        args = [args[0], int(args[1]), int(args[2])]
    elif what in ("startups", "through", "socks"):
        args = [args[0], int(args[1])] + args[2:]
    sys.exit(commands[what](*args))
