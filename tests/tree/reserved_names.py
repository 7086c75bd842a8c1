#!/usr/bin/env python3
"""Checks that no path of the source tree uses a name Windows reserves for a
device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any letter case and with
any extension, as com1 or nul.txt): a checkout on Windows cannot create it.

    usage: reserved_names.py SOURCE_ROOT     every tracked path (every file where git is not there)
           reserved_names.py --paths PATH... the paths given
Prints each path that uses such a name and exits 1; exits 0 when none does.
"""
import os
import re
import subprocess
import sys

RESERVED = re.compile(r"^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\..*)?$", re.IGNORECASE)


def tracked_paths(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True)
        return [path for path in listed.stdout.decode("utf-8", "replace").split("\0") if path]
    except (OSError, subprocess.CalledProcessError):
        paths = []
        for base, folders, names in os.walk(root):
            folders[:] = [folder for folder in folders if folder != ".git"]
            paths += [os.path.relpath(os.path.join(base, name), root) for name in folders + names]
        return paths


def reserved(paths):
    found = []
    for path in paths:
        parts = path.replace("\\", "/").split("/")
        if any(RESERVED.match(part) for part in parts):
            found.append(path)
    return found


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--paths":
        paths = sys.argv[2:]
    elif len(sys.argv) == 2:
        paths = tracked_paths(sys.argv[1])
    else:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    found = reserved(paths)
    for path in found:
        print("%s: a name Windows reserves for a device" % path)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
