#!/usr/bin/env python3
"""Checks the documentation: every relative link and picture of the README,
the guides under docs/ and the folders' own READMEs points at a file that
exists (and at a heading of it, for a link with #anchor); every pattern of
docs/formats.md compiles, and each example there matches its output's
patterns. Prints what is wrong; ends with "docs: N passed, N failed", and
with COUNTS set writes "passed failed" there. One check per file and per
example."""

import glob
import os
import re
import sys

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO_ROOT, "tests", "e2e"))
import formats_doc  # noqa: E402

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")


def documents():
    found = ["README.md"] + sorted(glob.glob("docs/*.md")) + sorted(glob.glob("*/README.md"))
    found += sorted(glob.glob("tests/*/README.md"))
    return list(dict.fromkeys(found))


def prose(text):
    """The text without fenced blocks and code spans, where brackets are no links."""
    text = re.sub(r"^```.*?^```$", "", text, flags=re.M | re.S)
    return re.sub(r"`+[^`\n]*`+", "", text)


def slug(heading):
    """The anchor a heading gets on the usual Markdown hosts."""
    s = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return s.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"^```.*?^```$", "", f.read(), flags=re.M | re.S)
    seen, out = {}, set()
    for m in re.finditer(r"^#{1,6}\s+(.*?)\s*#*\s*$", text, flags=re.M):
        base = slug(m.group(1))
        n = seen.get(base, 0)
        seen[base] = n + 1
        out.add(base if n == 0 else f"{base}-{n}")
    return out


def broken_links(doc):
    with open(doc, encoding="utf-8") as f:
        text = prose(f.read())
    problems = []
    for m in LINK.finditer(text):
        target = m.group(1)
        if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):  # http:, mailto: ...
            continue
        path, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
        line = text.count("\n", 0, m.start()) + 1
        if not os.path.exists(file):
            problems.append(f"{doc}: {target}: no file {file}")
        elif anchor and file.endswith(".md") and anchor not in anchors(file):
            problems.append(f"{doc}: {target}: no heading #{anchor} in {file}")
    return problems


def main():
    os.chdir(REPO_ROOT)
    passed = failed = 0

    def result(problems):
        nonlocal passed, failed
        for p in problems:
            print("docs: " + p)
        if problems:
            failed += 1
        else:
            passed += 1

    for doc in documents():
        result(broken_links(doc))
    patterns, examples = formats_doc.load()
    bad = []
    for name, rows in patterns.items():
        for regex, number in rows:
            try:
                re.compile(regex)
            except re.error as e:
                bad.append(f"docs/formats.md:{number}: {name}: {e}")
    result(bad)
    for name, lines in examples.items():
        if name not in patterns:
            result([f"docs/formats.md: the example {name} has no patterns"])
            continue
        result([f"docs/formats.md:{n}: the example {name} has no line matching {r!r}"
                for r, n in formats_doc.unmatched(patterns[name], lines)])
    print(f"docs: {passed} passed, {failed} failed")
    if os.environ.get("COUNTS"):
        with open(os.environ["COUNTS"], "w") as f:
            f.write(f"{passed} {failed}\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
