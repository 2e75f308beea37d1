"""Shared part of the newsroom stub servers (aft_stub.py, dira_stub.py): an HTTP/1.1 server on
loopback with TLS from the test CA, a JSON-lines log of every request (method, raw request line,
headers, body length and SHA-256, plus what the stub read from it), and a control request that
switches the answers of one kind of request to a fault:

    POST /api/_control  {"faults": {"<kind>": "<fault>"}, ...}

Faults: "500", "noid" (the identifier is left out), "emptyid", "resultfalse", "malformed",
"huge" (a 2 MiB body), "array" (a JSON array for an object), "idnumber", "reset" (the
connection is closed before the answer, in the middle of a chunk's body).
Only the standard library is used."""

import argparse
import base64
import hashlib
import json
import os
import socket
import ssl
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HUGE = b"<x>" + b"a" * (2 * 1024 * 1024) + b"</x>"


class StubState:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.faults = {}
        self.config = {}
        self.log = open(args.log, "a", encoding="utf-8")

    def write(self, entry):
        with self.lock:
            self.log.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.log.flush()


class StubHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None  # set by serve()

    def log_message(self, *args):
        pass

    # ---- helpers for the protocols

    def body(self, partial=None):
        length = int(self.headers.get("Content-Length", "0") or "0")
        if partial is not None:
            return self.rfile.read(min(partial, length))
        return self.rfile.read(length) if length > 0 else b""

    def path_parts(self):
        path, _, query = self.path.partition("?")
        # A server reads "+" in a query as a space, as a form would send it.
        params = urllib.parse.parse_qsl(query, keep_blank_values=True)
        parts = [urllib.parse.unquote(p) for p in path.split("/")[1:]]
        # Everything is served below the folder "api", as behind a server's path.
        if not parts or parts[0] != "api":
            return [""], params
        return parts[1:], params

    def basic_user(self):
        value = self.headers.get("Authorization", "")
        if not value.startswith("Basic "):
            return None
        try:
            return base64.b64decode(value[6:]).decode("utf-8")
        except ValueError:
            return None

    def authorised(self):
        return self.basic_user() == self.state.args.user + ":" + self.state.args.password

    def record(self, kind, body, **extra):
        entry = {
            "kind": kind,
            "method": self.command,
            "line": self.requestline,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "length": len(body),
            "sha256": hashlib.sha256(body).hexdigest(),
        }
        entry.update(extra)
        self.state.write(entry)

    def fault(self, kind):
        return self.state.faults.get(kind, "")

    def answer(self, status, body, content_type):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def reset(self):
        # Closes the connection at once, without an answer.
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def faulted_answer(self, kind, good, content_type, broken):
        """Answers good unless a fault is set for kind. True when an answer went out."""
        f = self.fault(kind)
        if f == "500":
            self.answer(500, "failure", "text/plain")
        elif f == "huge":
            self.answer(200, HUGE, content_type)
        elif f == "malformed":
            self.answer(200, broken, content_type)
        elif f == "reset":
            self.reset()
        elif f in self.special_faults():
            self.answer(200, self.special_faults()[f], content_type)
        else:
            self.answer(200, good, content_type)

    def special_faults(self):
        return {}

    # ---- dispatch

    def handle_control(self):
        body = self.body()
        update = json.loads(body or b"{}")
        with self.state.lock:
            self.state.faults = update.pop("faults", {})
            self.state.config.update(update)
        self.answer(200, "{}", "application/json")

    def dispatch(self):
        raise NotImplementedError

    def do_any(self):
        if self.path == "/api/_control":
            self.handle_control()
            return
        self.dispatch()

    do_GET = do_any
    do_POST = do_any
    do_PUT = do_any


def serve(handler_class, extra_args=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log", required=True)
    parser.add_argument("--out", required=True, help="folder of the joined files")
    parser.add_argument("--user", default="alice")
    parser.add_argument("--password", default="secret")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    handler_class.state = StubState(args)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), handler_class)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("listening on", args.port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)
