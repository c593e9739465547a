#!/usr/bin/python3
"""Parses every captured SQL Server text with sqlfluff's T-SQL grammar (paging checked here).

The texts come from the capture file the suite wrote (one JSON line each: {"run", "sql"}).
Texts of one shape (string literals and numbers set aside) are parsed once, side by side on
every core. Exits 1 naming each text that does not parse; 2 when there is nothing to check.
"""

import json
import multiprocessing
import os
import re
import sys
import time

# Constructs the grammar does not know, each with why it is right on the server.
ALLOWED = [
    # Two constraints in one ADD, after WITH NOCHECK: the keys and defaults of table repair.
    re.compile(r"\bALTER\s+TABLE\s.*\bWITH\s+NOCHECK\s+ADD\s+CONSTRAINT\b.*,\s*CONSTRAINT\b",
               re.I | re.S),
    # Database options (recovery model, collation) of database creation and repair.
    re.compile(r"\bALTER\s+DATABASE\b", re.I),
    # A new company database in the station's collation.
    re.compile(r"\bCREATE\s+DATABASE\b.*\bCOLLATE\b", re.I | re.S),
    # SELECT DISTINCT TOP n: a list's "distinct" with its record limit; this grammar lacks it.
    re.compile(r"\bSELECT\s+DISTINCT\s+TOP\b", re.I),
]

# OFFSET ... FETCH paging (the server-mode grid's pages), which this grammar lacks: the tail is
# checked here and the statement before it parsed. The server takes it only after the
# statement's own ORDER BY.
PAGING = re.compile(
    r"\s+OFFSET\s+(?:\d+|@\w+)\s+ROWS?(?:\s+FETCH\s+(?:NEXT|FIRST)\s+(?:\d+|@\w+)\s+ROWS?\s+ONLY)?"
    r"\s*;?\s*$",
    re.I,
)
ORDER_BY = re.compile(r"\bORDER\s+BY\b", re.I)


def without_paging(text):
    """The shape without its paging tail, and the fault of the tail (None when it is sound)."""
    m = PAGING.search(text)
    if not m:
        return text, None
    head = text[: m.start()]
    depth = 0
    outer_order = False
    for part in re.split(r"([()])", head):
        if part == "(":
            depth += 1
        elif part == ")":
            depth -= 1
        elif depth == 0 and ORDER_BY.search(part):
            outer_order = True
    if not outer_order:
        return head, "OFFSET ... FETCH without the statement's own ORDER BY"
    return head, None


TOKEN = re.compile(
    r"""(?P<str>N?'(?:[^']|'')*'?)"""
    r"""|(?P<br>\[(?:[^\]]|\]\])*\]?)"""
    r"""|(?P<dq>"(?:[^"]|"")*"?)"""
    r"""|(?P<cm>--[^\n]*|/\*.*?(?:\*/|$))"""
    r"""|(?P<num>(?<![\w@#$])\d+(?:\.\d+)?(?:[eE][-+]?\d+)?(?![\w]))"""
    r"""|(?P<named>(?<![\w:]):[A-Za-z_]\w*)"""
    r"""|(?P<pos>\?)""",
    re.S,
)


def shape(sql):
    """The text with literals set aside and the station's parameter marks as T-SQL variables:
    '?' and ':NAME' are how Qt binds values, '@P' and '@NAME' what the server sees."""

    def repl(m):
        kind = m.lastgroup
        if kind == "str":
            return "N'x'" if m.group(0)[:1] in "Nn" else "'x'"
        if kind == "num":
            return "0"
        if kind == "named":
            return "@" + m.group(0)[1:]
        if kind == "pos":
            return "@P"
        return m.group(0)

    return TOKEN.sub(repl, sql).strip()


_linter = None


def _parse(text):
    global _linter
    if _linter is None:
        from sqlfluff.core import FluffConfig, Linter

        _linter = Linter(
            config=FluffConfig(overrides={"dialect": "tsql", "templater": "raw"})
        )
    text, paging = without_paging(text)
    parsed = _linter.parse_string(text)
    problems = [str(v.desc() if hasattr(v, "desc") else v) for v in parsed.violations]
    return problems + ([paging] if paging else [])


def main():
    if len(sys.argv) != 2:
        print("usage: check_server_texts.py CAPTURE_FILE", file=sys.stderr)
        return 2
    path = sys.argv[1]
    if not os.path.exists(path):
        print(f"no captured texts: {path} is missing", file=sys.stderr)
        return 2
    shapes = {}
    count = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            sql = json.loads(line)["sql"]
            count += 1
            if any(a.search(sql) for a in ALLOWED):
                continue
            shapes.setdefault(shape(sql), sql)
    if not shapes:
        print(f"no captured texts in {path}", file=sys.stderr)
        return 2
    started = time.monotonic()
    texts = list(shapes)
    workers = max(1, min(len(texts), os.cpu_count() or 1))
    with multiprocessing.Pool(workers) as pool:
        results = pool.map(_parse, texts, chunksize=max(1, len(texts) // (workers * 8)))
    faults = [(shapes[t], r) for t, r in zip(texts, results) if r]
    for sql, problems in faults:
        print("---- does not parse as T-SQL:")
        print(sql)
        for p in problems:
            print("    " + p)
    print(
        f"{count} captured texts, {len(texts)} shapes parsed in "
        f"{time.monotonic() - started:.1f} s on {workers} processes: {len(faults)} do not parse"
    )
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
