#!/usr/bin/env python3
"""The groups as a file, with the real program inside a private network
namespace: export and import of the same file leave the stored group records
byte for byte as they were; every bad file is refused with its line and
nothing is stored; with a service running, an import goes to it and its
sender sends the new groups at its next ticks.
    usage: groups_e2e.py PROGRAM"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

PORT = 47030
# The store as the program itself writes it: made by an import into an empty store.
FIRST = "A=1-3,7\t8\t30\tLOBBY\t01:30:00\nC=5\t15\t16\tHALL \u00c4\t02:00:05\nD=\t3\t4\tNO CLOCKS\t0\n"
EXPORTED = ("# VelmKronvex-M groups, one line per group: LETTER=clocks<TAB>zone<TAB>daylight<TAB>text<TAB>duration\n"
            "# Zone and daylight are positions in the program's lists; the duration is 0 or HH:MM:SS.\n"
            "# A line \"X=\" alone empties group X; groups the file does not list stay as they are.\n"
            "A=1-3,7\t8\t30\tLOBBY\t01:30:00\n"
            "C=5\t15\t16\tHALL \u00c4\t02:00:05\n")


def store_path():
    return os.path.join(os.environ["XDG_CONFIG_HOME"], "VelmKronvex-M.conf")


def store_bytes():
    with open(store_path(), "rb") as f:
        return f.read()


def group_records():
    return sorted(line for line in store_bytes().split(b"\n") if line.startswith(b"Group-"))


def run(program, *words, stdin=None):
    result = subprocess.run([program, *words], capture_output=True, input=stdin, timeout=60)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def round_trip(program, folder, faults):
    exported = os.path.join(folder, "groups.txt")
    code, out, err = run(program, "--export-groups", exported)
    if code != 0 or out != "Exported 2 groups to %s from the settings in %s\n" % (exported, store_path()):
        faults.append("export: %s %r %r" % (code, out, err))
    with open(exported, encoding="utf-8") as f:
        if f.read() != EXPORTED:
            faults.append("the exported file differs from the stored groups")
    before = group_records()
    # Another file changes A, empties C and fills B ...
    other = write(folder, "other.txt", "A=9\t1\t1\tELSEWHERE\t0\nB=1-3\t2\t2\tMOVED\t00:10:00\nC=\n")
    code, out, err = run(program, "--import-groups", other)
    if code != 0 or out != "Imported 3 groups from %s into the settings in %s\n" % (other, store_path()):
        faults.append("import of another file: %s %r %r" % (code, out, err))
    if b"Group-B=1-3\\t2\\t2\\tMOVED\\t00:10:00" not in group_records():
        faults.append("the other file was not stored: %s" % group_records())
    # ... and the exported file puts A and C back; B, which it does not list, keeps its clocks 1-3,
    # which the exported A takes back: refused whole.
    code, out, err = run(program, "--import-groups", exported)
    if code != 1 or err != ("%s:4: Clock Numbers 1-3 are in Group A (line 4) and Group B (not in the file)\n"
                            "velmkronvex: %s: 1 error; nothing was imported\n" % (exported, exported)):
        faults.append("import over a group the file leaves: %s %r %r" % (code, out, err))
    emptied = write(folder, "empty-b.txt", "B=\n")
    code, out, err = run(program, "--import-groups", emptied)
    if code != 0:
        faults.append("emptying B: %s %r" % (code, err))
    code, out, err = run(program, "--import-groups", exported)
    if code != 0:
        faults.append("import of the exported file: %s %r" % (code, err))
    after = [line for line in group_records() if not line.startswith(b"Group-B=")]
    if after != before:
        faults.append("stored records after export and import: %s, before %s" % (after, before))
    # Once more: nothing changes, not a byte of the store.
    whole = store_bytes()
    code, _, err = run(program, "--import-groups", exported)
    if code != 0 or store_bytes() != whole:
        faults.append("a second import of the same file changed the store: %r" % err)


def bad_files(program, folder, faults):
    good = "A=1\t0\t0\tA\t0\n"
    cases = [
        ("empty", b"", ["1: the file is empty"]),
        ("bad record", good + "B=1-x\t0\t0\tB\t0\n", ["2: Group B: the clock number list \"1-x\": Badly Formed Range"]),
        ("duplicate letter", good + "A=\n", ["2: Group A is listed again (first on line 1)"]),
        ("clock in two groups", "A=3\t0\t0\tA\t0\nB=3\t0\t0\tB\t0\n",
         ["2: Clock Number 3 is in Group A (line 1) and Group B (line 2)"]),
        ("line too long", good + "C=9\t0\t0\t" + "x" * 1100 + "\t0\n", ["2: the line is longer than 1024 bytes"]),
        ("non-UTF-8 byte", (good + "C=9\t0\t0\tCAF").encode() + b"\xc9\t0\n", ["2: not UTF-8: byte 0xC9 at column 12"]),
        ("TAB inside a text", good + "C=9\t0\t0\tHALL\t2\t0\n",
         ["2: Group C: 6 fields where a record has 4 or 5, separated by TAB (a display text holds no TAB)"]),
    ]
    for name, data, lines in cases:
        path = write(folder, "bad.txt", data)
        before = store_bytes()
        code, out, err = run(program, "--import-groups", path)
        expected = "".join("%s:%s\n" % (path, line) for line in lines) + \
            "velmkronvex: %s: %d error%s; nothing was imported\n" % (path, len(lines), "" if len(lines) == 1 else "s")
        if code != 1 or err != expected or out != "":
            faults.append("%s: %s %r %r, expected %r" % (name, code, out, err, expected))
        if store_bytes() != before:
            faults.append("%s: the store changed" % name)
    code, out, err = run(program, "--import-groups", os.path.join(folder, "missing.txt"))
    if code != 1 or err != "velmkronvex: %s: No such file or directory\n" % os.path.join(folder, "missing.txt"):
        faults.append("a missing file: %s %r" % (code, err))


def with_service(program, folder, faults):
    receiver = rig.udp_receiver(PORT)
    service = subprocess.Popen([program, "--service", "UDP%d" % PORT], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.time() + 15
        while run(program, "--status")[0] == 3 and time.time() < deadline:
            time.sleep(0.2)
        # Clock 42 joins in group E with its own text, and group C gives up clock 5.
        code, out, err = run(program, "--import-groups", "-", stdin=b"E=42\t8\t30\tNEW E\t0\nC=\n")
        if code != 0 or out != ("Imported 2 groups from <standard input> into the service for the settings in %s; "
                                "its sender takes them at its next ticks\n" % store_path()):
            faults.append("import to the service: %s %r %r" % (code, out, err))
        # The sender takes the two groups at its next two ticks; what it sends from then on counts.
        time.sleep(1.0)
        texts = rig.clock_texts(receiver, 6)
        if texts.get(42) != b"       NEW E        ":
            faults.append("the service did not send the imported group: %s" % texts)
        if set(texts) != {1, 2, 3, 7, 42}:
            faults.append("clocks sent after the import: %s" % sorted(texts))
        if b"Group-E=42\\t8\\t30\\tNEW E\\t0" not in group_records():
            faults.append("the service did not store the import: %s" % group_records())
        code, out, _ = run(program, "--export-groups", "-")
        if code != 0 or "E=42\t8\t30\tNEW E\t0\n" not in out or "\nC=" in out:
            faults.append("export from the service: %s %r" % (code, out))
        # The service checks against its own groups: clock 42 is taken.
        code, out, err = run(program, "--import-groups", "-", stdin=b"F=42\t0\t0\tF\t0\n")
        if code != 1 or err != ("<standard input>:1: Clock Number 42 is in Group F (line 1) and "
                                "Group E (not in the file)\nvelmkronvex: <standard input>: 1 error; nothing was imported\n"):
            faults.append("a clock the service holds: %s %r" % (code, err))
    finally:
        _, log = rig.stop(service)
        print(log)
        receiver.close()
    if "Imported 2 groups (E, C)" not in log:
        faults.append("the service did not log the import")


def main():
    program = sys.argv[1]
    folder = rig.own_environment("vk-groups-")
    faults = []
    code, _, err = run(program, "--import-groups", write(folder, "first.txt", FIRST))
    if code != 0:
        faults.append("the first import: %s %r" % (code, err))
    round_trip(program, folder, faults)
    bad_files(program, folder, faults)
    with_service(program, folder, faults)
    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
