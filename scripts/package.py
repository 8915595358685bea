#!/usr/bin/env python3
"""Builds the release zip from the built programs, byte for byte the same for
the same inputs:

    scripts/package.py --version V --out DIR Taplore.exe Trackmere.exe

writes DIR/Taplore-Trackmere-V-win32.zip holding the two programs, README.txt
(the front page, README.md), the guides a bench PC's reader needs under docs/
(keyboard, mouse, stations and formats; the front page links to them there),
LICENSE.txt and SHA256SUMS (sha256sum format, of the other files).
The text files get Windows line ends, for Notepad on the bench PC.

Every entry has the same time: SOURCE_DATE_EPOCH when set, otherwise the time
of the checkout's last commit (git), otherwise 1980-01-01. Entries are sorted,
with fixed permissions and no extra fields, and deflated at level 9.
The cmake target `package` of the win32 preset runs this.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import time
import zipfile

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The guides for those who use the programs; building.md is for developers and
# stays in the repository.
GUIDES = ("taplore.md", "trackmere.md", "bench.md", "formats.md")


def entry_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = subprocess.run(["git", "-C", REPO_ROOT, "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True, timeout=30).stdout.strip()
        except (OSError, subprocess.TimeoutExpired):
            epoch = ""
    # A zip entry holds local date and time from 1980 on, to 2 s; UTC here.
    t = time.gmtime(max(int(epoch), 315532800)) if epoch.isdigit() else time.gmtime(315532800)
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)


def crlf(path):
    with open(path, "rb") as f:
        return f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()

    files = {}
    for exe in options.programs:
        with open(exe, "rb") as f:
            files[os.path.basename(exe)] = f.read()
    files["README.txt"] = crlf(os.path.join(REPO_ROOT, "README.md"))
    files["LICENSE.txt"] = crlf(os.path.join(REPO_ROOT, "LICENSE"))
    for guide in GUIDES:
        files["docs/" + guide] = crlf(os.path.join(REPO_ROOT, "docs", guide))
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n"
                   for name, data in sorted(files.items()))
    files["SHA256SUMS"] = sums.encode("ascii")

    os.makedirs(options.out, exist_ok=True)
    path = os.path.join(options.out, f"Taplore-Trackmere-{options.version}-win32.zip")
    stamp = entry_time()
    partial = path + ".partial"
    with zipfile.ZipFile(partial, "w") as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the permissions below mean what they say
            info.external_attr = 0o100644 << 16
            z.writestr(info, files[name], compresslevel=9)
    os.replace(partial, path)
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
