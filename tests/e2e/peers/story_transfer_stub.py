#!/usr/bin/env python3
"""A story-transfer server for the tests, on one loopback port serving TLS and plain http (told
apart by the first byte: 0x16 starts a TLS handshake).

  story_transfer_stub.py PORT CERT KEY OUTDIR PASSWORD USER_AGENT

POST /upload/api/token      form device, password[, forceNew=Y]: {"token", "key"}
POST /upload/api/auth/upload a chunk, checked with its own HMAC-SHA256 (403 on a bad MAC or
                            token, 409 on a gap or a repeat)
POST /upload/api/auth/done  form chunks=N, its MAC over the body's hex SHA-256; the chunk count
                            must match; the files are joined into OUTDIR/<locator> and the
                            metadata file is checked (clean form, every locator listed)
POST /control/fail          form file=<part of a locator>&chunk=N&mode=500|close: that chunk
                            fails once; file=done: the next closing request gets 500
POST /control/answer        form mode=notjson|array|emptykey|control|big: the next token answer
GET  /accounts              the account list (an FtAccountConfig): "public" targets and targets
                            of the accounts "acc-news" (name "desk@Example.org") and "acc-other"

A request that holds a key the stub handed out (in a header or its body) gets 400.
Every request is a JSON line in OUTDIR/requests.log: transport, request line, path, status and
what was checked. Nothing else is written to stdout but "listening" once ready.
"""
import hashlib
import hmac
import http.server
import json
import os
import re
import secrets
import socket
import ssl
import sys
import threading
import urllib.parse

PORT, CERT, KEY, OUT, PASSWORD, AGENT = sys.argv[1:7]
LOCK = threading.Lock()
SESSIONS = {}  # device -> {"token", "key"}
TOKENS = {}  # token -> {"key", "chunks": {locator: [bytes, ...]}}
FAIL = {}
ANSWER = {}
ACCOUNTS = {
    "MaxTotalSizeInGb": 2,
    "ExpirationInDays": 3,
    "ChunksizeInBytes": 8192,
    "accounts": [
        {"name": "desk@Example.org", "account": "acc-news"},
        {"name": "other@elsewhere", "account": "acc-other"},
    ],
    "lra": [
        {"account": "public", "targets": ["Public Desk"]},
        {"account": "ACC-NEWS", "targets": ["News Desk", "Night Desk"]},
        {"account": "acc-other", "targets": ["Other Desk"]},
    ],
}
LOCATOR = re.compile(r"^[0-9A-Za-z+._ -]+$")


