"""The newsroom mailbox service for the tests (see newsroom_stub.py for the log and the control
request). Every answer is XML. Chunks are joined by "mbOffset" into <out>/<mbFilename>; a gap,
an overlap, a wrong "mbMode" or a chunk over 16384 bytes is refused with 409. The registration
is parsed with xml.etree and checked with "xmllint --noout"; the log gets its items."""

import os
import signal
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from newsroom_stub import StubHandler, serve  # noqa: E402

XML = "application/xml"
LISTS = {
    "Table": ["RA1", "RA2"],
    "Type": ["Beitrag", "O-Ton"],
    "Theme": ["Politik", "Sport"],
    "Priority": ["1", "2", "3"],
    "Language": ["de", "en"],
    "Department": ["Aktuell", "Kultur"],
    "Replicator": ["rep-a", "rep+b c/d"],
}
TARGETS = ["Studio Nord", "Studio Süd", "Archiv"]


def strings(values):
    return "<ArrayOfString>" + "".join(
        "<string>%s</string>" % v.replace("&", "&amp;").replace("<", "&lt;") for v in values
    ) + "</ArrayOfString>"


class AftHandler(StubHandler):
    def session(self):
        return self.state.config.get("session", "S1")

    def special_faults(self):
        return {"noid": "<Result><Other>x</Other></Result>",
                "emptyid": "<Result><Id></Id><TransactionId></TransactionId></Result>"}

    def dispatch(self):
        parts, params = self.path_parts()
        head = parts[0] if parts else ""
        if head == "Login" and self.command == "GET":
            body = self.body()
            ok = self.authorised()
            self.record("login", body, authorised=ok)
            if not ok:
                self.answer(401, "no", "text/plain")
                return
            self.faulted_answer("login", "<Login><Id>%s</Id><ValidUntil>2099-01-01T00:00:00</ValidUntil></Login>"
                                % self.session().replace("&", "&amp;"), XML, "<Login><Id>x</Login>")
        elif head == "Version":
            self.record("version", self.body())
            self.faulted_answer("version", "<Version><VersionString>4.2</VersionString></Version>", XML, "<V")
        elif head == "Definitions" and len(parts) >= 2:
            body = self.body()
            query = dict(params)
            field = query.get("field", "")
            self.record("definitions", body, session=parts[1], field=field,
                        selektor=query.get("selektor"))
            if parts[1] != self.session():
                self.answer(404, "unknown session", "text/plain")
                return
            lists = dict(LISTS)
            lists.update(self.state.config.get("lists", {}))
            if field == "ReplicationTargets":
                if query.get("selektor") != lists["Replicator"][-1]:
                    self.answer(400, "wrong selector", "text/plain")
                    return
                values = self.state.config.get("targets", TARGETS)
            else:
                values = lists.get(field)
            if values is None:
                self.answer(404, "unknown field", "text/plain")
                return
            if self.fault("definitions") == "many" and field == "Table":
                # 100000 empty entries stay under the client's 1 MiB limit.
                self.answer(200, "<ArrayOfString>" + "<string/>" * 100000 + "</ArrayOfString>", XML)
                return
            self.faulted_answer("definitions", strings(values), XML, "<ArrayOfString><string>a</str")
        elif head == "Transaction" and self.command == "GET":
            self.record("transaction", self.body(), session=parts[1] if len(parts) > 1 else None)
            self.faulted_answer("transaction", "<Transaction><TransactionId>T-7</TransactionId></Transaction>",
                                XML, "<Transaction><TransactionId>T")
        elif head == "Upload" and self.command == "POST":
            self.chunk(parts)
        elif head == "Transaction" and self.command == "POST":
            self.registration(parts)
        elif head == "History":
            self.record("history", self.body())
            self.faulted_answer(
                "history",
                "<ArrayOfUploadHistory><UploadHistory><Title>Morgen</Title>"
                "<UploadDate>2026-03-01T08:15:00Z</UploadDate><Status>done</Status></UploadHistory>"
                "<UploadHistory/></ArrayOfUploadHistory>", XML, "<ArrayOfUploadHistory><UploadHistory>")
        else:
            self.record("unknown", self.body())
            self.answer(404, "unknown", "text/plain")

    def chunk(self, parts):
        name = self.headers.get("mbFilename", "")
        raw_name = name.encode("latin-1", "replace").decode("utf-8", "replace")
        offset = self.headers.get("mbOffset", "")
        mode = self.headers.get("mbMode", "")
        length = int(self.headers.get("Content-Length", "0") or "0")
        if self.fault("chunk") == "reset":
            part = self.body(partial=length // 2)
            self.record("chunk", part, name=raw_name, offset=offset, mode=mode, reset=True)
            self.reset()
            return
        body = self.body()
        target = os.path.join(self.state.args.out, os.path.basename(raw_name) or "unnamed")
        have = os.path.getsize(target) if os.path.exists(target) else 0
        problem = None
        if len(parts) != 3 or parts[1] != self.session() or parts[2] != "T-7":
            problem = "wrong path"
        elif length > 16384 or len(body) != length:
            problem = "wrong length"
        elif offset != str(have) and not (offset == "0"):
            problem = "gap or overlap at %s, have %d" % (offset, have)
        elif mode != ("0" if offset == "0" else "1"):
            problem = "wrong mode"
        self.record("chunk", body, name=raw_name, offset=offset, mode=mode, problem=problem)
        if problem:
            self.answer(409, problem, "text/plain")
            return
        with open(target, "wb" if offset == "0" else "ab") as f:
            f.write(body)
        self.faulted_answer("chunk", "<UploadResult>OK</UploadResult>", XML, "<U")

    def registration(self, parts):
        body = self.body()
        items, root_ns, problem = [], None, None
        try:
            root = ET.fromstring(body)
            root_ns = root.tag.partition("}")[0][1:] if root.tag.startswith("{") else ""
            for item in root.iter():
                if item.tag.endswith("MetadataItem"):
                    values = {child.tag.rpartition("}")[2]: child.text or "" for child in item}
                    items.append([values.get("Name", ""), values.get("Value", "")])
            tid = [e.text for e in root.iter() if e.tag.endswith("TransactionId")]
        except ET.ParseError as e:
            problem, tid = "not well-formed: %s" % e, []
        lint = subprocess.run(["xmllint", "--noout", "-"], input=body, capture_output=True)
        self.record("registration", body, items=items, xmlns=root_ns, transaction=tid,
                    problem=problem, xmllint=lint.returncode, lint=lint.stderr.decode(errors="replace"),
                    text=body.decode("utf-8", "replace"))
        if problem or lint.returncode != 0:
            self.answer(400, "bad document", "text/plain")
            return
        self.faulted_answer("registration", "<Result>OK</Result>", XML, "<R")


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *a: os._exit(0))
    serve(AftHandler)
