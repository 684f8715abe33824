"""Every system call that an add, a delete and a browse make on the data files fails in turn.

The calls come from a trace of a real run of each operation (strace), not from a list written by
hand, so a call added to the program later is covered too: opens, stat calls, seeks and tells,
reads, writes, truncation, locks, permission changes, syncs, closes, the rename and the folder's
sync. Each call fails with EIO at its first, middle and last occurrence, and a seek or tell at
every occurrence. Whatever fails:

- the data file holds its old or its new content in full, byte for byte;
- a change that did not happen is reported, on a line of its own, exactly once;
- a walk either shows every entry asked for, or says why it cannot and returns to the menu: it
  never shows an empty book in place of an unreadable one;
- a seek or tell the program makes leaves, when it fails, the old content and a message naming
  the step and the file (where the C library seeks on its own, it ignores a failure, and the
  result is exact all the same);
- the backup holds the data file's records, and no temporary file is left;
- the history (adresar.history, a call on which fails in turn too) describes the book as it
  is, and an undo after it gives back a book that really was: the old one after a change that
  happened, else the one before the history's own change.

Each injection is checked to have hit the intended call (strace marks it INJECTED)."""

import errno
import os
import re
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import PLACEHOLDER, SAVE_QUESTION, display, entry, read, record  # noqa: E402
from history import HISTORY, gaps, history_of_one_delete, tool  # noqa: E402
from ptyrun import ADRESAR, DOWN, ENTER, ESC, MENU, Session  # noqa: E402
from syscalls import Calls  # noqa: E402

ENTRIES = [record(*entry(n)) for n in range(1, 701)]  # 226 KB: several reads and writes a file
TYPED = [str(i) for i in range(1, 11)]
# A call that names two of them (the rename) is tried once, for the first.
NAMES = {"tmp": "adresar.dat.tmp", "bak": "adresar.bak", "dat": "adresar.dat", "dir": ".",
         "hist": HISTORY}
EXTRA = record(*entry(701))  # deleted by the history's own change

ENV = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
TIMEOUT = 30
FAILURE = re.compile(rb"Chyba: [^\n]*\n")


class Operation:
    """One operation through the menu on a book of 700 entries whose backup is more open than the
    data file (so that the rewrite also narrows it): its keys, each with what the screen shows
    when it worked, and the data file before and after."""

    def __init__(self, name, folder):
        self.name = name
        self.dat = os.path.join(folder, "adresar.dat")
        self.bak = os.path.join(folder, "adresar.bak")
        self.tmp = self.dat + ".tmp"
        self.folder = folder
        self.old = PLACEHOLDER + b"".join(ENTRIES)
        self.history = history_of_one_delete([PLACEHOLDER] + ENTRIES, EXTRA)
        if name == "add":
            self.new = self.old + record(*TYPED)
            self.steps = [(b"1", b"Titul:", 1), (" ".join(TYPED).encode() + b"\r",
                                                  SAVE_QUESTION, 1), (b"a", MENU, 2)]
        elif name == "delete":
            self.new = PLACEHOLDER + ENTRIES[0] + b"".join(ENTRIES[2:])
            self.steps = [(b"3", display(ENTRIES[0]), 1), (DOWN, display(ENTRIES[1]), 1),
                          (ENTER, MENU, 2)]
        else:
            self.new = self.old
            self.steps = [(b"2", display(ENTRIES[0]), 1), (DOWN, display(ENTRIES[1]), 1),
                          (DOWN, display(ENTRIES[2]), 1), (ESC, MENU, 2)]

    def state(self, content):
        """old, new or other: large contents are compared, never shown."""
        if content == self.old:
            return "old" if self.new != self.old else "unchanged"
        return "new" if content == self.new else "other"

    def prepare(self):
        for path, data, mode in ((self.dat, self.old, 0o600), (self.bak, self.old, 0o644),
                                 (os.path.join(self.folder, HISTORY), self.history, 0o600)):
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, mode)
        if os.path.exists(self.tmp):
            os.remove(self.tmp)

    def run(self, argv):
        """Types the keys, stopping at the first failure shown; then leaves with 0. The screen
        and whether every step showed what it shows when it works."""
        with Session(argv, cwd=self.folder, env=ENV) as s:
            s.expect(MENU, timeout=TIMEOUT)
            worked = all(self.step(s, *step) for step in self.steps)
            s.expect_count(MENU, 2, timeout=TIMEOUT)
            s.send(b"0")
            code = s.wait(timeout=TIMEOUT)
        return s.output, worked, code

    @staticmethod
    def step(s, key, shown, count):
        """Sends key; true once the screen shows `shown` count times, false when a failure is
        shown first."""
        before = s.output.count(b"Chyba:")
        s.send(key)
        deadline = time.monotonic() + TIMEOUT
        while s.output.count(shown) < count:
            if s.output.count(b"Chyba:") > before and s.output.endswith(MENU):
                return False
            if time.monotonic() > deadline:
                raise AssertionError(f"waited for {shown!r}; screen so far: {s.output!r}")
            s._pump(0.05)
        return s.output.count(b"Chyba:") == before


