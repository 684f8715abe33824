"""A CardDAV server and a sync program for the sync tests, as a user runs them: Radicale on a free
port of 127.0.0.1 with its storage in a temporary folder and no authentication, and vdirsyncer
keeping two local folders in step with it: one the book is synced with, one standing for a
phone. Both are Debian's (tools/install-deps installs them); when either cannot start, the test
fails."""

import os
import shutil
import socket
import subprocess
import time
import urllib.request

RADICALE = shutil.which("radicale") or "radicale"
VDIRSYNCER = shutil.which("vdirsyncer") or "vdirsyncer"
DEBIAN_PYTHON = "/usr/bin/python3"  # the one Debian's python3-vobject belongs to
PHONE = os.path.join(os.path.dirname(__file__), "..", "tools", "phone.py")
# The programs' own environment: their Python is Debian's, whatever runs the tests.
PEER_ENV = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON")}
PEER_ENV["LANG"] = "C.UTF-8"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """Radicale with one address book, /test/adresar/, made in its storage beforehand."""

    def __init__(self, folder):
        self.storage = os.path.join(folder, "radicale")
        book = os.path.join(self.storage, "collection-root", "test", "adresar")
        os.makedirs(book)
        with open(os.path.join(book, ".Radicale.props"), "w") as f:
            f.write('{"tag": "VADDRESSBOOK"}')
        self.port = free_port()
        self.log = open(os.path.join(folder, "radicale.log"), "wb")
        self.proc = subprocess.Popen(
            [RADICALE, "--server-hosts", f"127.0.0.1:{self.port}",
             "--storage-filesystem-folder", self.storage, "--auth-type", "none",
             "--logging-level", "warning"],
            stdout=self.log, stderr=subprocess.STDOUT, env=PEER_ENV)
        self.url = f"http://127.0.0.1:{self.port}/test/adresar/"
        deadline = time.monotonic() + 30
        while True:
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{self.port}/", timeout=2)
                return
            except OSError:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    self.stop()
                    with open(self.log.name, "rb") as f:
                        raise AssertionError("Radicale did not start: " + f.read().decode())
                time.sleep(0.1)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=30)
        self.log.close()


class SyncProgram:
    """vdirsyncer with two pairs: the book's folder and the server, the phone's folder and the
    server."""

    def __init__(self, folder, server):
        self.book = os.path.join(folder, "contacts", "adresar")
        self.phone = os.path.join(folder, "phone")
        os.makedirs(self.phone)
        os.makedirs(os.path.dirname(self.book))
        status = os.path.join(folder, "vdirsyncer-status")
        self.config = os.path.join(folder, "vdirsyncer.conf")
        with open(self.config, "w") as f:
            f.write(f"""[general]
status_path = "{status}/"

[pair book_server]
a = "book"
b = "server"
collections = null

[pair phone_server]
a = "phone"
b = "server"
collections = null

[storage book]
type = "filesystem"
path = "{self.book}/"
fileext = ".vcf"

[storage phone]
type = "filesystem"
path = "{self.phone}/"
fileext = ".vcf"

[storage server]
type = "carddav"
url = "{server.url}"
username = "test"
password = "test"
""")

    def run(self, *args):
        proc = subprocess.run([VDIRSYNCER, "-c", self.config, *args], env=PEER_ENV,
                              capture_output=True, timeout=120, input=b"y\n" * 4)
        if proc.returncode != 0:
            raise AssertionError(f"vdirsyncer {' '.join(args)}: {proc.stdout!r} {proc.stderr!r}")
        return proc.stdout + proc.stderr

    def discover(self):
        os.makedirs(self.book, exist_ok=True)
        return self.run("discover")

    def sync(self):
        """Both pairs, twice: a change on one side reaches the other through the server."""
        return self.run("sync") + self.run("sync")


def phone(folder, *args):
    """Runs the phone's vCard library on its folder; its standard output."""
    proc = subprocess.run([DEBIAN_PYTHON, PHONE, folder, *args], env=PEER_ENV,
                          capture_output=True, timeout=60)
    if proc.returncode != 0:
        raise AssertionError(f"phone {' '.join(args)}: {proc.stderr.decode()}")
    return proc.stdout.decode()
