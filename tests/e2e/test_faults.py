"""Faults inside a rewrite of the data file, made by system-call fault injection (strace): each
call of an add and of a delete fails in turn, and the program is killed at points inside the
rewrite. The data file is then its old or its new content in full, byte for byte, and a failure is
reported on a line of its own with the system's reason."""

import errno
import os
import re
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import PLACEHOLDER, SAVE_QUESTION, display, entry, files, read, record  # noqa: E402
from ptyrun import ADRESAR, DOWN, ENTER, MENU, Session  # noqa: E402

STRACE = shutil.which("strace") or "strace"  # tools/install-deps installs it
ENTRIES = [record(*entry(n)) for n in range(1, 701)]  # 226 KB: several calls per file
TYPED = [str(i) for i in range(1, 11)]
NAMES = {"bak": "adresar.bak", "dat": "adresar.dat", "tmp": "adresar.dat.tmp", "dir": "."}
RENAMES = ("rename", "renameat", "renameat2")
# LeakSanitizer cannot work in a traced process; the sanitizer build runs here without it.
ENV = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
TIMEOUT = 30

# What fails, the system call, the file it acts on, which of its calls inside the rewrite, the
# error, and the start of the message. Whatever fails, the data file keeps its old content, except
# when the folder's sync fails: that comes after the rename, when the new content is in place
# (complete, only perhaps not yet durable), so that is what the data file holds; it is reported
# all the same.
FAILURES = [
    ("open of the backup", "openat", "bak", "first", errno.EACCES, "nelze otevrit adresar.bak"),
    ("lock", "flock", "bak", "first", errno.ENOLCK, "nelze zamknout adresar.bak"),
    ("emptying of the backup", "ftruncate", "bak", "first", errno.EIO, "nelze zapsat adresar.bak"),
    ("a write to the backup", "write", "bak", "middle", errno.ENOSPC, "nelze zapsat adresar.bak"),
    ("the last write to the backup", "write", "bak", "last", errno.EDQUOT,
     "nelze zapsat adresar.bak"),
    ("sync of the backup", "fsync", "bak", "first", errno.EIO, "nelze ulozit na disk adresar.bak"),
    ("a read of the backup", "read", "bak", "middle", errno.EIO, "nelze cist adresar.bak"),
    # A failed read is never the end of the file, not even where the end would have come.
    ("the read that would find the end of the backup", "read", "bak", "last", errno.EIO,
     "nelze cist adresar.bak"),
    ("open of the data file", "openat", "dat", "first", errno.EACCES, "nelze otevrit adresar.dat"),
    # For a delete, the first read of records is of the slot that must still hold the shown entry.
    ("the first read of records from the data file", "read", "dat", "first", errno.EIO,
     "nelze cist adresar.dat"),
    ("a read of the data file", "read", "dat", "middle", errno.EIO, "nelze cist adresar.dat"),
    ("the read that would find the end of the data file", "read", "dat", "last", errno.EIO,
     "nelze cist adresar.dat"),
    ("open of the temporary file", "openat", "tmp", "first", errno.ENOSPC,
     "nelze otevrit adresar.dat.tmp"),
    ("permission bits of the temporary file", "fchmod", "tmp", "first", errno.EPERM,
     "nelze nastavit prava adresar.dat.tmp"),
    ("a write to the temporary file", "write", "tmp", "middle", errno.ENOSPC,
     "nelze zapsat adresar.dat.tmp"),
    ("sync of the temporary file", "fsync", "tmp", "first", errno.EIO,
     "nelze ulozit na disk adresar.dat.tmp"),
    ("close of the temporary file", "close", "tmp", "first", errno.EIO,
     "nelze zavrit adresar.dat.tmp"),
    ("rename over the data file", RENAMES, "tmp", "first", errno.EACCES,
     "nelze nahradit adresar.dat"),
    ("sync of the folder", "fsync", "dir", "first", errno.EIO,
     "nelze ulozit na disk adresar.dat"),
]

# Where the program is killed (at the entry of the call, which then never runs), and what the data
# file holds afterwards.
KILLS = [
    ("waiting for the lock", "flock", "bak", "first", "old"),
    ("writing the backup", "write", "bak", "middle", "old"),
    ("syncing the backup", "fsync", "bak", "first", "old"),
    ("writing the temporary file", "write", "tmp", "middle", "old"),
    ("syncing the temporary file", "fsync", "tmp", "first", "old"),
    ("renaming", RENAMES, "tmp", "first", "old or new"),
    ("syncing the folder", "fsync", "dir", "first", "new"),
]

