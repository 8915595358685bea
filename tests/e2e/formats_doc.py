"""The machine-readable part of docs/formats.md, shared by the docs check
(tests/docs/check_docs.py) and the end-to-end test (test_formats.py).

A fenced block whose info string is `patterns` holds one line per documented
line: the name of the output it belongs to, a space, and a regular
expression that the line matches from its start. A block `example NAME`
holds an example of the output NAME. The patterns of one output are matched
in their order: each against the lines after the one the pattern before it
matched, so the lines' order is checked as well as their form."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
FORMATS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "docs", "formats.md")

FENCE = re.compile(r"^```(patterns|example [\w-]+)\n(.*?)^```$", re.M | re.S)


def load(path=FORMATS):
    """Returns (patterns, examples): {output: [(regex, line number)]} and
    {output: [lines]}, both in the order of the file."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    patterns, examples = {}, {}
    for m in FENCE.finditer(text):
        first = text.count("\n", 0, m.start(2)) + 1
        if m.group(1) == "patterns":
            for i, line in enumerate(m.group(2).splitlines()):
                name, _, regex = line.partition(" ")
                patterns.setdefault(name, []).append((regex, first + i))
        else:
            examples.setdefault(m.group(1).split(" ", 1)[1], []).extend(m.group(2).splitlines())
    return patterns, examples


def unmatched(patterns, lines):
    """The patterns (regex, line number) that no line matches in order."""
    missed, at = [], 0
    for regex, number in patterns:
        compiled = re.compile(regex)
        for i in range(at, len(lines)):
            if compiled.match(lines[i]):
                at = i + 1
                break
        else:
            missed.append((regex, number))
    return missed
