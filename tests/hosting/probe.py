#!/usr/bin/env python3
"""Probes of the hosting tests' sshd at the level of its TCP connections.

  probe.py grace PORT SECONDS    a connection that never logs in is closed by
                                 the server within SECONDS
  probe.py startups PORT         with MaxStartups 3 and PerSourceMaxStartups 2:
                                 a third connection not yet logged in from one
                                 address is dropped, and a fourth from anywhere
  probe.py socks PORT TARGET     a SOCKS5 request through ssh -D on PORT to the
                                 sshd on TARGET gets nothing of it
  probe.py through PORT          a connection to a forwarded PORT gets nothing
                                 of the sshd it leads to

Each prints what it saw and exits 0 when the server refused, 1 otherwise.
"""
import socket
import struct
import sys
import time


def connect(port, source="127.0.0.1", timeout=10):
    s = socket.socket()
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def banner(s):
    """The server's first bytes, or b"" when it closed the connection."""
    try:
        return s.recv(64)
    except (ConnectionResetError, socket.timeout):
        return b""


def grace(port, seconds):
    s = connect(port, timeout=seconds + 30)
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
    print("grace: closed after %.1f s" % took)
    return 0 if took <= seconds else 1


def startups(port):
    held = []
    for source in ("127.0.0.1", "127.0.0.1"):
        s = connect(port, source)
        if not banner(s).startswith(b"SSH-"):
            print("startups: an allowed connection from %s got no banner" % source)
            return 1
        held.append(s)
    third = banner(connect(port, "127.0.0.1"))
    print("startups: a third from one address got %r" % third)
    s = connect(port, "127.0.0.2")
    if not banner(s).startswith(b"SSH-"):
        print("startups: a connection from another address got no banner")
        return 1
    held.append(s)
    fourth = banner(connect(port, "127.0.0.3"))
    print("startups: a fourth in all got %r" % fourth)
    return 0 if not third.startswith(b"SSH-") and not fourth.startswith(b"SSH-") else 1


def everything(s):
    """All the bytes until the other end closes (or is silent for the timeout)."""
    data = b""
    while True:
        more = banner(s)
        if not more:
            return data
        data += more


def socks(port, target):
    s = connect(port)
    s.sendall(b"\x05\x01\x00")
    s.sendall(b"\x05\x01\x00\x01" + socket.inet_aton("127.0.0.1") + struct.pack(">H", target))
    got = everything(s)
    print("socks: got %r" % got)
    return 0 if b"SSH-" not in got else 1


def through(port):
    got = everything(connect(port))
    print("through: got %r" % got)
    return 0 if not got.startswith(b"SSH-") else 1


if __name__ == "__main__":
    what, args = sys.argv[1], [int(a) for a in sys.argv[2:]]
    sys.exit({"grace": grace, "startups": startups, "socks": socks, "through": through}[what](*args))