CALL_RE = re.compile(r"^\d+\s+(\w+)\((.*)$")
FD_RE = re.compile(r"^-?\d+<([^>]*)>(\(deleted\))?")
STRING_RE = re.compile(r'"((?:[^"\\]|\\.)*)"')
READ_SIZE_RE = re.compile(r", (\d+)\) += ")


class Rewrite:
    """One change through the menu, in folder: an add of one entry, or the delete of entry 2."""

    def __init__(self, op, folder):
        self.op = op
        self.folder = folder
        self.dat, self.bak = files(folder)
        self.tmp = self.dat + ".tmp"
        self.old = PLACEHOLDER + b"".join(ENTRIES)
        if op == "add":
            self.new = self.old + record(*TYPED)
            # The answer key is not echoed: a message starts a line of its own after the question.
            self.before_message = SAVE_QUESTION + b"\n"
        else:
            self.new = PLACEHOLDER + ENTRIES[0] + b"".join(ENTRIES[2:])
            self.before_message = display(ENTRIES[1])

    def prepare(self):
        """The data file and its backup as after an earlier change; no temporary file."""
        for path, data in ((self.dat, self.old), (self.bak, self.old)):
            with open(path, "wb") as f:
                f.write(data)
        if os.path.exists(self.tmp):
            os.remove(self.tmp)

    def start(self, s):
        """Takes the session from its first menu up to the key that starts the rewrite."""
        s.expect(MENU, timeout=TIMEOUT)
        if self.op == "add":
            s.send(b"1")
            s.expect(b"Titul:", timeout=TIMEOUT)
            s.send(" ".join(TYPED).encode() + b"\r")
            s.expect(SAVE_QUESTION, timeout=TIMEOUT)
            s.send(b"a")
        else:
            s.send(b"3")
            s.expect(b"Mobil:", timeout=TIMEOUT)
            s.send(DOWN)
            s.expect(display(ENTRIES[1]), timeout=TIMEOUT)
            s.send(ENTER)

    def paths(self, key):
        """The names by which strace may see the file: as the program names it, and in full."""
        name = NAMES[key]
        return name, os.path.normpath(os.path.join(self.folder, name))

    def strace(self, *options):
        return [STRACE, "-f", "--quiet=path-resolution", *options, "--", ADRESAR]


