#!/usr/bin/env python3
"""A stream server that misbehaves, on a loopback port of the system's choice.

    hostile_stream_server.py MODE

Prints "port N" once it listens, then "request" for every request it has read to its empty
line, and answers each with MODE:
  trickle  "HTTP/1.0 200 OK" and the empty line, one byte a second
  garbage  4 KiB of random bytes without a line end (so no header ever ends), then nothing
  huge     200 with a header line of 8 MiB that never ends
Every connection is kept open until the peer closes it; the server runs until it is ended.
"""
import os
import socket
import sys
import threading
import time


def answer(conn, mode):
    if mode == "trickle":
        for b in b"HTTP/1.0 200 OK\r\n\r\n":
            conn.sendall(bytes([b]))
            time.sleep(1)
    elif mode == "garbage":
        # Random bytes may hold an empty line, which ends the header and makes the client
        # refuse the answer at once instead of waiting: none here, whatever the draw.
        conn.sendall(bytes(b for b in os.urandom(4096) if b not in (10, 13)))
    elif mode == "huge":
        conn.sendall(b"HTTP/1.0 200 OK\r\nX-Pad: ")
        for _ in range(8 * 16):
            conn.sendall(b"p" * 65536)
    # Held open until the peer goes.
    while conn.recv(65536):
        pass


def handle(conn, mode):
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                return
            data += chunk
        print("request", flush=True)
        answer(conn, mode)
    except OSError:
        pass
    finally:
        conn.close()


def main():
    mode = sys.argv[1]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print("port", server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=handle, args=(conn, mode), daemon=True).start()


if __name__ == "__main__":
    main()
