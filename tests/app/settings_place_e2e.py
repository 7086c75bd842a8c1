#!/usr/bin/env python3
"""A named pipe or a folder in the settings file's place: the program and
the password tool say so at once and never block opening it; the program
shows its message and ends, the tool ends with code 1. Nothing is written.
    usage: settings_place_e2e.py PROGRAM PASSWORD_TOOL"""
import os
import selectors
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

WAIT_SECONDS = 20


def stderr_within(proc, text, seconds):
    """Standard error read until it holds the text or the time is up."""
    seen = b""
    selector = selectors.DefaultSelector()
    selector.register(proc.stderr, selectors.EVENT_READ)
    deadline = time.monotonic() + seconds
    while text.encode() not in seen and time.monotonic() < deadline:
        if selector.select(timeout=0.2):
            chunk = os.read(proc.stderr.fileno(), 4096)
            if not chunk:
                break
            seen += chunk
    return seen.decode("utf-8", "replace")


def main():
    program, tool = sys.argv[1], sys.argv[2]
    failures = []
    for kind in ("named pipe", "folder"):
        config = rig.folder("vk-place-")
        path = os.path.join(config, "VelmKronvex-M.conf")
        if kind == "named pipe":
            os.mkfifo(path, 0o600)
        else:
            os.mkdir(path)
        env = rig.offscreen(config)
        expected = "The settings file %s is not a regular file." % path

        proc = subprocess.Popen([program, "UDP5000"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            seen = stderr_within(proc, expected + " The program ends.", WAIT_SECONDS)
            if expected + " The program ends." not in seen:
                failures.append("%s: program said %r" % (kind, seen))
        finally:
            # The message box waits for the operator; nobody answers offscreen.
            proc.kill()
            proc.wait()

        tool_run = subprocess.run([tool, "--password-from-stdin"], env=env, input=b"secret\n",
                                  capture_output=True, timeout=WAIT_SECONDS)
        message = tool_run.stderr.decode("utf-8", "replace")
        tool_expected = "velmkronvex-mfg-password: the settings file %s is not a regular file; nothing was changed." % path
        if tool_run.returncode != 1 or tool_expected not in message:
            failures.append("%s: tool ended %d saying %r" % (kind, tool_run.returncode, message))

        mode = os.lstat(path).st_mode
        if not (stat.S_ISFIFO(mode) if kind == "named pipe" else stat.S_ISDIR(mode)):
            failures.append("%s: replaced" % kind)
        if sorted(os.listdir(config)) != ["VelmKronvex-M.conf"]:
            failures.append("%s: files written beside it: %r" % (kind, os.listdir(config)))

    return rig.report(failures)


if __name__ == "__main__":
    sys.exit(main())
