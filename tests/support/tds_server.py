"""A scripted SQL Server for tests: TDS 7.4 on 127.0.0.1, as FreeTDS's ODBC driver talks it.

Arguments: port folder
It answers prelogin (no encryption), login7, SQL batches, RPCs (sp_executesql, sp_prepare,
sp_execute, sp_prepexec, sp_unprepare, sp_cursoropen/prepexec/fetch/option/close, by name or by
proc id), transaction manager requests and attention. Every request is appended to
folder/requests.jsonl as it came: {"seq", "conn", "kind" (prelogin|login|batch|rpc|tm|attention),
"text", "rpc", "params" [{"name", "type", "value", "output"}], "args" (the statement's own
parameters), "transaction" (the request carried an open transaction), "session" (the session's
NOCOUNT / DATEFORMAT / QUOTED_IDENTIFIER / FMTONLY before it)}.

The answer is read anew for each request from folder/script.json:
  {"login_error": {error}?, "rules": [{"match": regex, "kind": "batch"|"rpc"?, "times": n?,
   "results": [item...]}]}
The first rule whose regex (case-insensitive) is found in the request's text answers; a rule
with "times" answers that many requests. Items, in order:
  {"columns": [[name, type, scale?, "identity"?]...], "rows": [[...]...]}   a result set (types:
      int, bigint, bit, float, decimal, nvarchar, ntext, datetime, date; values JSON, dates as
      ISO text)
  {"count": n}          a statement that changed n rows (no count while NOCOUNT is on)
  {"done": true}        a statement without a count
  {"error": {"number", "state", "class", "message"}}
  {"hang": true}        no answer at all, not even to an attention
  {"stall": true}       no answer until the client's attention, then the attention's DONE
Without a rule: DONE without a count. The session's SET NOCOUNT / DATEFORMAT / QUOTED_IDENTIFIER
/ FMTONLY in a plain batch stay for the session; inside an RPC they end with the call.
Prints READY when it accepts connections and stops on stdin's end.
"""
import datetime
import decimal
import json
import os
import re
import socket
import socketserver
import struct
import sys
import threading

port, folder = int(sys.argv[1]), sys.argv[2]
lock = threading.Lock()
state = {"seq": 0, "conn": 0, "used": {}, "handles": 100, "cursors": 500}

COLLATION = bytes([0x1F, 0x04, 0xD0, 0x00, 0x00])  # Turkish_CI_AS, as the hotels' servers

PROC_NAMES = {1: "sp_cursor", 2: "sp_cursoropen", 3: "sp_cursorprepare", 4: "sp_cursorexecute",
              5: "sp_cursorprepexec", 6: "sp_cursorunprepare", 7: "sp_cursorfetch",
              8: "sp_cursoroption", 9: "sp_cursorclose", 10: "sp_executesql", 11: "sp_prepare",
              12: "sp_execute", 13: "sp_prepexec", 14: "sp_prepexecrpc", 15: "sp_unprepare"}
# Which parameter holds the statement text, and where the statement's own parameters start.
STATEMENT_PARAM = {"sp_executesql": (0, 2), "sp_prepare": (2, None), "sp_prepexec": (2, 3),
                   "sp_cursoropen": (1, 6), "sp_cursorprepare": (2, None),
                   "sp_cursorprepexec": (3, 8)}

# --- reading -------------------------------------------------------------------------------


class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("short message")
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def bvarchar(self):
        return self.take(self.u8() * 2).decode("utf-16-le")

    def at_end(self):
        return self.pos >= len(self.data)


def days_to_date(days, base=datetime.date(1900, 1, 1)):
    return base + datetime.timedelta(days=days)


def read_plp(r):
    total = r.u64()
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    out = b""
    while True:
        n = r.u32()
        if n == 0:
            return out
        out += r.take(n)


def int_bytes(b):
    return int.from_bytes(b, "little", signed=True)


