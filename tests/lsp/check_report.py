#!/usr/bin/env python3
"""Checks what an editor read from event-declaration-validate --lsp against
the command line's output for the same text.

    check_report.py VALIDATOR REPORT.json

The report, written by a client test (Neovim, Emacs, the Node client), is one
JSON object:

    {"client": "...", "encoding": "utf-16|utf-8|utf-32",
     "severity": ["CODE=LEVEL", ...],        # the settings the client gave
     "states": [{"file": PATH, "text": TEXT, "on_disk": BOOL,
                 "diagnostics": [LSP Diagnostic, ...],
                 "hovers": [{"code": CODE, "markdown": TEXT}, ...],
                 "actions": [{"code": CODE, "message": TEXT, "title": TEXT,
                              "text": EDITED TEXT, "written": BYTES}, ...]}, ...],
     "entries": [{"file": PATH, "diagnostics": [...]}, ...]}

A state is a document's text as the editor held it and what the server
published for that version; "on_disk" says that the text is the file's as it
is on disk (the command line then reads the file itself, in whatever encoding
it is written). Otherwise the text is written out, as UTF-8 or as the bytes
"written" holds (base64) when given, into a copy of the
file's directory, and the command line checks that directory, as add mode
reads it. Each diagnostic must have the command line's code, severity and
message, in the same order, at the same place: its range starts at the
command line's line and column, or covers the text of the element whose start
tag begins there. Each hover must be the code's --explain text; each quick
fix, applied, must leave one diagnostic of its code fewer and the errors (add
mode's verdict) as they were. "entries" are the directory checks published
for files that are not open: they must be the command line's for those files.
Exits 0 when everything holds, 1 with every fault listed otherwise.
"""

import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ENTRY_CODES = {"name-without-xml", "name-after-xml", "empty-declaration-name",
               "duplicate-declaration", "skipped-entry"}
SEVERITY = {1: "error", 2: "warning"}
SOURCE = "event-declaration-validate"

faults = []


def fault(where, text):
    faults.append(f"{where}: {text}")


def run(validator, args):
    result = subprocess.run([validator] + args, capture_output=True, timeout=60)
    if result.returncode not in (0, 1):
        raise SystemExit(f"{validator} {args}: status {result.returncode}: "
                         f"{result.stderr.decode(errors='replace')}")
    return result.stdout


def command_line(validator, severity, path):
    """The command line's diagnostics of every file of PATH's directory, by file."""
    args = ["--format=json"]
    for setting in severity:
        args += ["--severity", setting]
    out = json.loads(run(validator, args + [path]))
    by_file = {}
    for d in out:
        by_file.setdefault(d["file"], []).append(d)
    return by_file


def characters(text, line, character, encoding):
    """The code point column of an LSP position in TEXT."""
    lines = re.split(r"\r\n|\r|\n", text)
    if line >= len(lines):
        return None
    units = 0
    for i, c in enumerate(lines[line]):
        if units >= character:
            return i
        n = ord(c)
        units += {"utf-8": len(c.encode("utf-8")),
                  "utf-32": 1}.get(encoding, 2 if n > 0xFFFF else 1)
    return len(lines[line]) if units >= character else None


def offset(text, line, column):
    """The index in TEXT of the 0-based LINE and code point COLUMN."""
    at = 0
    for _ in range(line):
        m = re.compile(r"\r\n|\r|\n").search(text, at)
        if m is None:
            return len(text)
        at = m.end()
    return at + column


def check_place(where, text, encoding, lsp, cli):
    r = lsp["range"]
    start = characters(text, r["start"]["line"], r["start"]["character"], encoding)
    end = characters(text, r["end"]["line"], r["end"]["character"], encoding)
    if start is None or end is None:
        fault(where, f"range {r} lies outside the text")
        return
    at = offset(text, cli["line"] - 1, cli["column"] - 1)
    begin = offset(text, r["start"]["line"], start)
    finish = offset(text, r["end"]["line"], end)
    covered = text[begin:finish]
    if begin == at:
        # The start tag, a comment, a code's place, or a place alone (the
        # parser's, the file as a whole).
        if covered == "" or re.fullmatch(r"<[^!?<>][^<>]*>|<!--.*?-->|[^\s<>]+", covered, re.S):
            return
        fault(where, f"range covers {covered!r}, which is no start tag, comment or code")
        return
    # The body of the element whose start tag begins where the command line
    # points.
    if re.fullmatch(r"<[^!?<>][^<>]*>", text[at:begin], re.S) and text.startswith("</", finish):
        return
    fault(where, f"range {r} is neither at line {cli['line']} column {cli['column']} "
                 f"nor the body of the element there")


