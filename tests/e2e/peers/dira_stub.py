"""The newsroom boxes service for the tests (see newsroom_stub.py for the log and the control
request). JSON bodies are read with json; Basic authorisation is checked on every request but
the box list (401 without it). Chunks are joined by their "Content-Range" number into
<out>/<file id>.bin; a number out of turn, a count that changes or a chunk over 1048576 bytes is
refused with 409."""

import json
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from newsroom_stub import StubHandler, serve  # noqa: E402

JSON = "application/json"
XML = "application/xml"
DESTINATIONS = [
    {"name": "Studio A", "default": False},
    {"name": "Newsdesk", "default": True},
    {"name": "Semi;colon", "default": False},
    {"name": "Archive", "default": False},
]


class DiraHandler(StubHandler):
    chunks = {}  # file id -> chunks received

    def session(self):
        return self.state.config.get("session", "D1")

    def special_faults(self):
        return {"noid": "{}", "emptyid": '{"id": ""}', "idnumber": '{"id": 7}',
                "resultfalse": '{"result": false}', "array": "[]",
                "notarray": '{"boxes": {"box": 1}}'}

    def read_json(self, body):
        try:
            return json.loads(body), None
        except ValueError as e:
            return None, str(e)

    def dispatch(self):
        parts, params = self.path_parts()
        head = parts[0] if parts else ""
        auth = self.authorised()
        has_auth = "Authorization" in self.headers
        if head == "Definitions":
            query = dict(params)
            self.record("boxlist", self.body(), session=parts[1] if len(parts) > 1 else None,
                        field=query.get("field"), authorization=has_auth)
            boxes = self.state.config.get("boxes", ["Morning", "Evening"])
            self.faulted_answer("boxlist", "<ArrayOfString>%s</ArrayOfString>" % "".join(
                "<string>%s</string>" % b for b in boxes), XML, "<ArrayOfString><string>")
            return
        body = self.body() if not (head == "boxes" and len(parts) == 4) else None
        if not auth:
            self.record("unauthorised", body or b"")
            self.answer(401, "no", "text/plain")
            return
        if head == "Login":
            self.record("login", body)
            self.faulted_answer("login", "<Login><Id>%s</Id><ValidUntil>2099-01-01T00:00:00</ValidUntil></Login>"
                                % self.session(), XML, "<Login><Id>")
        elif head == "Version":
            self.record("version", body)
            self.faulted_answer("version", "<Version><VersionString>7.1</VersionString></Version>", XML, "<V")
        elif head == "destinations":
            self.record("destinations", body)
            self.faulted_answer("destinations", json.dumps(self.state.config.get("destinations", DESTINATIONS)),
                                JSON, "[{")
        elif head == "boxes" and len(parts) == 2 and parts[1] == "" and self.command == "GET":
            self.record("history", body)
            self.faulted_answer("history", json.dumps({"boxes": [
                {"box": {"name": "Morgen", "userLastModificationTime": "2026-03-01T08:15:00.000Z",
                         "uploadStatus": "uploaded"}},
                {"box": {"name": "Kaputt", "userLastModificationTime": "gestern",
                         "uploadStatus": "new"}}]}), JSON, '{"boxes": [')
        elif head == "boxes" and len(parts) == 1 and self.command == "POST":
            doc, problem = self.read_json(body)
            self.record("box", body, json=doc, problem=problem)
            self.faulted_answer("box", '{"id": "B 1/+"}', JSON, '{"id": "B')
        elif head == "boxes" and len(parts) == 3 and parts[2] == "files" and self.command == "POST":
            doc, problem = self.read_json(body)
            self.record("file", body, json=doc, problem=problem, box=parts[1])
            DiraHandler.chunks["F1"] = 0
            self.faulted_answer("file", '{"id": "F1"}', JSON, '{"id": "F')
        elif head == "boxes" and len(parts) == 4 and self.command == "POST":
            self.chunk(parts)
        elif head == "boxes" and len(parts) == 2 and self.command == "PUT":
            doc, problem = self.read_json(body)
            self.record("finish", body, json=doc, problem=problem, box=parts[1])
            self.faulted_answer("finish", '{"result": true}', JSON, '{"result"')
        else:
            self.record("unknown", body or b"")
            self.answer(404, "unknown", "text/plain")

    def chunk(self, parts):
        length = int(self.headers.get("Content-Length", "0") or "0")
        crange = self.headers.get("Content-Range")
        key = parts[3]
        if self.fault("chunk") == "reset":
            part = self.body(partial=length // 2)
            self.record("chunk", part, range=crange, reset=True)
            self.reset()
            return
        body = self.body()
        have = DiraHandler.chunks.get(key, 0)
        problem = None
        if parts[1] != "B 1/+" or key != "F1":
            problem = "wrong path %s" % parts
        elif length > 1048576 or len(body) != length:
            problem = "wrong length"
        elif crange is None:
            if have != 0:
                problem = "a second chunk without a range"
        else:
            number, _, count = crange.partition("/")
            if not number.isdigit() or not count.isdigit() or int(number) != have or int(count) < 2:
                problem = "out of turn: %s, have %d" % (crange, have)
        self.record("chunk", body, range=crange, problem=problem, box=parts[1], file=key)
        if problem:
            self.answer(409, json.dumps({"result": False, "problem": problem}), JSON)
            return
        target = os.path.join(self.state.args.out, key + ".bin")
        with open(target, "wb" if have == 0 else "ab") as f:
            f.write(body)
        DiraHandler.chunks[key] = have + 1
        self.faulted_answer("chunk", '{"result": true}', JSON, '{"res')


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *a: os._exit(0))
    serve(DiraHandler)