class Faults(unittest.TestCase):
    def setUp(self):
        self.tmpdir = tempfile.TemporaryDirectory()
        self.dir = os.path.join(self.tmpdir.name, "book")
        os.mkdir(self.dir)
        self.log = os.path.join(self.tmpdir.name, "calls.log")
        self.calls = {}

    def tearDown(self):
        self.tmpdir.cleanup()

    # ---- Finding the call to hit ---------------------------------------------------------
    def trace(self, rw):
        """The system calls of one successful run of rw, as (name, args) in order."""
        if rw.op not in self.calls:
            rw.prepare()
            argv = rw.strace("-y", "-o", self.log, "-e", "trace=%file,%desc")
            with Session(argv, cwd=self.dir, env=ENV) as s:
                rw.start(s)
                s.expect_count(MENU, 2, timeout=TIMEOUT)
                s.send(b"0")
                self.assertEqual(s.wait(timeout=TIMEOUT), 0)
            self.assertEqual(read(rw.dat), rw.new)
            calls = []
            with open(self.log, errors="replace") as f:
                for line in f:
                    m = CALL_RE.match(line)
                    if m:
                        calls.append((m.group(1), m.group(2)))
            self.calls[rw.op] = calls
        return self.calls[rw.op]

    @staticmethod
    def acts_on(name, args, paths):
        """Whether strace's path filter (-P) lets this call through for one of paths."""
        if name in ("openat", "open", *RENAMES):
            return any(s in paths for s in STRING_RE.findall(args))
        m = FD_RE.match(args)
        return bool(m) and not m.group(2) and m.group(1) in paths

    def moves_records(self, name, args):
        """Whether a call is one to hit. Reads of less than a disk block are the C library's own
        while it seeks (to the end, to take the size, or to a slot): when one fails, the library
        seeks directly and the position is right all the same. Every read of records asks for a
        block or more, the stream's buffer or records read straight into the program's."""
        if name != "read":
            return True
        sizes = READ_SIZE_RE.findall(args)
        return bool(sizes) and int(sizes[-1]) >= os.stat(self.dir).st_blksize

    def when(self, rw, calls_named, key, which):
        """The ordinal, among the calls the injection counts, of the one to hit, and the name
        the system call has here."""
        calls = self.trace(rw)
        names = (calls_named,) if isinstance(calls_named, str) else calls_named
        paths = rw.paths(key)
        start = next(i for i, (n, a) in enumerate(calls)
                     if n in ("openat", "open") and '"adresar.bak"' in a)
        hits = [i for i, (n, a) in enumerate(calls)
                if n in names and self.acts_on(n, a, paths)]
        inside = [i for i in hits if i >= start and self.moves_records(*calls[i])]
        self.assertTrue(inside, f"no {names} on {paths} in the rewrite")
        if which == "middle":
            self.assertGreaterEqual(len(inside), 3, f"too few {names} calls for a middle one")
        pick = {"first": 0, "middle": len(inside) // 2, "last": len(inside) - 1}[which]
        return hits.index(inside[pick]) + 1, calls[inside[pick]][0]

    def injected(self, rw, calls_named, key, which, action):
        n, name = self.when(rw, calls_named, key, which)
        filters = [arg for path in rw.paths(key) for arg in ("-P", path)]
        return rw.strace("-o", os.devnull, *filters, "-e", f"inject={name}:{action}:when={n}")

    # ---- The tests -----------------------------------------------------------------------
    def test_each_failing_step_is_reported_and_leaves_the_data_file_whole(self):
        for op in ("add", "delete"):
            rw = Rewrite(op, self.dir)
            for step, call, key, which, err, text in FAILURES:
                with self.subTest(op=op, failing=step):
                    argv = self.injected(rw, call, key, which, f"error={errno.errorcode[err]}")
                    rw.prepare()
                    with Session(argv, cwd=self.dir, env=ENV) as s:
                        rw.start(s)
                        s.expect_count(MENU, 2, timeout=TIMEOUT)
                        message = f"Chyba: {text}: {os.strerror(err)}".encode()
                        # On a line of its own, and the menu comes back right after it.
                        self.assertIn(rw.before_message + message + b"\n" + MENU, s.output)
                        self.assertEqual(s.output.count(b"Chyba:"), 1)
                        s.send(b"0")
                        self.assertEqual(s.wait(timeout=TIMEOUT), 0)
                    self.assertEqual(read(rw.dat), rw.new if key == "dir" else rw.old)
                    # The backup is given the data file's records back (one failed call does
                    # not stop that).
                    self.assertEqual(read(rw.bak), read(rw.dat))
                    self.assertFalse(os.path.exists(rw.tmp), "a temporary file was left")

    def test_a_kill_inside_a_rewrite_leaves_old_or_new_and_the_next_rewrite_succeeds(self):
        another = record("Ing.", "Dalsi", "Zaznam", "Ulice", "1", "2", "e@x.cz", "u", "3", "4")
        for op in ("add", "delete"):
            rw = Rewrite(op, self.dir)
            for where, call, key, which, after in KILLS:
                with self.subTest(op=op, killed=where):
                    argv = self.injected(rw, call, key, which, "signal=KILL")
                    rw.prepare()
                    with Session(argv, cwd=self.dir, env=ENV) as s:
                        rw.start(s)
                        self.assertEqual(s.wait(timeout=TIMEOUT), -signal.SIGKILL)
                        self.assertNotIn(b"Chyba:", s.output)
                    content = read(rw.dat)
                    expected = {"old": [rw.old], "new": [rw.new], "old or new": [rw.old, rw.new]}
                    self.assertIn(content, expected[after])
                    left = os.path.exists(rw.tmp)
                    if key == "tmp" and call != RENAMES:
                        self.assertTrue(left, "the kill should have left the temporary file")

                    # The next program removes the leftover in its first rewrite, not at start.
                    with Session([ADRESAR], cwd=self.dir) as s:
                        s.expect(MENU, timeout=TIMEOUT)
                        self.assertEqual(os.path.exists(rw.tmp), left)
                        s.send(b"1")
                        s.expect(b"Titul:", timeout=TIMEOUT)
                        s.send(b"Ing. Dalsi Zaznam Ulice 1 2 e@x.cz u 3 4\r")
                        s.expect(SAVE_QUESTION, timeout=TIMEOUT)
                        s.send(b"a")
                        s.expect_count(MENU, 2, timeout=TIMEOUT)
                        self.assertNotIn(b"Chyba:", s.output)
                        s.send(b"0")
                        self.assertEqual(s.wait(timeout=TIMEOUT), 0)
                    self.assertEqual(read(rw.dat), content + another)
                    self.assertEqual(read(rw.bak), read(rw.dat))
                    self.assertFalse(os.path.exists(rw.tmp))


if __name__ == "__main__":
    unittest.main()
