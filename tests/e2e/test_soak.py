"""A long run: thousands of adds and deletes in a row in one program, driven through a
pseudo-terminal (the keys) with the fields from redirected standard input. Afterwards every
entry that should be there is there, in order, and neither the program's memory nor its open
files grew."""

import os
import random
import select
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import RECORD, SAVE_QUESTION, entry, files, read, slots, texts  # noqa: E402
from ptyrun import ADRESAR, DOWN, ENTER, MENU, Session  # noqa: E402

OPERATIONS = int(os.environ.get("SOAK_OPERATIONS", "10000"))
MENU_END = MENU.splitlines()[-1]
# What the program may grow by, in all: its heap settles within the first operations.
RSS_SLACK_KB = 16


def words(n):
    return [w.encode() for w in entry(n)]


def vm_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


def open_files(pid):
    return sorted(os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd"))


class Soak(unittest.TestCase):
    def setUp(self):
        # In memory where there is a file system there: a sync then costs nothing, and the run
        # measures the program rather than the disk.
        base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
        self.tmp = tempfile.TemporaryDirectory(dir=base)
        self.addCleanup(self.tmp.cleanup)
        self.dir = self.tmp.name
        self.dat, self.bak = files(self.dir)

    def until(self, s, token, count, timeout=10.0):
        """Reads the screen until token has come count times since it was last cleared."""
        deadline = time.monotonic() + timeout
        while s.raw.count(token) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"waited for {count} x {token!r}; screen: {s.raw[-500:]!r}")
            ready, _, _ = select.select([s.master], [], [], left)
            if ready:
                s.raw += os.read(s.master, 65536)

    def test_thousands_of_adds_and_deletes(self):
        rng = random.Random(7)
        plan = []  # (kind, argument): ("add", n) or ("delete", position)
        model = []  # the numbers of the entries in the file, in slot order
        for n in range(OPERATIONS):
            if not model or (len(model) < 40 and rng.random() < 0.55) or rng.random() < 0.45:
                plan.append(("add", n))
                model.append(n)
            else:
                position = rng.randrange(min(len(model), 4))  # Down presses from the first
                plan.append(("delete", position))
                del model[position]
        added = [n for kind, n in plan if kind == "add"]
        stdin_path = os.path.join(self.dir, "words")
        with open(stdin_path, "wb") as f:
            for n in added:
                f.write(b" ".join(words(n)) + b"\n")

        # Under AddressSanitizer freed memory is held back to catch late uses; here it is not,
        # so that the sanitizer build is measured too.
        env = {"ASAN_OPTIONS": "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}
        with open(stdin_path, "rb") as stdin, Session([ADRESAR], cwd=self.dir, stdin=stdin,
                                                      env=env) as s:
            pid = s.proc.pid
            self.until(s, MENU_END, 1)
            warm_up = min(200, OPERATIONS // 10)
            for i, (kind, argument) in enumerate(plan):
                if i == warm_up:
                    rss_start, files_start = vm_rss_kb(pid), open_files(pid)
                s.raw = b""
                if kind == "add":
                    s.send(b"1")
                    self.until(s, SAVE_QUESTION, 1)
                    s.send(b"a")
                else:
                    s.send(b"3")
                    self.until(s, b"Mobil:", 1)
                    for k in range(argument):
                        s.send(DOWN)
                        self.until(s, b"Mobil:", 3 + 2 * k)  # the prefix shows it again
                    s.send(ENTER)
                self.until(s, MENU_END, 1, timeout=30)
                self.assertNotIn(b"Chyba", s.raw)
            rss_end, files_end = vm_rss_kb(pid), open_files(pid)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)

        print(f"\n{len(added)} adds and {len(plan) - len(added)} deletes; VmRSS {rss_start} KB "
              f"after {warm_up}, {rss_end} KB at the end; {len(files_end)} open files",
              file=sys.stderr)
        book = slots(read(self.dat))
        self.assertEqual(len(read(self.dat)) % RECORD, 0)
        self.assertEqual([texts(r) for r in book[1:]], [words(n) for n in model])
        self.assertEqual(read(self.bak), read(self.dat))
        self.assertEqual(files_end, files_start)
        self.assertLessEqual(rss_end - rss_start, RSS_SLACK_KB)


if __name__ == "__main__":
    unittest.main()
