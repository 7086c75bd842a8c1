#!/usr/bin/env python3
"""Checks that each program folder includes only from the folders below it.

The Qt-free layers are held in order by the compiler (core/layers.h); the
programs and their shared parts sit above them and are held in order here:
a file of one folder may include only the folders its row names, so the
window program stays out of the service, no program reaches into another
program's folder, and the shared parts include no program.

    usage: folder_includes.py SOURCE_ROOT
Prints one line per include that runs the wrong way and exits 1; exits 0 when
every include is in order.
"""
import os
import re
import sys

LOW = {"core", "link", "platform"}
ALLOWED = {
    "presets": LOW | {"presets", "ui"},
    "ui": LOW | {"presets", "ui"},
    "programs_common": LOW | {"programs_common"},
    "sender": LOW | {"programs_common", "sender"},
    "monitor": LOW | {"programs_common", "monitor"},
    "mfg_password": LOW | {"programs_common", "ui", "mfg_password"},
    "aids": LOW | {"presets", "ui", "aids"},
    "app": LOW | {"presets", "ui", "programs_common", "sender", "app"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')


def faults(root):
    found = []
    for folder, allowed in sorted(ALLOWED.items()):
        top = os.path.join(root, folder)
        for base, _, names in os.walk(top):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) not in allowed:
                            where = os.path.relpath(path, root)
                            found.append(f"{where}:{number}: {folder}/ may not include {match.group(1)}/")
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: folder_includes.py SOURCE_ROOT", file=sys.stderr)
        return 2
    found = faults(sys.argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
