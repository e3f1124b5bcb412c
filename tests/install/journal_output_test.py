#!/usr/bin/env python3
"""The program's diagnostic lines and systemd's journal, with the Debian
package unpacked into a folder of the test's own (never installed).

Started from the desktop menu, the program's standard output and error are a
socket to the journal and JOURNAL_STREAM names it ("device:inode"); there the
lines must not go. A terminal, a file or a pipe keeps them, also when the
variable was inherited from the session but names some other stream.

    journal_output_test.py DEB
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

TITLE = "沃利克斯数字键练习工具"
FIRST_LINE = b"Url Loction  tools.html"


def stream_id(fd):
    info = os.fstat(fd)
    return f"{info.st_dev}:{info.st_ino}"


def wait_for_window(program, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end and program.poll() is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", TITLE],
                               capture_output=True)
        if found.returncode == 0:
            return True
        time.sleep(0.5)
    return False


def web_process_started(pid):
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    for child in children:
        try:
            with open(f"/proc/{child}/comm") as comm:
                if comm.read().startswith("WebKitWebProces"):
                    return True
        except OSError:
            pass
    return False


def wait_for_group(group, seconds=30):
    """Waits until no process of the group is left, then ends any still there."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            os.killpg(group, 0)
        except ProcessLookupError:
            return
        time.sleep(0.1)
    try:
        os.killpg(group, 9)
    except ProcessLookupError:
        pass


class Output:
    """Where one of the program's streams goes, and what arrived there."""

    def __init__(self, kind, work):
        self.kind = kind
        if kind == "socket":
            self.reader, self.writer = socket.socketpair()
            self.reader.setblocking(False)
            self.fd = self.writer.fileno()
        elif kind == "pipe":
            self.read_fd, self.fd = os.pipe()
            os.set_blocking(self.read_fd, False)
        elif kind == "file":
            self.path = tempfile.mktemp(dir=work)
            self.fd = os.open(self.path, os.O_WRONLY | os.O_CREAT, 0o600)
        self.received = b""

    def collect(self):
        try:
            if self.kind == "socket":
                while True:
                    chunk = self.reader.recv(65536)
                    if not chunk:
                        break
                    self.received += chunk
            elif self.kind == "pipe":
                while True:
                    chunk = os.read(self.read_fd, 65536)
                    if not chunk:
                        break
                    self.received += chunk
        except (BlockingIOError, OSError):
            pass
        if self.kind == "file":
            with open(self.path, "rb") as f:
                self.received = f.read()
        return self.received


# label, standard output, standard error (None: the same as standard output),
# what JOURNAL_STREAM names, whether standard error keeps its lines.
CASES = [
    ("desktop menu: both streams the journal", "socket", None, "stderr", False),
    ("only standard error the journal", "pipe", "socket", "stderr", False),
    ("only standard output the journal", "socket", "pipe", "stdout", True),
    ("a socket that is not the named stream", "socket", None, "other", True),
    ("a pipe, the variable inherited from the session", "pipe", None, "other", True),
    ("a socket and no variable", "socket", None, None, True),
    ("a file, a malformed variable", "file", None, "garbage", True),
]


def run_case(root, work, case):
    # A display under load refuses a connection now and then: a program that
    # ended before showing its window is started again.
    for _ in range(3):
        problems = run_case_once(root, work, case)
        if problems != ["ended before its window"]:
            return problems
    return problems


def run_case_once(root, work, case):
    _, out_kind, err_kind, named, kept = case
    out = Output(out_kind, work)
    err = Output(err_kind, work) if err_kind else out
    other = socket.socketpair()
    env = {
        "PATH": f"{root}/usr/bin:/usr/bin:/bin",
        "DISPLAY": os.environ["DISPLAY"],
        "LANG": "C.UTF-8",
        "HOME": tempfile.mkdtemp(dir=work),
        "XDG_RUNTIME_DIR": tempfile.mkdtemp(dir=work),
    }
    if "XAUTHORITY" in os.environ:
        env["XAUTHORITY"] = os.environ["XAUTHORITY"]
    if named is not None:
        env["JOURNAL_STREAM"] = {
            "stderr": lambda: stream_id(err.fd),
            "stdout": lambda: stream_id(out.fd),
            "other": lambda: stream_id(other[1].fileno()),
            "garbage": lambda: "12",
        }[named]()
    # A process group of its own, so the run ends when WebKit's processes
    # have gone too, and none is still writing in the home when it goes.
    program = subprocess.Popen(["vorlix"], env=env, stdin=subprocess.DEVNULL, stdout=out.fd, stderr=err.fd,
                               pass_fds=(), process_group=0)
    problems = []
    try:
        if not wait_for_window(program):
            return ["ended before its window"] if program.poll() is not None else ["no window"]
        end = time.monotonic() + 60
        while time.monotonic() < end:
            if FIRST_LINE in err.collect():
                break
            if not kept and web_process_started(program.pid):
                time.sleep(4)  # the first page's lines come within a second
                break
            time.sleep(0.5)
        arrived = err.collect()
        if kept and FIRST_LINE not in arrived:
            problems.append("standard error lost its lines")
        if not kept and arrived:
            problems.append(f"lines reached the journal: {arrived[:200]!r}")
    finally:
        program.terminate()
        program.wait()
        wait_for_group(program.pid)
    return problems


def main():
    deb = os.path.realpath(sys.argv[1])
    failed = False
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        for case in CASES:
            problems = run_case(root, work, case)
            print(("FAIL" if problems else "ok") + f": {case[0]}" + (f": {'; '.join(problems)}" if problems else ""))
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