def check_diagnostics(where, text, encoding, got, expected):
    if len(got) != len(expected):
        fault(where, f"{len(got)} diagnostics, the command line gives {len(expected)}:\n"
                     f"  got {[d.get('code') for d in got]}\n"
                     f"  expected {[d['code'] for d in expected]}")
        return
    for i, (lsp, cli) in enumerate(zip(got, expected)):
        here = f"{where} #{i} ({cli['code']})"
        if lsp.get("code") != cli["code"]:
            fault(here, f"code {lsp.get('code')}")
        if SEVERITY.get(lsp.get("severity")) != cli["severity"]:
            fault(here, f"severity {lsp.get('severity')}, the command line says {cli['severity']}")
        if lsp.get("message") != cli["message"]:
            fault(here, f"message {lsp.get('message')!r}, the command line says {cli['message']!r}")
        if lsp.get("source") != SOURCE:
            fault(here, f"source {lsp.get('source')!r}")
        if text is not None:
            check_place(here, text, encoding, lsp, cli)


def unescaped(markdown):
    """Markdown's backslash escapes and hard breaks undone, and &#32; spaces."""
    text = re.sub(r"\\\n", "\n", markdown)
    text = re.sub(r"\\([!-/:-@\[-`{-~])", r"\1", text)
    return text.replace("&#32;", " ")


class Checker:
    def __init__(self, validator, report):
        self.validator = validator
        self.report = report
        self.severity = report.get("severity", [])
        self.encoding = report.get("encoding", "utf-16")
        self.explained = {}
        self.scratch = tempfile.mkdtemp(prefix="lsp-check-")

    def table_errors(self):
        """The codes that are errors in the table, which --help lists."""
        if not hasattr(self, "_errors"):
            listed = run(self.validator, ["--help"]).decode()
            self._errors = set(re.findall(r"^  (\S+) \(error\)$", listed, re.M))
        return self._errors

    def explain(self, code):
        if code not in self.explained:
            self.explained[code] = run(self.validator, ["--explain", code]).decode().rstrip("\n")
        return self.explained[code]

    def copy_with(self, path, text, written=None):
        """A copy of PATH's directory with PATH holding TEXT (as UTF-8, or the
        bytes WRITTEN when given); the copy's path."""
        directory = os.path.dirname(path)
        copy = tempfile.mkdtemp(dir=self.scratch)
        # The same directory name: a copy's diagnostics name the same file.
        target = os.path.join(copy, os.path.basename(directory))
        shutil.copytree(directory, target, symlinks=True)
        copied = os.path.join(target, os.path.basename(path))
        with open(copied, "wb") as f:
            f.write(base64.b64decode(written) if written is not None else text.encode("utf-8"))
        return copied

    def of_text(self, path, text, on_disk=False, written=None):
        """The command line's diagnostics of PATH holding TEXT."""
        checked = path if on_disk else self.copy_with(path, text, written)
        found = command_line(self.validator, self.severity, os.path.dirname(checked))
        return found.get(checked, [])

    def check_state(self, n, state):
        path, text = state["file"], state["text"]
        where = f"{self.report.get('client')} state {n} {path}"
        expected = self.of_text(path, text, state.get("on_disk", False), state.get("written"))
        check_diagnostics(where, text, self.encoding, state["diagnostics"], expected)
        for hover in state.get("hovers", []):
            parts = hover["markdown"].split("\n\n---\n\n")
            if not any(unescaped(p).rstrip("\n") == self.explain(hover["code"]) for p in parts):
                fault(f"{where} hover {hover['code']}",
                      f"reads {unescaped(hover['markdown'])!r}, --explain says "
                      f"{self.explain(hover['code'])!r}")
        for action in state.get("actions", []):
            here = f"{where} fix {action['title']!r}"
            after = self.of_text(path, action["text"], written=action.get("written"))
            count = lambda ds: sum(d["code"] == action["code"] for d in ds)
            # Add mode's verdict: the errors of the table, not those the
            # settings raised.
            errors = lambda ds: [(d["code"], d["message"]) for d in ds
                                 if d["code"] in self.table_errors()]
            if count(after) != count(expected) - 1:
                fault(here, f"{count(after)} {action['code']} after it, {count(expected)} before")
            if errors(after) != errors(expected):
                fault(here, f"errors after it {errors(after)}, before {errors(expected)}")

    def check_entries(self):
        for entry in self.report.get("entries", []):
            path = entry["file"]
            expected = [d for d in command_line(self.validator, self.severity,
                                                os.path.dirname(path)).get(path, [])
                        if d["code"] in ENTRY_CODES]
            check_diagnostics(f"{self.report.get('client')} entry {path}", None, self.encoding,
                              entry["diagnostics"], expected)

    def check(self):
        try:
            states = self.report.get("states", [])
            if not states:
                fault(self.report.get("client"), "the report holds no state")
            for n, state in enumerate(states):
                self.check_state(n, state)
            self.check_entries()
        finally:
            shutil.rmtree(self.scratch, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: check_report.py VALIDATOR REPORT.json")
    with open(sys.argv[2], encoding="utf-8") as f:
        report = json.load(f)
    Checker(sys.argv[1], report).check()
    for line in faults:
        print(line)
    states = len(report.get("states", []))
    print(f"{report.get('client')}: {states} states checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
