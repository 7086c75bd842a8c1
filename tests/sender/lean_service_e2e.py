#!/usr/bin/env python3
"""`velmkronvex --service` hands its process over to the widget-free program:
the same PID goes on as velmkronvex-service, sends, and has neither Qt Widgets
nor Qt Gui mapped. A window program without the widget-free one beside it
runs the service itself, as before.
    usage: lean_service_e2e.py PROGRAM"""

import contextlib
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

PORT = 47070


def run_service(program, receiver):
    """Starts the service, waits for its first packet; its executable and Qt libraries."""
    proc = subprocess.Popen([program, "--service", "UDP%d" % PORT], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        got = [len(data) for _, data in rig.receive(receiver, 20, count=1)] == [50]
        executable = os.readlink("/proc/%d/exe" % proc.pid)
        with open("/proc/%d/maps" % proc.pid) as f:
            libraries = sorted({line.split("/")[-1].split(".so")[0] for line in f if "libQt6" in line})
    finally:
        proc.terminate()
        code = proc.wait(10)
    return got, executable, libraries, code


def main():
    program = os.path.realpath(sys.argv[1])
    folder = rig.own_environment("vk-lean-")
    faults = []
    with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "VelmKronvex-M.conf"), "w") as f:
        f.write("[Settings]\nGroup-A=1-2\\t8\\t30\\tLOBBY\\t0\n")
    with contextlib.closing(rig.udp_receiver(PORT)) as receiver:
        got, executable, libraries, code = run_service(program, receiver)
        lean = os.path.join(os.path.dirname(program), "velmkronvex-service")
        if not got:
            faults.append("the service did not send")
        if executable != lean:
            faults.append("the service's process runs %s, not %s" % (executable, lean))
        if "libQt6Widgets" in libraries or "libQt6Gui" in libraries:
            faults.append("the service has mapped %s" % libraries)
        if code != 0:
            faults.append("the service ended with %s" % code)

        # Alone in a folder, the window program runs the service itself.
        alone = os.path.join(folder, "alone")
        os.makedirs(alone)
        shutil.copy2(program, alone)
        got, executable, libraries, code = run_service(os.path.join(alone, "velmkronvex"), receiver)
        if not got or executable != os.path.join(alone, "velmkronvex") or code != 0:
            faults.append("without the widget-free program: sent %s, ran %s, ended %s" % (got, executable, code))
    return rig.report(faults)


if __name__ == "__main__":
    sys.exit(main())
