#!/usr/bin/env python3
"""A hostile web server on loopback for the download tests.

usage: hostile_http.py MODE PORT_FILE [CERT KEY]

Listens on 127.0.0.1 at a port the system picks, writes that port to PORT_FILE (whole, by a
rename) and answers every request by MODE, over TLS when CERT and KEY are given:
  headers       "HTTP/1.1 200 OK" and then header lines without end, as fast as the client
                takes them
  slow-headers  the same, one header line every 200 ms
  drip          a 200 answer announcing 100000 bytes, of which one byte is sent every 200 ms
  size-drip     a chunked 200 answer: a first chunk of data, then the next chunk's size line,
                a "0" every 50 ms without end (framing, no data)
  trailer-drip  a chunked 200 answer: a chunk of data and the last chunk, then a trailer line
                one byte every 50 ms without end
It prints "request <target>" when a request head arrived and "closed <bytes>" once the client has
closed the connection (or reset it), with the bytes sent on it after the answer's start (the
header lines, the dripped bytes). Ends on SIGTERM.
"""
import os
import select
import signal
import socket
import ssl
import sys
import threading


def log(text):
    print(text, flush=True)


def read_head(conn):
    head = b""
    while b"\r\n\r\n" not in head and len(head) < 65536:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        head += chunk
    return head


def peer_closed(conn, wait):
    """True when the client closed or reset the connection within wait seconds."""
    readable, _, _ = select.select([conn], [], [], wait)
    if not readable:
        return False
    try:
        return conn.recv(4096) == b""
    except (OSError, ssl.SSLError):
        return True


def serve(conn, mode):
    sent = 0
    try:
        head = read_head(conn)
        if head is None:
            return
        log("request " + head.split(b" ")[1].decode("latin-1"))
        if mode == "headers":
            conn.sendall(b"HTTP/1.1 200 OK\r\n")
            line = b"X-Filler: " + b"a" * 90 + b"\r\n"
            batch = line * 160  # about 16 KiB a send
            while True:
                conn.sendall(batch)
                sent += len(batch)
        elif mode == "slow-headers":
            conn.sendall(b"HTTP/1.1 200 OK\r\n")
            while not peer_closed(conn, 0.2):
                conn.sendall(b"X-Slow: a\r\n")
                sent += 11
        elif mode in ("size-drip", "trailer-drip"):
            row = b"profile,Server\r\n"
            start = b"HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\n" \
                    b"Transfer-Encoding: chunked\r\n\r\n%x\r\n%s\r\n" % (len(row), row)
            if mode == "trailer-drip":
                start += b"0\r\nX-Trailer: "
            conn.sendall(start)
            byte = b"0" if mode == "size-drip" else b"a"
            while not peer_closed(conn, 0.05):
                conn.sendall(byte)
                sent += 1
        else:
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\n"
                         b"Content-Length: 100000\r\n\r\n")
            while not peer_closed(conn, 0.2):
                conn.sendall(b"a")
                sent += 1
    except (OSError, ssl.SSLError):
        pass
    finally:
        log("closed %d" % sent)
        conn.close()


def main():
    mode, port_file = sys.argv[1], sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    context = None
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    with open(port_file + ".part", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".part", port_file)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handshake_and_serve, args=(conn, context, mode),
                         daemon=True).start()


def handshake_and_serve(conn, context, mode):
    if context is not None:
        try:
            conn = context.wrap_socket(conn, server_side=True)
        except (OSError, ssl.SSLError):
            conn.close()
            return
    serve(conn, mode)


if __name__ == "__main__":
    main()
