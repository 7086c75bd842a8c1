#!/usr/bin/env python3
"""The real password tool: from a pipe it changes nothing unless told to read
the password from standard input; at a terminal it asks twice without echo;
every failure is a message and a non-zero exit; only a hash that derives from
the password is stored.
    usage: password_tool_e2e.py TOOL"""
import base64
import configparser
import hashlib
import os
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

TOOL = sys.argv[1]
UNCHANGED = "; nothing was changed.\n"
check = rig.Checks()


def environment(config):
    return dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="offscreen")


def stored_hash(config):
    path = os.path.join(config, "VelmKronvex-M.conf")
    if not os.path.exists(path):
        return None
    parser = configparser.RawConfigParser()
    parser.optionxform = str
    parser.read(path)
    value = parser.get("Settings", "MfgPasswordHash", fallback=None)
    return value.strip('"') if value else value


def derives_from(stored, password):
    scheme, iterations, salt, key = stored.split("$")
    derived = hashlib.pbkdf2_hmac("sha256", password.encode(), base64.b64decode(salt), int(iterations), 32)
    return scheme == "pbkdf2-sha256" and derived == base64.b64decode(key)


def from_pipe(words, text, config):
    return subprocess.run([TOOL] + words, input=text, capture_output=True, text=True, env=environment(config),
                          timeout=60)


def at_terminal(entries, config):
    """Types each entry after its prompt, once the tool has turned the echo off;
    returns (exit code, stderr, what the terminal echoed)."""
    prompts = ["New manufacturing-mode password: ", "Repeat it: "]
    master, slave = os.openpty()
    proc = subprocess.Popen([TOOL], stdin=slave, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            env=environment(config))
    os.set_blocking(proc.stderr.fileno(), False)
    err = b""
    for prompt, entry in zip(prompts, entries):
        deadline = time.time() + 20
        while time.time() < deadline and proc.poll() is None:
            err += proc.stderr.read() or b""
            if prompt.encode() in err and not termios.tcgetattr(slave)[3] & termios.ECHO:
                break
            time.sleep(0.01)
        os.write(master, (entry + "\n").encode())
    proc.wait(timeout=60)
    os.set_blocking(proc.stderr.fileno(), True)
    err += proc.stderr.read()
    os.set_blocking(master, False)
    try:
        echoed = os.read(master, 65536).decode(errors="replace")
    except (BlockingIOError, OSError):
        echoed = ""
    os.close(master)
    os.close(slave)
    return proc.returncode, err.decode(), echoed


def main():
    with tempfile.TemporaryDirectory(prefix="vk-pw-") as root:
        def fresh(name):
            path = os.path.join(root, name)
            os.mkdir(path)
            return path

        config = fresh("help")
        r = from_pipe(["--help"], "s3cret\n", config)
        check("--help", r.returncode == 0 and r.stdout.startswith("Usage: velmkronvex-mfg-password "),
              repr((r.returncode, r.stdout)))
        check("--help stores nothing", stored_hash(config) is None)

        config = fresh("version")
        r = from_pipe(["--version"], "s3cret\n", config)
        check("--version", r.returncode == 0 and r.stdout.startswith("VelmKronvex-M "), repr(r.stdout))
        check("--version stores nothing", stored_hash(config) is None)

        config = fresh("pipe")
        r = from_pipe([], "s3cret\n", config)
        check("pipe without the option", r.returncode == 1 and r.stderr.endswith(UNCHANGED), repr((r.returncode, r.stderr)))
        check("pipe without the option stores nothing", stored_hash(config) is None)

        config = fresh("unknown")
        r = from_pipe(["--pasword-from-stdin"], "s3cret\n", config)
        check("unknown option", r.returncode == 2 and "'--pasword-from-stdin' is not an option" in r.stderr,
              repr((r.returncode, r.stderr)))
        check("unknown option stores nothing", stored_hash(config) is None)

        config = fresh("scripted")
        r = from_pipe(["--password-from-stdin"], "s3cr\u00e9t\n", config)
        check("scripted", r.returncode == 0 and r.stderr == "The manufacturing-mode password was changed.\n",
              repr((r.returncode, r.stderr)))
        stored = stored_hash(config)
        check("scripted stores the hash", stored is not None and derives_from(stored, "s3cr\u00e9t"), repr(stored))
        check("scripted never stores the clear text", stored is not None and "s3cr" not in stored)

        config = fresh("empty")
        r = from_pipe(["--password-from-stdin"], "", config)
        check("empty input", r.returncode == 1 and r.stderr.endswith("no password was read" + UNCHANGED),
              repr((r.returncode, r.stderr)))

        # A settings folder that cannot be made (beneath a plain file), as root too.
        blocker = os.path.join(root, "blocker")
        open(blocker, "w").close()
        r = from_pipe(["--password-from-stdin"], "s3cret\n", os.path.join(blocker, "config"))
        check("unwritable settings", r.returncode == 1 and "the settings could not be written to " in r.stderr
              and r.stderr.endswith(UNCHANGED), repr((r.returncode, r.stderr)))

        config = fresh("terminal")
        code, err, echoed = at_terminal(["typed-Pw1", "typed-Pw1"], config)
        check("terminal", code == 0 and err.endswith("The manufacturing-mode password was changed.\n"),
              repr((code, err)))
        check("terminal asks twice", "New manufacturing-mode password: " in err and "Repeat it: " in err, repr(err))
        check("terminal hides the typing", "typed-Pw1" not in echoed, repr(echoed))
        stored = stored_hash(config)
        check("terminal stores the hash", stored is not None and derives_from(stored, "typed-Pw1"), repr(stored))

        config = fresh("differ")
        code, err, _ = at_terminal(["typed-Pw1", "typed-Pw2"], config)
        check("entries differ", code == 1 and err.endswith("the two entries differ" + UNCHANGED), repr((code, err)))
        check("entries differ stores nothing", stored_hash(config) is None)

    return check.summary("password tool")


if __name__ == "__main__":
    sys.exit(main())