def read_param_value(r):
    """One TYPE_INFO and its value: (type name, JSON value)."""
    t = r.u8()
    fixed = {0x30: ("tinyint", 1), 0x32: ("bit", 1), 0x34: ("smallint", 2), 0x38: ("int", 4),
             0x7F: ("bigint", 8), 0x3E: ("float", 8), 0x3B: ("real", 4), 0x3D: ("datetime", 8)}
    if t in fixed:
        name, n = fixed[t]
        return name, decode_fixed(name, r.take(n))
    if t in (0x26, 0x68, 0x6D, 0x6F, 0x6E, 0x24):  # INTN BITN FLTN DATETIMN MONEYN GUID
        r.u8()
        n = r.u8()
        raw = r.take(n)
        if n == 0:
            name = {0x26: "int", 0x68: "bit", 0x6D: "float", 0x6F: "datetime", 0x6E: "money",
                    0x24: "uniqueidentifier"}[t]
            return name, None
        if t == 0x26:
            return {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}[n], int_bytes(raw) \
                if n > 1 else raw[0]
        if t == 0x68:
            return "bit", raw[0]
        if t == 0x6D:
            return ("float", struct.unpack("<d", raw)[0]) if n == 8 \
                else ("real", struct.unpack("<f", raw)[0])
        if t == 0x6F:
            return "datetime", decode_fixed("datetime" if n == 8 else "smalldatetime", raw)
        if t == 0x6E:
            v = int_bytes(raw[4:] + raw[:4]) if n == 8 else int_bytes(raw)
            return "money", str(decimal.Decimal(v) / 10000)
        return "uniqueidentifier", raw.hex()
    if t in (0x6A, 0x6C):  # DECIMALN NUMERICN
        r.u8()
        precision, scale = r.u8(), r.u8()
        n = r.u8()
        if n == 0:
            return "decimal(%d,%d)" % (precision, scale), None
        raw = r.take(n)
        v = int.from_bytes(raw[1:], "little") * (1 if raw[0] else -1)
        return "decimal(%d,%d)" % (precision, scale), str(decimal.Decimal(v).scaleb(-scale))
    if t == 0x28:  # DATEN
        n = r.u8()
        if n == 0:
            return "date", None
        return "date", days_to_date(int.from_bytes(r.take(3), "little"),
                                    datetime.date(1, 1, 1)).isoformat()
    if t in (0x29, 0x2A, 0x2B):  # TIMEN DATETIME2N DATETIMEOFFSETN
        scale = r.u8()
        n = r.u8()
        name = {0x29: "time", 0x2A: "datetime2", 0x2B: "datetimeoffset"}[t]
        if n == 0:
            return name, None
        raw = r.take(n)
        tlen = {0: 3, 1: 3, 2: 3, 3: 4, 4: 4, 5: 5, 6: 5, 7: 5}[scale]
        ticks = int.from_bytes(raw[:tlen], "little")
        seconds = ticks / (10 ** scale)
        if t == 0x29:
            return name, str(datetime.timedelta(seconds=seconds))
        day = days_to_date(int.from_bytes(raw[tlen:tlen + 3], "little"), datetime.date(1, 1, 1))
        stamp = datetime.datetime.combine(day, datetime.time()) + \
            datetime.timedelta(seconds=seconds)
        return name, stamp.isoformat(sep=" ")
    if t in (0xE7, 0xEF, 0xA7, 0xAF):  # NVARCHAR NCHAR BIGVARCHR BIGCHAR
        maxlen = r.u16()
        r.take(5)
        wide = t in (0xE7, 0xEF)
        name = {0xE7: "nvarchar", 0xEF: "nchar", 0xA7: "varchar", 0xAF: "char"}[t]
        if maxlen == 0xFFFF:
            raw = read_plp(r)
            name += "(max)"
        else:
            n = r.u16()
            raw = None if n == 0xFFFF else r.take(n)
            name += "(%d)" % (maxlen // 2 if wide else maxlen)
        if raw is None:
            return name, None
        return name, raw.decode("utf-16-le" if wide else "cp1254", "replace")
    if t in (0xA5, 0xAD):  # BIGVARBIN BIGBINARY
        maxlen = r.u16()
        name = "varbinary" if t == 0xA5 else "binary"
        if maxlen == 0xFFFF:
            raw = read_plp(r)
            name += "(max)"
        else:
            n = r.u16()
            raw = None if n == 0xFFFF else r.take(n)
        return name, None if raw is None else raw.hex()
    if t in (0x63, 0x23, 0x22):  # NTEXT TEXT IMAGE
        r.u32()
        if t != 0x22:
            r.take(5)
        n = r.u32()
        name = {0x63: "ntext", 0x23: "text", 0x22: "image"}[t]
        if n == 0xFFFFFFFF:
            return name, None
        raw = r.take(n)
        if t == 0x22:
            return name, raw.hex()
        return name, raw.decode("utf-16-le" if t == 0x63 else "cp1254", "replace")
    raise ValueError("parameter type 0x%02X is not known here" % t)


def decode_fixed(name, raw):
    if name in ("tinyint", "bit"):
        return raw[0]
    if name in ("smallint", "int", "bigint"):
        return int_bytes(raw)
    if name == "float":
        return struct.unpack("<d", raw)[0]
    if name == "real":
        return struct.unpack("<f", raw)[0]
    if name == "datetime":
        days, ticks = struct.unpack("<iI", raw)
        stamp = datetime.datetime(1900, 1, 1) + datetime.timedelta(
            days=days, milliseconds=round(ticks * 10 / 3))
        return stamp.isoformat(sep=" ")
    if name == "smalldatetime":
        days, minutes = struct.unpack("<HH", raw)
        return (datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days, minutes=minutes)
                ).isoformat(sep=" ")
    return raw.hex()