class EveryCall(unittest.TestCase):
    def setUp(self):
        self.tmpdir = tempfile.TemporaryDirectory()
        self.dir = os.path.join(self.tmpdir.name, "book")
        os.mkdir(self.dir)
        self.calls = Calls(self.dir, NAMES, os.path.join(self.tmpdir.name, "calls.log"))

    def tearDown(self):
        self.tmpdir.cleanup()

    def trace(self, op):
        """The calls of a successful run on the data files, in order: (name, keys, args)."""
        op.prepare()
        output, worked, code = op.run(self.calls.trace_argv([ADRESAR]))
        self.assertTrue(worked, output)
        self.assertEqual(code, 0)
        self.assertTrue(read(op.dat) == op.new)
        return self.calls.traced()

    def inject_checked(self, op, name, key, when, expected_args):
        op.prepare()
        output, worked, code = op.run(self.calls.inject_argv(name, key, when, [ADRESAR]))
        self.assertTrue(self.calls.hit(name, expected_args),
                        f"not the call meant: {self.calls.injected()}")
        return output, worked, code

    def check(self, op, name, key, when, expected_args):
        output, worked, code = self.inject_checked(op, name, key, when, expected_args)
        self.assertEqual(code, 0, output)
        content = read(op.dat)
        state = op.state(content)
        self.assertIn(state, ("old", "new", "unchanged"), "the data file is neither old nor new")
        messages = FAILURE.findall(output)
        self.assertLessEqual(len(messages), 1, output)
        if messages:
            self.assertIn(messages[0] + MENU, output, "the message is not on a line of its own")
        if op.name == "browse":
            # Either every entry asked for was shown, or the walk said why it stopped.
            self.assertTrue(worked or messages, output)
            self.assertEqual(worked, not messages, output)
        elif state == "old":
            self.assertEqual(len(messages), 1, f"a change that did not happen was not reported:"
                                               f" {output!r}")
        self.assertTrue(read(op.bak) == content, "the backup differs from the data file")
        self.assertFalse(os.path.exists(op.tmp), "a temporary file was left")
        if op.name != "browse":
            self.assertEqual(gaps(self.dir), [])
            code, _, err = tool(self.dir, "undo")
            self.assertEqual(code, 0, err)
            self.assertTrue(read(op.dat) == (op.old if state == "new" else op.old + EXTRA),
                            "an undo gave back a book that never was")

    def test_each_call_of_each_operation_fails_in_turn(self):
        tried = {}
        for op_name in ("add", "delete", "browse"):
            op = Operation(op_name, self.dir)
            calls = self.trace(op)
            for (name, key), found in sorted(self.calls.by_call(calls).items()):
                picked = self.calls.occurrences(name, len(found))
                for when, args in (found[i - 1] for i in picked):
                    with self.subTest(op=op_name, call=name, file=NAMES[key], when=when):
                        self.check(op, name, key, when, args)
                        tried.setdefault(op_name, set()).add(name)
                        tried.setdefault(op_name + " files", set()).add(key)
        # The trace must have found the calls a rewrite is made of, or the sweep proves little.
        for op_name in ("add", "delete"):
            self.assertLessEqual({"openat", "flock", "ftruncate", "lseek", "read", "write",
                                  "fsync", "rename", "close", "fchmod", "newfstatat"},
                                 tried[op_name], op_name)
        self.assertLessEqual({"openat", "lseek", "read", "newfstatat"}, tried["browse"])
        for op_name in ("add", "delete"):
            self.assertIn("hist", tried[op_name + " files"], op_name)

    def test_a_failed_seek_or_tell_in_each_place_keeps_the_book_and_says_so(self):
        """The seeks and tells the program makes, by their order among the seeks on each file in
        a trace. (The C library seeks on its own too, to keep its descriptor in step; it ignores
        their failure, and the sweep above shows that the result is then exact.) Unseen, a failed
        seek back to the start of the backup made the copy start at its end, and the book became
        its placeholder alone; a failed tell made a walk show an empty book."""
        size, seek = "nelze zjistit velikost", "nelze nastavit pozici v"
        places = {
            # the size of the data file (a tell, a seek to the end, a seek back), then slot 1
            "browse": [("dat", 1, size), ("dat", 2, size), ("dat", 3, size), ("dat", 4, seek)],
            "add": [
                ("dat", 1, size), ("dat", 2, size), ("dat", 3, size),  # under the lock
                ("bak", 1, seek),  # back to the start of the emptied backup
                ("bak", 2, size), ("bak", 3, size), ("bak", 4, size),  # the written backup
                ("bak", 5, seek),  # the start of the backup, before its copy
            ],
            "delete": [
                ("dat", 1, size), ("dat", 2, size), ("dat", 3, size), ("dat", 4, seek),  # walk
                ("dat", 7, size), ("dat", 8, size), ("dat", 9, size),  # under the lock
                ("dat", 10, seek),  # the slot that must still hold the entry shown
                ("dat", 11, seek),  # the start of the data file, for the copy
                ("bak", 1, seek), ("bak", 2, size), ("bak", 3, size), ("bak", 4, size),
                ("bak", 5, seek),
            ],
        }
        reason = os.strerror(errno.EIO)
        for op_name, seeks in places.items():
            op = Operation(op_name, self.dir)
            calls = self.trace(op)
            for key, nth, step in seeks:
                with self.subTest(op=op_name, file=NAMES[key], seek=nth):
                    found = [a for n, k, a in calls if n == "lseek" and k[0] == key]
                    output, worked, code = self.inject_checked(op, "lseek", key, nth,
                                                               found[nth - 1])
                    self.assertEqual(code, 0)
                    self.assertEqual(op.state(read(op.dat)), "unchanged" if op_name == "browse"
                                     else "old")
                    self.assertFalse(worked)
                    message = f"Chyba: {step} {NAMES[key]}: {reason}\n".encode()
                    self.assertEqual(FAILURE.findall(output), [message], output)
                    self.assertIn(message + MENU, output)
                    if op_name != "add" and nth <= 3 and key == "dat":
                        self.assertNotIn(b"Titul:", output, "a walk went on without a size")


if __name__ == "__main__":
    unittest.main()
