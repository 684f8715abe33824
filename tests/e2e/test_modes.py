"""The permission bits of the data files. A new book is readable and writable by its owner alone,
whatever the umask; an existing data file keeps its bits through every change; the backup takes
the data file's bits each time it is written, before any entry goes into it; and the temporary
file that replaces the data file has its final bits from its creation on."""

import os
import re
import shutil
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import SAVE_QUESTION, FolderTest, entry, record, write_book  # noqa: E402
from ptyrun import ADRESAR, ENTER, MENU, Session  # noqa: E402

STRACE = shutil.which("strace") or "strace"
E = [record(*entry(n)) for n in range(1, 4)]
# LeakSanitizer cannot work in a traced process; the sanitizer build runs here without it.
TRACED_ENV = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
OPEN_RE = re.compile(r'openat\([^,]+, "([^"]+)", ([^,)]+)(?:, (0\d+))?\)')


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


class Modes(FolderTest):
    def run_change(self, op, argv=None):
        """An add of one entry, or the delete of the first entry, through the menu."""
        with Session(argv or [ADRESAR], cwd=self.dir, env=TRACED_ENV if argv else None) as s:
            s.expect(MENU)
            if op == "add":
                s.send(b"1")
                s.expect(b"Titul:")
                s.send(b"1 2 3 4 5 6 7 8 9 10\r")
                s.expect(SAVE_QUESTION)
                s.send(b"a")
            else:
                s.send(b"3")
                s.expect(b"Mobil:")
                s.send(ENTER)
            s.expect_count(MENU, 2)
            self.assertNotIn(b"Chyba:", s.output)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)

    def with_umask(self, umask, fn, *args):
        old = os.umask(umask)
        try:
            return fn(*args)
        finally:
            os.umask(old)

    def test_modes_after_an_add_and_a_delete(self):
        cases = [
            # (book, data file's bits, backup's bits before, umask, bits of both afterwards)
            ("a new book", None, None, 0o022, 0o600),
            ("a new book, no umask", None, None, 0o000, 0o600),
            ("a new book, a strict umask", None, None, 0o077, 0o600),
            ("a closed book with an open backup", 0o600, 0o644, 0o022, 0o600),
            ("a book shared with a group", 0o640, 0o644, 0o022, 0o640),
            ("a group book with a narrower backup", 0o640, 0o600, 0o022, 0o640),
            ("a book open to all, as before", 0o644, 0o644, 0o022, 0o644),
            ("a book without a backup", 0o600, None, 0o000, 0o600),
        ]
        for name, dat_mode, bak_mode, umask, expected in cases:
            with self.subTest(name):
                for path in (self.dat, self.bak):
                    if os.path.exists(path):
                        os.remove(path)
                if dat_mode is not None:
                    write_book(self.dat, E)
                    os.chmod(self.dat, dat_mode)
                if bak_mode is not None:
                    write_book(self.bak, E)
                    os.chmod(self.bak, bak_mode)
                for op in ("add", "delete"):
                    self.with_umask(umask, self.run_change, op)
                    self.assertEqual((oct(mode(self.dat)), oct(mode(self.bak))),
                                     (oct(expected), oct(expected)), op)

    def test_no_file_is_ever_more_open_than_its_final_bits(self):
        """From a trace: the temporary file is created with the final bits; the backup, created
        owner-only, is given the data file's bits before it is emptied or written."""
        log = os.path.join(self.dir, "..", os.path.basename(self.dir) + ".log")
        self.addCleanup(lambda: os.path.exists(log) and os.remove(log))
        for dat_mode, bak_mode in ((0o600, 0o644), (0o640, None), (None, None)):
            with self.subTest(data=dat_mode, backup=bak_mode):
                for path in (self.dat, self.bak):
                    if os.path.exists(path):
                        os.remove(path)
                if dat_mode is not None:
                    write_book(self.dat, E)
                    os.chmod(self.dat, dat_mode)
                if bak_mode is not None:
                    write_book(self.bak, E)
                    os.chmod(self.bak, bak_mode)
                final = dat_mode if dat_mode is not None else 0o600
                argv = [STRACE, "-f", "-o", log, "-e", "trace=openat,fchmod,ftruncate,write",
                        "--", ADRESAR]
                self.with_umask(0o022, self.run_change, "add", argv)
                with open(log) as f:
                    lines = f.read().splitlines()
                fds = {}
                events = []
                for line in lines:
                    m = OPEN_RE.search(line)
                    if m and m.group(1) in ("adresar.bak", "adresar.dat.tmp"):
                        fd = line.rsplit("= ", 1)[1].split()[0]
                        fds[fd] = m.group(1)
                        events.append((m.group(1), "open", int(m.group(3), 8)))
                        continue
                    m = re.search(r"(fchmod|ftruncate|write)\((\d+), ([^,)]+)", line)
                    if m and m.group(2) in fds:
                        events.append((fds[m.group(2)], m.group(1),
                                       int(m.group(3), 8) if m.group(1) == "fchmod" else None))
                tmp = [e for e in events if e[0] == "adresar.dat.tmp"]
                self.assertEqual(tmp[0], ("adresar.dat.tmp", "open", final))
                self.assertIn(("adresar.dat.tmp", "fchmod", final), tmp)
                bak = [e for e in events if e[0] == "adresar.bak"]
                self.assertEqual(bak[0], ("adresar.bak", "open", 0o600))
                first_change = next(i for i, e in enumerate(bak) if e[1] in ("ftruncate", "write"))
                modes_before = [e[2] for e in bak[:first_change] if e[1] == "fchmod"]
                if (bak_mode if bak_mode is not None else 0o600) != final:
                    self.assertEqual(modes_before, [final])
                else:
                    self.assertEqual(modes_before, [])
                self.assertEqual(mode(self.bak), final)


if __name__ == "__main__":
    unittest.main()