def log(entry):
    with LOCK, open(os.path.join(OUT, "requests.log"), "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


def sha_hex(data):
    return hashlib.sha256(data).hexdigest()


def mac(key, text):
    return hmac.new(key.encode("utf-8"), text, hashlib.sha256).hexdigest()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", entry=None):
        entry = entry or {}
        entry.update(
            transport="tls" if isinstance(self.connection, ssl.SSLSocket) else "plain",
            line=self.requestline,
            path=self.path,
            status=status,
            agent=self.headers.get("User-Agent", ""),
        )
        log(entry)
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.headers.get("User-Agent", "") != AGENT and not self.path.startswith("/control/"):
            return self.answer(400, entry={"note": "user agent"})
        with LOCK:
            keys = [state["key"].encode() for state in TOKENS.values()]
        raw = str(self.headers).encode() + body
        if any(key in raw for key in keys):
            return self.answer(400, entry={"note": "key sent"})
        routes = {
            "/upload/api/token": self.token,
            "/upload/api/auth/upload": self.chunk,
            "/upload/api/auth/done": self.done,
            "/control/fail": self.fail,
            "/control/answer": self.set_answer,
        }
        route = routes.get(self.path)
        if route is None:
            return self.answer(404)
        return route(body)

    def do_GET(self):
        if self.path != "/accounts":
            return self.answer(404)
        if self.headers.get("User-Agent", "") != AGENT:
            return self.answer(400, entry={"note": "user agent"})
        return self.answer(200, json.dumps(ACCOUNTS).encode())

    def fail(self, body):
        form = urllib.parse.parse_qs(body.decode(), keep_blank_values=True)
        with LOCK:
            FAIL.update(file=form["file"][0], chunk=int(form["chunk"][0]), mode=form["mode"][0])
        self.answer(200)

    def set_answer(self, body):
        form = urllib.parse.parse_qs(body.decode(), keep_blank_values=True)
        with LOCK:
            ANSWER["mode"] = form["mode"][0]
        self.answer(200)

    def token(self, body):
        text = body.decode("utf-8")
        form = urllib.parse.parse_qs(text, keep_blank_values=True, strict_parsing=True)
        entry = {
            "device": form.get("device", [""])[0],
            "password": form.get("password", [""])[0],
            "forceNew": "forceNew" in form,
            "order": [p.split("=")[0] for p in text.split("&")],
        }
        if self.headers.get("Content-Type") != "application/x-www-form-urlencoded":
            return self.answer(400, entry=entry)
        if entry["password"] != PASSWORD or not re.match(r"^[0-9a-f-]{36}$", entry["device"]):
            return self.answer(403, entry=entry)
        with LOCK:
            mode = ANSWER.pop("mode", "")
        if mode:
            bodies = {
                "notjson": b"<html>token</html>",
                "array": b'["token", "key"]',
                "emptykey": b'{"token": "t", "key": ""}',
                "control": b'{"token": "t\\r\\nX-Evil: 1", "key": "k"}',
                "big": b'{"token": "' + b"x" * (20 << 20) + b'", "key": "k"}',
            }
            return self.answer(200, bodies[mode], entry)
        with LOCK:
            session = SESSIONS.get(entry["device"])
            if entry["forceNew"] or session is None:
                if entry["forceNew"] and form["forceNew"] != ["Y"]:
                    return self.answer(400, entry=entry)
                session = {"token": secrets.token_hex(16), "key": secrets.token_urlsafe(24)}
                SESSIONS[entry["device"]] = session
                TOKENS[session["token"]] = {"key": session["key"], "chunks": {}}
        self.answer(200, json.dumps(session).encode(), entry)

    def chunk(self, body):
        token = self.headers.get("X-TELVO-TOKEN", "")
        locator = self.headers.get("X-TELVO-FILE-ID", "")
        chunk_id = self.headers.get("X-TELVO-CHUNK-ID", "")
        entry = {"locator": locator, "chunk": chunk_id, "size": len(body)}
        with LOCK:
            state = TOKENS.get(token)
        if state is None or not LOCATOR.match(locator) or not chunk_id.isdigit():
            return self.answer(403, entry=entry)
        if self.headers.get("Content-Type") != "application/octet-stream":
            return self.answer(400, entry=entry)
        expected = mac(state["key"], chunk_id.encode() + locator.encode() + sha_hex(body).encode())
        if not hmac.compare_digest(expected, self.headers.get("X-TELVO-MAC", "")):
            entry["note"] = "bad mac"
            return self.answer(403, entry=entry)
        entry["mac"] = "ok"
        with LOCK:
            if FAIL and FAIL["file"] in locator and FAIL["chunk"] == int(chunk_id):
                mode = FAIL.pop("mode")
                FAIL.clear()
            else:
                mode = ""
            chunks = state["chunks"].setdefault(locator, [])
            in_order = int(chunk_id) == len(chunks)
            if in_order and not mode:
                chunks.append(body)
        if mode == "close":
            entry["note"] = "closed"
            log(dict(entry, line=self.requestline, status=0))
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return None
        if mode:
            entry["note"] = "failed"
            return self.answer(500, entry=entry)
        if not in_order:
            entry["note"] = "gap or repeat"
            return self.answer(409, entry=entry)
        return self.answer(200, b'{"status":"ok"}', entry)

    def done(self, body):
        token = self.headers.get("X-TELVO-TOKEN", "")
        with LOCK:
            state = TOKENS.get(token)
        entry = {"body": body.decode("utf-8", "replace")}
        with LOCK:
            failing = FAIL.get("file") == "done"
            if failing:
                FAIL.clear()
        if failing:
            entry["note"] = "failed"
            return self.answer(500, entry=entry)
        if state is None:
            return self.answer(403, entry=entry)
        expected = mac(state["key"], sha_hex(body).encode())
        if not hmac.compare_digest(expected, self.headers.get("X-TELVO-MAC", "")):
            entry["note"] = "bad mac"
            return self.answer(403, entry=entry)
        form = urllib.parse.parse_qs(body.decode(), keep_blank_values=True)
        received = sum(len(c) for c in state["chunks"].values())
        entry.update(mac="ok", received=received)
        if form.get("chunks") != [str(received)]:
            entry["note"] = "chunk count"
            return self.answer(400, entry=entry)
        metadata = None
        for locator, chunks in state["chunks"].items():
            data = b"".join(chunks)
            with open(os.path.join(OUT, locator), "wb") as f:
                f.write(data)
            if locator.endswith(".json"):
                metadata = (locator, data)
        entry["metadata"] = self.check_metadata(metadata, state["chunks"].keys())
        self.answer(200 if entry["metadata"] == "ok" else 400, b'{"status":"ok"}', entry)

    @staticmethod
    def check_metadata(metadata, locators):
        if metadata is None:
            return "missing"
        name, data = metadata
        story = json.loads(data.decode("utf-8"))
        if name != story["MainExternalIdentification"] + ".json":
            return "name"
        for key in ("Finished", "TransferToken", "TransferHmac"):
            if key in story:
                return "working form: " + key
        listed = set()
        for item in story["FileList"]:
            for key in ("UploadFile", "Finished", "Convert"):
                if key in item:
                    return "working file object: " + key
            if not isinstance(item["FileSize"], str) or not isinstance(item["LastChunkId"], int):
                return "types"
            listed.add(item["FileLocator"])
        if listed != set(locators) - {name}:
            return "locators"
        return "ok"


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, *args):
        super().__init__(*args)
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(CERT, KEY)

    def finish_request(self, request, client_address):
        request.settimeout(30)
        try:
            first = request.recv(1, socket.MSG_PEEK)
            if first == b"\x16":
                request = self.tls.wrap_socket(request, server_side=True)
            self.RequestHandlerClass(request, client_address, self)
        except (OSError, ssl.SSLError):
            pass


def main():
    server = Server(("127.0.0.1", int(PORT)), Handler)
    print("listening", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
