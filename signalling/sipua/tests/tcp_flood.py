#!/usr/bin/env python3
"""Opens many TCP connections to a SIP port and holds them, sending nothing.

Usage: tcp_flood.py PORT COUNT SOURCES
The connections come from 127.0.0.2, 127.0.0.3, ... (SOURCES addresses, in turn), to
127.0.0.1:PORT. Once all are open it prints "open N", then, once the station has had time to
close the ones beyond its limits (each new one makes room by closing an older one), "kept K
closed C", and holds the rest open until it is stopped (SIGTERM). Standard library only.
"""
import select
import socket
import sys
import time


def main():
    port, count, sources = (int(a) for a in sys.argv[1:4])
    conns = []
    for i in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind(("127.0.0.%d" % (2 + i % sources), 0))
        s.settimeout(10)
        s.connect(("127.0.0.1", port))
        conns.append(s)
    print("open %d" % len(conns), flush=True)

    # A connection beyond the limits is closed by the station at once; wait until the count of closed
    # ones stays the same for a second (at most 10 s).
    closed = set()
    quiet_since = time.monotonic()
    deadline = quiet_since + 10
    while time.monotonic() < deadline and time.monotonic() - quiet_since < 1:
        ready, _, _ = select.select([c for c in conns if c not in closed], [], [], 0.1)
        for c in ready:
            try:
                data = c.recv(1)
            except OSError:
                data = b""
            if not data:
                closed.add(c)
                quiet_since = time.monotonic()
    print("kept %d closed %d" % (len(conns) - len(closed), len(closed)), flush=True)
    while True:
        time.sleep(1)


if __name__ == "__main__":
    main()
