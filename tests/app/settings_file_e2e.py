#!/usr/bin/env python3
"""The port command and the password tool write the settings file. On a nearly
full disk, and where the file is read-only (for root as for an ordinary user),
they store nothing, say so and end with code 1, and the file stays whole; with
room and rights they store. The disk is a small tmpfs in a mount namespace of
this test's own, so nothing of it is seen outside; without the right to mount
the test is skipped (77).
    usage: settings_file_e2e.py PROGRAM PASSWORD_TOOL"""
import ctypes
import os
import pwd
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import rig  # noqa: E402

CLONE_NEWNS = 0x00020000
MS_REC = 0x4000
MS_PRIVATE = 1 << 18
MNT_DETACH = 2
STORE = "VelmKronvex-M.conf"
BLOCK = 4096

check = rig.Checks()


def private_tmpfs(size):
    """A tmpfs of `size` bytes on a new folder, seen by this process alone;
    (folder, None) or (None, why not)."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0:
        return None, "no mount namespace: " + os.strerror(ctypes.get_errno())
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        return None, "mounts cannot be made private: " + os.strerror(ctypes.get_errno())
    folder = rig.folder("vk-settings-disk-")
    options = f"size={size},mode=0777".encode()
    if libc.mount(b"tmpfs", folder.encode(), b"tmpfs", 0, options) != 0:
        return None, "no tmpfs: " + os.strerror(ctypes.get_errno())
    return folder, None


def unmount(folder):
    """Before the rig removes the folder."""
    ctypes.CDLL(None, use_errno=True).umount2(folder.encode(), MNT_DETACH)


def free_bytes(folder):
    info = os.statvfs(folder)
    return info.f_bavail * info.f_frsize


def leave_free(folder, blocks):
    with open(os.path.join(folder, "filler"), "wb") as filler:
        filler.write(b"\0" * (free_bytes(folder) - blocks * BLOCK))


def store_text():
    """An operator's settings: 26 groups and a password hash, three blocks."""
    lines = ["[Settings]"]
    for index in range(26):
        letter = chr(ord("A") + index)
        lines.append(f"Group-{letter}={index * 3}-{index * 3 + 2}\\t8\\t30\\tGROUP {letter} {letter * 300}\\t01:30:00")
    lines.append("MfgPasswordHash=pbkdf2-sha256$1000$c2FsdA==$a2V5")
    return ("\n".join(lines) + "\n").encode()


def run(command, config, stdin=b"", user=None):
    env = rig.offscreen(config)
    if user:
        command = ["runuser", "-u", user, "--"] + command
    result = subprocess.run(command, input=stdin, capture_output=True, env=env, timeout=60)
    return result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")


def commands(program, tool, device):
    return {
        "--map-port": ([program, "--map-port", "COM7", device], b"",
                       "velmkronvex: --map-port: the settings cannot be written: %s\n"),
        "password tool": ([tool, "--password-from-stdin"], b"s3cret\n",
                          "velmkronvex-mfg-password: the settings could not be written to %s; nothing was changed.\n"),
    }


def main():
    program, tool = sys.argv[1], sys.argv[2]
    disk, why = private_tmpfs(64 * 1024)
    if disk is None:
        print("skipped:", why)
        return 77
    master, slave = os.openpty()
    device = os.ttyname(slave)
    try:
        path = os.path.join(disk, STORE)
        for name, (command, stdin, refusal) in commands(program, tool, device).items():
            # Less room than the new file needs: nothing stored, the old file whole.
            for blocks in (0, 1, 2):
                with open(path, "wb") as store:
                    store.write(store_text())
                os.chmod(path, 0o600)
                leave_free(disk, blocks)
                code, out, err = run(command, disk, stdin)
                case = f"{name}, {blocks} blocks free"
                check(case + ": code 1", code == 1, repr((code, out, err)))
                check(case + ": told", (refusal % path) in err, repr(err))
                with open(path, "rb") as store:
                    check(case + ": file whole", store.read() == store_text())
                check(case + ": nothing left beside it", sorted(os.listdir(disk)) == [STORE, "filler"],
                      repr(os.listdir(disk)))
                os.remove(os.path.join(disk, "filler"))
            # With room, the same command stores.
            code, out, err = run(command, disk, stdin)
            with open(path, "rb") as store:
                changed = store.read() != store_text()
            check(f"{name}, room enough", code == 0 and changed, repr((code, out, err)))

        # A read-only file, for root and for an ordinary user in a folder of their own.
        nobody = pwd.getpwnam("nobody")
        for user in (None, "nobody"):
            folder = os.path.join(disk, user or "root")
            os.mkdir(folder, 0o700)
            path = os.path.join(folder, STORE)
            if user:
                os.chown(folder, nobody.pw_uid, nobody.pw_gid)
            for name, (command, stdin, refusal) in commands(program, tool, device).items():
                with open(path, "wb") as store:
                    store.write(store_text())
                if user:
                    os.chown(path, nobody.pw_uid, nobody.pw_gid)
                os.chmod(path, 0o444)
                inode = os.stat(path).st_ino
                code, out, err = run(command, folder, stdin, user)
                case = f"{name}, read-only file, {user or 'root'}"
                check(case + ": code 1", code == 1, repr((code, out, err)))
                check(case + ": told", (refusal % path) in err, repr(err))
                check(case + ": logged", f"The settings file {path} is read-only: changes will not be stored." in err,
                      repr(err))
                with open(path, "rb") as store:
                    check(case + ": file whole", store.read() == store_text())
                check(case + ": never replaced", os.stat(path).st_ino == inode)
                check(case + ": closed to others, still read-only", os.stat(path).st_mode & 0o777 == 0o400,
                      oct(os.stat(path).st_mode))
            shutil.rmtree(folder)
    finally:
        os.close(master)
        os.close(slave)
        unmount(disk)

    return check.summary("settings file")


if __name__ == "__main__":
    sys.exit(main())