def read_all_headers(r):
    """ALL_HEADERS: the transaction descriptor, 0 outside a transaction."""
    start = r.pos
    total = r.u32()
    descriptor = 0
    while r.pos < start + total:
        length = r.u32()
        kind = r.u16()
        body = r.take(length - 6)
        if kind == 2:
            descriptor = struct.unpack("<Q", body[:8])[0]
    return descriptor

# --- writing -------------------------------------------------------------------------------


def bvarchar(text):
    raw = text.encode("utf-16-le")
    return bytes([len(raw) // 2]) + raw


def usvarchar(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<H", len(raw) // 2) + raw


def done(token, status=0, count=None, curcmd=0xC1):
    if count is not None:
        status |= 0x10
    return struct.pack("<BHHQ", token, status, curcmd, count or 0)


def message(token, number, state, klass, text):
    body = struct.pack("<iBB", number, state, klass) + usvarchar(text) + bvarchar("VORLANETDS") \
        + bvarchar("") + struct.pack("<i", 1)
    return struct.pack("<BH", token, len(body)) + body


def envchange(kind, new, old):
    body = bytes([kind]) + new + old
    return struct.pack("<BH", 0xE3, len(body)) + body


def type_info(kind, scale=2):
    if kind == "int":
        return b"\x26\x04"
    if kind == "bigint":
        return b"\x26\x08"
    if kind == "bit":
        return b"\x68\x01"
    if kind == "float":
        return b"\x6D\x08"
    if kind == "decimal":
        return bytes([0x6A, 9, 18, scale])
    if kind == "nvarchar":
        return b"\xE7" + struct.pack("<H", 8000) + COLLATION
    if kind == "ntext":
        return b"\x63" + struct.pack("<I", 0x7FFFFFFF) + COLLATION + b"\x01" + usvarchar("T")
    if kind == "datetime":
        return b"\x6F\x08"
    if kind == "date":
        return b"\x28"
    raise ValueError("column type %s is not known here" % kind)


def value_bytes(kind, value, scale=2):
    if value is None:
        if kind == "nvarchar":
            return b"\xFF\xFF"
        return b"\x00"
    if kind == "int":
        return b"\x04" + struct.pack("<i", int(value))
    if kind == "bigint":
        return b"\x08" + struct.pack("<q", int(value))
    if kind == "bit":
        return b"\x01" + bytes([1 if value else 0])
    if kind == "float":
        return b"\x08" + struct.pack("<d", float(value))
    if kind == "decimal":
        v = int(decimal.Decimal(str(value)).scaleb(scale).to_integral_value())
        return b"\x09" + bytes([1 if v >= 0 else 0]) + abs(v).to_bytes(8, "little")
    if kind == "nvarchar":
        raw = str(value).encode("utf-16-le")
        return struct.pack("<H", len(raw)) + raw
    if kind == "ntext":
        raw = str(value).encode("utf-16-le")
        return b"\x10" + b"\x00" * 16 + b"\x00" * 8 + struct.pack("<I", len(raw)) + raw
    if kind == "datetime":
        stamp = datetime.datetime.fromisoformat(str(value))
        delta = stamp - datetime.datetime(1900, 1, 1)
        ticks = round((delta.seconds + delta.microseconds / 1e6) * 300)
        return b"\x08" + struct.pack("<iI", delta.days, ticks)
    if kind == "date":
        day = datetime.date.fromisoformat(str(value)[:10])
        return b"\x03" + (day - datetime.date(1, 1, 1)).days.to_bytes(3, "little")
    raise ValueError(kind)


def columns_of(item):
    """[name, type, scale?, "identity"?] per column."""
    out = []
    for c in item["columns"]:
        name, kind = c[0], c[1]
        scale = next((x for x in c[2:] if isinstance(x, int)), 2)
        out.append((name, kind, scale, "identity" in c[2:]))
    return out


def colmetadata(cols):
    body = struct.pack("<H", len(cols))
    for name, kind, scale, identity in cols:
        flags = 0x0010 if identity else 0x0009  # identity, else nullable and updatable
        body += struct.pack("<IH", 0, flags) + type_info(kind, scale) + bvarchar(name)
    return b"\x81" + body


def rows_bytes(cols, rows):
    out = b""
    for row in rows:
        out += b"\xD1"
        for (name, kind, scale, _), value in zip(cols, row):
            out += value_bytes(kind, value, scale)
    return out


def return_value(ordinal, name, value):
    return struct.pack("<BH", 0xAC, ordinal) + bvarchar(name) + b"\x01" \
        + struct.pack("<IH", 0, 0) + b"\x26\x04" + value_bytes("int", value)


def return_status(value):
    return struct.pack("<Bi", 0x79, value)

# --- the script ----------------------------------------------------------------------------


def record(entry):
    with lock:
        state["seq"] += 1
        entry["seq"] = state["seq"]
        with open(os.path.join(folder, "requests.jsonl"), "a", encoding="utf-8") as log:
            log.write(json.dumps(entry, ensure_ascii=False) + "\n")


def load_script():
    try:
        with open(os.path.join(folder, "script.json"), encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return "", {}
    return text, json.loads(text)


def answer_for(text, kind):
    with lock:
        key, script = load_script()
        for n, rule in enumerate(script.get("rules", [])):
            if rule.get("kind") and rule["kind"] != kind:
                continue
            if not re.search(rule["match"], text or "", re.I | re.S):
                continue
            used = state["used"].get((key, n), 0)
            if "times" in rule and used >= rule["times"]:
                continue
            state["used"][(key, n)] = used + 1
            return rule.get("results", [])
    return [{"done": True}]


SET_RE = re.compile(r"\bSET\s+(NOCOUNT|QUOTED_IDENTIFIER|FMTONLY|ANSI_NULLS|DATEFORMAT)\s+(\w+)",
                    re.I)


LEADING_SETS_RE = re.compile(r"(\s*SET\s+\w+\s+\w+\s*;?)*", re.I)


def apply_sets(session, text, leading=False):
    """The SETs of a text; with leading, only those before its first other statement."""
    text = text or ""
    if leading:
        text = LEADING_SETS_RE.match(text).group(0)
    for name, value in SET_RE.findall(text):
        session[name.upper()] = value.upper()


class Stop(Exception):
    pass


class Connection(socketserver.BaseRequestHandler):
    def setup(self):
        with lock:
            state["conn"] += 1
            self.conn = state["conn"]
        self.session = {"NOCOUNT": "OFF"}
        self.transaction = 0
        self.descriptor = 0
        self.prepared = {}
        self.cursors = {}
        self.pending = b""

    # packets

    def read_packet(self):
        head = self.read_exact(8)
        kind, status, length = struct.unpack(">BBH", head[:4])
        return kind, status, self.read_exact(length - 8)

    def read_exact(self, n):
        out = b""
        if self.pending:
            out, self.pending = self.pending[:n], self.pending[n:]
        while len(out) < n:
            chunk = self.request.recv(n - len(out))
            if not chunk:
                raise Stop()
            out += chunk
        return out

    def read_message(self):
        kind, status, body = self.read_packet()
        while not status & 0x01:
            more_kind, status, more = self.read_packet()
            if more_kind == 6:
                return 6, b""
            body += more
        return kind, body

    def send(self, payload, kind=4):
        size = 4096 - 8
        chunks = [payload[i:i + size] for i in range(0, len(payload), size)] or [b""]
        for n, chunk in enumerate(chunks):
            last = n == len(chunks) - 1
            self.request.sendall(struct.pack(">BBHHBB", kind, 1 if last else 0, len(chunk) + 8,
                                             self.conn, (n + 1) % 256, 0) + chunk)

    def handle(self):
        try:
            while True:
                kind, body = self.read_message()
                if kind == 18:
                    self.prelogin(body)
                elif kind == 16:
                    if not self.login(body):
                        return
                elif kind == 1:
                    self.batch(body)
                elif kind == 3:
                    self.rpc(body)
                elif kind == 14:
                    self.tm(body)
                elif kind == 6:
                    self.log("attention")
                    self.send(done(0xFD, 0x20))
        except (Stop, ConnectionError, OSError):
            pass

    def log(self, kind, **fields):
        entry = {"conn": self.conn, "kind": kind, "transaction": self.descriptor != 0,
                 "session": dict(self.session)}
        entry.update(fields)
        record(entry)

    # login

    def prelogin(self, body):
        self.log("prelogin")
        options = [(0, struct.pack(">IH", 0x0C000FA0, 0)), (1, b"\x02"), (2, b"\x00"),
                   (3, b""), (4, b"\x00")]
        head_len = 5 * len(options) + 1
        head, data = b"", b""
        for token, value in options:
            head += struct.pack(">BHH", token, head_len + len(data), len(value))
            data += value
        self.send(head + b"\xFF" + data)

    def login(self, body):
        r = Reader(body)
        fields = {}
        r.pos = 36
        for name in ("host", "user", "password", "app", "server", "extension", "library",
                     "language", "database"):
            offset, length = r.u16(), r.u16()
            raw = body[offset:offset + length * 2]
            if name == "password":
                raw = bytes((((b ^ 0xA5) << 4) | ((b ^ 0xA5) >> 4)) & 0xFF for b in raw)
            fields[name] = raw.decode("utf-16-le", "replace")
        tds_version = struct.unpack("<I", body[4:8])[0]
        self.log("login", user=fields["user"], password=fields["password"],
                 database=fields["database"], app=fields["app"], host=fields["host"],
                 tds_version="%08X" % tds_version)
        _, script = load_script()
        failure = script.get("login_error")
        if failure:
            self.send(message(0xAA, failure.get("number", 18456), failure.get("state", 1),
                              failure.get("class", 14), failure["message"]) + done(0xFD, 0x02))
            return False
        out = envchange(1, bvarchar(fields["database"] or "master"), bvarchar("master"))
        out += message(0xAB, 5701, 2, 0, "Changed database context to '%s'."
                       % (fields["database"] or "master"))
        out += envchange(7, bytes([5]) + COLLATION, b"\x00")
        out += envchange(2, bvarchar("us_english"), bvarchar(""))
        ack = b"\x01" + struct.pack(">I", 0x74000004) + bvarchar("Microsoft SQL Server") \
            + bytes([12, 0, 0x0F, 0xA0])
        out += struct.pack("<BH", 0xAD, len(ack)) + ack
        out += envchange(4, bvarchar("4096"), bvarchar("4096"))
        out += done(0xFD)
        self.send(out)
        return True

    # requests

    def results(self, items, token, last_status=0, in_proc=False, cursor=None):
        """The token stream for the script's items; None when the request gets no answer."""
        out = b""
        nocount = self.session.get("NOCOUNT") == "ON"
        for n, item in enumerate(items):
            last = n == len(items) - 1 and not in_proc
            more = 0 if last else 0x01
            if item.get("hang"):
                return "hang"
            if item.get("stall"):
                return "stall"
            if "columns" in item:
                cols = columns_of(item)
                out += colmetadata(cols) + rows_bytes(cols, item.get("rows", []))
                out += done(token, more | last_status, len(item.get("rows", [])), 0xC1)
            elif "count" in item:
                out += done(token, more | last_status, None if nocount else item["count"], 0xC3)
            elif "error" in item:
                e = item["error"]
                out += message(0xAA, e.get("number", 50000), e.get("state", 1),
                               e.get("class", 16), e.get("message", ""))
                out += done(token, more | 0x02 | last_status)
            else:
                out += done(token, more | last_status)
        return out

    def reply(self, out):
        if out == "hang":
            self.wait_for_attention(answer=False)
        elif out == "stall":
            self.wait_for_attention(answer=True)
        else:
            self.send(out)

    def wait_for_attention(self, answer):
        while True:
            kind, _ = self.read_message()
            if kind == 6:
                self.log("attention")
                if answer:
                    self.send(done(0xFD, 0x20))
                    return

    def batch(self, body):
        r = Reader(body)
        self.descriptor = read_all_headers(r)
        text = body[r.pos:].decode("utf-16-le", "replace")
        self.log("batch", text=text)
        items = answer_for(text, "batch")
        was = dict(self.session)
        apply_sets(self.session, text, leading=True)
        out = self.results(items, 0xFD)
        self.session = was
        apply_sets(self.session, text)
        self.reply(out)

    def rpc(self, body):
        r = Reader(body)
        self.descriptor = read_all_headers(r)
        out = b""
        while not r.at_end():
            n = r.u16()
            if n == 0xFFFF:
                proc_id = r.u16()
                name = PROC_NAMES.get(proc_id, "proc%d" % proc_id)
            else:
                proc_id = None
                name = r.take(n * 2).decode("utf-16-le")
            r.u16()  # option flags
            params = []
            while not r.at_end() and r.data[r.pos] not in (0x80, 0xFF, 0xFE):
                pname = r.bvarchar()
                status = r.u8()
                ptype, value = read_param_value(r)
                params.append({"name": pname, "type": ptype, "value": value,
                               "output": bool(status & 0x01)})
            if not r.at_end():
                r.u8()  # batch flag
            piece = self.one_rpc(name, proc_id, params)
            if isinstance(piece, str):
                self.reply(piece)
                return
            out += piece
        self.send(out)

    def one_rpc(self, name, proc_id, params):
        lname = name.lower()
        text, args = None, []
        if lname in STATEMENT_PARAM:
            at, first = STATEMENT_PARAM[lname]
            if at < len(params):
                text = params[at]["value"]
            if first is not None:
                args = params[first:]
        elif lname in ("sp_execute", "sp_cursorexecute") and params:
            text = self.prepared.get(params[0]["value"])
            args = params[1:] if lname == "sp_execute" else params[5:]
        self.log("rpc", rpc=lname, procid=proc_id, text=text, params=params, args=args)
        was = dict(self.session)
        apply_sets(self.session, text, leading=True)
        try:
            return self.rpc_answer(lname, text, params)
        finally:
            self.session = was

    def rpc_answer(self, lname, text, params):
        tail = return_status(0)
        if lname in ("sp_prepare", "sp_cursorprepare"):
            handle = self.new_handle(text)
            return tail + return_value(0, "@handle", handle) + done(0xFE)
        if lname in ("sp_unprepare", "sp_cursorunprepare", "sp_cursoroption", "sp_cursor"):
            return tail + done(0xFE)
        if lname == "sp_cursorclose":
            if params:
                self.cursors.pop(params[0]["value"], None)
            return tail + done(0xFE)
        if lname == "sp_cursorfetch":
            return self.cursor_fetch(params)
        if lname in ("sp_cursoropen", "sp_cursorprepexec", "sp_cursorexecute"):
            return self.cursor_open(lname, text, params)
        items = answer_for(text if text is not None else lname, "rpc")
        body = self.results(items, 0xFF, in_proc=True)
        if isinstance(body, str):
            return body
        if lname == "sp_prepexec":
            handle = self.new_handle(text)
            return body + tail + return_value(0, "@handle", handle) + done(0xFE)
        return body + tail + done(0xFE)

    def new_handle(self, text):
        with lock:
            state["handles"] += 1
            handle = state["handles"]
        self.prepared[handle] = text
        return handle

    def cursor_open(self, lname, text, params):
        items = answer_for(text, "rpc")
        out = b""
        sets = [item for item in items if "columns" in item]
        rest = [item for item in items if "columns" not in item]
        cursor, rowcount = 0, -1
        if sets:
            cols = columns_of(sets[0])
            with lock:
                state["cursors"] += 1
                cursor = state["cursors"]
            self.cursors[cursor] = {"cols": cols, "rows": sets[0].get("rows", []), "at": 0}
            rowcount = len(sets[0].get("rows", []))
            out += colmetadata(cols) + done(0xFF, 0x01)
        else:
            body = self.results(rest, 0xFF, in_proc=True)
            if isinstance(body, str):
                return body
            out += body
        out += return_status(0)
        base = 1 if lname == "sp_cursorprepexec" else 0
        if lname == "sp_cursorprepexec":
            out += return_value(0, "@handle", self.new_handle(text))
        names = ["@cursor", "@scrollopt", "@ccopt", "@rowcount"]
        values = [cursor, param_int(params, base + 5 if base else 2, 0x01),
                  param_int(params, base + 6 if base else 3, 0x01), rowcount]
        for n, (name, value) in enumerate(zip(names, values)):
            out += return_value(base + n, name, value)
        return out + done(0xFE)

    def cursor_fetch(self, params):
        cursor = self.cursors.get(params[0]["value"]) if params else None
        if cursor is None:
            return message(0xAA, 16916, 1, 16, "A cursor with the name '' does not exist.") \
                + return_status(0) + done(0xFE, 0x02)
        fetch = param_int(params, 1, 2)
        rownum = param_int(params, 2, 0)
        nrows = param_int(params, 3, 1)
        rows = cursor["rows"]
        if fetch & 0x01:
            cursor["at"] = 0
        elif fetch & 0x10:
            cursor["at"] = max(0, rownum - 1)
        elif fetch & 0x20:
            cursor["at"] = max(0, cursor["at"] + rownum - 1)
        elif fetch & 0x08:
            cursor["at"] = max(0, len(rows) - nrows)
        elif fetch & 0x100:
            return return_status(0) + done(0xFE)
        taken = rows[cursor["at"]:cursor["at"] + nrows]
        cursor["at"] += len(taken)
        return colmetadata(cursor["cols"]) + rows_bytes(cursor["cols"], taken) \
            + done(0xFF, 0, len(taken)) + return_status(0) + done(0xFE)

    def tm(self, body):
        r = Reader(body)
        self.descriptor = read_all_headers(r)
        request = r.u16()
        names = {5: "begin", 7: "commit", 8: "rollback", 9: "save", 6: "promote", 0: "get_dtc"}
        name = names.get(request, "tm%d" % request)
        begin_again = False
        if request in (7, 8):
            r.bvarchar()
            if not r.at_end():
                begin_again = bool(r.u8() & 0x01)
        self.log("tm", request=name, begin_again=begin_again)
        out = b""
        old = struct.pack("<Q", self.transaction)
        if request == 5:
            self.transaction = self.next_transaction()
            out += envchange(8, b"\x08" + struct.pack("<Q", self.transaction), b"\x00")
        elif request in (7, 8):
            out += envchange(9 if request == 7 else 10, b"\x00", b"\x08" + old)
            self.transaction = 0
            if begin_again:
                self.transaction = self.next_transaction()
                out += envchange(8, b"\x08" + struct.pack("<Q", self.transaction), b"\x00")
        self.send(out + done(0xFD))

    def next_transaction(self):
        with lock:
            state["handles"] += 1
            return (self.conn << 32) | state["handles"]


def param_int(params, n, default):
    if n < len(params) and isinstance(params[n]["value"], int):
        return params[n]["value"]
    return default


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", port), Connection)
thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
thread.start()
print("READY", flush=True)
sys.stdin.read()
server.shutdown()
