"""Two or more instances of the address book on the same folder at the same time, as in two console
windows: no entry is lost or corrupted, and a delete never removes an entry other than the one it
showed. Files checked byte by byte."""

import fcntl
import os
import re
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import (FolderTest, PLACEHOLDER, SAVE_QUESTION, Buffer, display, entry, files, read,  # noqa: E402
                  record, write_book)
from ptyrun import ADRESAR, DOWN, ENTER, MENU, UP, Session  # noqa: E402

REFUSED = b"Polozka se v souboru adresar.dat mezitim zmenila, nic nebylo vymazano\n"
TIMEOUT = 60
SHOWN_IN_FULL = re.compile(rb"Mobil:[^\n]*\n\Z")  # the walk waits for a key after an entry
E = [record(*entry(n)) for n in range(1, 5)]


class Concurrent(FolderTest):
    # ---- Driving one instance ------------------------------------------------------------
    @staticmethod
    def show_for_delete(s, keys):
        """Menu 3, then keys (each arrow shows the entry again for its prefix, then moves);
        returns the display of the entry shown last."""
        shown = s.output.count(b"Mobil:")
        s.send(b"3")
        shown += 1
        s.expect_count(b"Mobil:", shown, timeout=TIMEOUT)
        for key in keys:
            s.send(key)
            shown += 2
            s.expect_count(b"Mobil:", shown, timeout=TIMEOUT)
        s.expect(SHOWN_IN_FULL, timeout=TIMEOUT)
        return s.output[s.output.rindex(b"Titul:"):]

    @staticmethod
    def confirm(s):
        """Enter on the shown entry; returns what was printed up to the menu that follows."""
        menus = s.output.count(MENU)
        start = len(s.output)
        s.send(ENTER)
        s.expect_count(MENU, menus + 1, timeout=TIMEOUT)
        return s.output[start:]

    @staticmethod
    def add(s, line=None):
        """An add answered yes; the fields come from line typed at the terminal, or from
        standard input when that is a file."""
        menus = s.output.count(MENU)
        questions = s.output.count(SAVE_QUESTION)
        s.send(b"1")
        if line is not None:
            s.expect_count(b"Titul:", questions + 1, timeout=TIMEOUT)
            s.send(line + b"\r")
        s.expect_count(SAVE_QUESTION, questions + 1, timeout=TIMEOUT)
        s.send(b"a")
        s.expect_count(MENU, menus + 1, timeout=TIMEOUT)

    def quit(self, s):
        s.send(b"0")
        self.assertEqual(s.wait(timeout=TIMEOUT), 0)
        self.assertNotIn(b"Chyba:", s.output)

    # ---- The tests -----------------------------------------------------------------------
    def test_one_adds_while_another_deletes_on_a_large_file(self):
        initial = [record(*entry(n)) for n in range(1, 5001)]
        write_book(self.dat, initial)
        adds = 30
        words = [entry(100000 + n) for n in range(adds)]
        buf = Buffer()  # A's record buffer: bytes after a terminator stay from earlier entries
        added = [buf.fill([w.encode() for w in ws]) for ws in words]
        by_display = {display(r): r for r in initial + added}
        words_file = os.path.join(self.dir, "words")
        with open(words_file, "w") as f:
            f.write("\n".join(" ".join(ws) for ws in words) + "\n")
        deleted, refusals, failures = [], [], []

        def adding():
            with open(words_file, "rb") as stdin, self.session(stdin=stdin) as a:
                a.expect(MENU, timeout=TIMEOUT)
                for _ in range(adds):
                    self.add(a)
                self.quit(a)

        def deleting():
            with self.session() as b:
                b.expect(MENU, timeout=TIMEOUT)
                # The first, the second and the last entry in turn: the last is often one that
                # the other instance has just added.
                for n in range(30):
                    shown = self.show_for_delete(b, [[], [DOWN], [UP]][n % 3])
                    printed = self.confirm(b)
                    if printed.startswith(REFUSED):
                        refusals.append(shown)
                    else:
                        self.assertEqual(printed, MENU)
                        deleted.append(by_display[shown])
                self.quit(b)

        def run(work):
            try:
                work()
            except BaseException as e:  # reported in the main thread
                failures.append(e)

        threads = [threading.Thread(target=run, args=(w,)) for w in (adding, deleting)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if failures:
            raise failures[0]

        # Nothing but B changes the entries B shows (A only appends), so B never had to refuse.
        self.assertEqual(refusals, [])
        self.assertEqual(len(set(deleted)), len(deleted))
        expected = [r for r in initial + added if r not in set(deleted)]
        self.assertEqual(read(self.dat), PLACEHOLDER + b"".join(expected))
        self.assertEqual(read(self.bak), read(self.dat))
        self.assertFalse(os.path.exists(self.dat + ".tmp"))

    def test_a_delete_whose_shown_entry_moved_meanwhile_is_refused(self):
        x_words = b"Mgr. Nova Zaznamova Nova 5 12345 n@x.cz www.n.cz 111 222"
        x = record(*x_words.split())
        cases = [
            # what instance C does while B shows an entry, B's keys, C's change, B's result
            ("entry 1 deleted while B shows entry 2", [DOWN], ("delete", []), None,
             [E[1], E[2], E[3]]),
            ("the shown entry 1 deleted", [], ("delete", []), None, [E[1], E[2], E[3]]),
            ("the shown last entry deleted", [UP], ("delete", [UP]), None, [E[0], E[1], E[2]]),
            ("entry 3 deleted while B shows entry 2", [DOWN], ("delete", [DOWN, DOWN]), E[1],
             [E[0], E[3]]),
            ("an entry added while B shows the last", [UP], ("add", x_words), E[3],
             [E[0], E[1], E[2], x]),
        ]
        for name, b_keys, (c_op, c_arg), b_deletes, after in cases:
            with self.subTest(case=name):
                write_book(self.dat, E)
                with self.session() as b, self.session() as c:
                    b.expect(MENU, timeout=TIMEOUT)
                    c.expect(MENU, timeout=TIMEOUT)
                    shown = self.show_for_delete(b, b_keys)
                    if c_op == "delete":
                        self.show_for_delete(c, c_arg)
                        self.assertEqual(self.confirm(c), MENU)
                    else:
                        self.add(c, c_arg)
                    before = read(self.dat)
                    inode = os.stat(self.dat).st_ino
                    printed = self.confirm(b)
                    if b_deletes is None:
                        self.assertEqual(printed, REFUSED + MENU)
                        # Not a byte written: the data file was not even replaced.
                        self.assertEqual(os.stat(self.dat).st_ino, inode)
                        self.assertEqual(read(self.dat), before)
                    else:
                        self.assertEqual(shown, display(b_deletes))
                        self.assertEqual(printed, MENU)
                    self.quit(b)
                    self.quit(c)
                self.assertEqual(read(self.dat), PLACEHOLDER + b"".join(after))
                self.assertEqual(read(self.bak), read(self.dat))

    def test_a_change_waits_for_a_rewrite_in_progress_and_sees_its_result(self):
        # The test holds the lock as another instance in the middle of a rewrite would, and makes
        # that rewrite's change (entry 1 deleted) while the program waits for the lock.
        if not os.path.exists("/proc/locks"):
            self.skipTest("no /proc/locks to see the program wait")
        typed = b"Ing. Cekajici Zamek Ulice 9 99999 c@x.cz www.c.cz 333 444"
        cases = [
            ("add", PLACEHOLDER + b"".join(E[1:]) + record(*typed.split())),
            ("delete of entry 2, which has become slot 1", PLACEHOLDER + b"".join(E[1:])),
        ]
        for op, after in cases:
            with self.subTest(op=op):
                write_book(self.dat, E)
                lock = os.open(self.bak, os.O_RDWR | os.O_CREAT, 0o666)
                try:
                    fcntl.flock(lock, fcntl.LOCK_EX)
                    with self.session() as s:
                        s.expect(MENU, timeout=TIMEOUT)
                        if op == "add":
                            s.send(b"1")
                            s.expect(b"Titul:", timeout=TIMEOUT)
                            s.send(typed + b"\r")
                            s.expect(SAVE_QUESTION, timeout=TIMEOUT)
                            s.send(b"a")
                        else:
                            self.show_for_delete(s, [DOWN])
                            s.send(ENTER)
                        self.wait_for_lock(s.proc.pid)
                        self.assertEqual(s.output.count(MENU), 1)  # still in its rewrite
                        changed = PLACEHOLDER + b"".join(E[1:])
                        with open(self.dat + ".tmp", "wb") as f:
                            f.write(changed)
                        os.rename(self.dat + ".tmp", self.dat)
                        os.ftruncate(lock, 0)
                        os.write(lock, changed)
                        os.close(lock)
                        lock = None
                        s.expect_count(MENU, 2, timeout=TIMEOUT)
                        if op != "add":
                            self.assertTrue(s.output.endswith(REFUSED + MENU))
                        self.quit(s)
                finally:
                    if lock is not None:
                        os.close(lock)
                self.assertEqual(read(self.dat), after)
                self.assertEqual(read(self.bak), read(self.dat))

    @staticmethod
    def wait_for_lock(pid):
        """Returns once pid waits for a lock (a line "n: -> FLOCK ... pid ..." in /proc/locks)."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            with open("/proc/locks") as f:
                if any("->" in line and f" {pid} " in line for line in f):
                    return
            time.sleep(0.01)
        raise AssertionError(f"process {pid} never waited for the lock")


if __name__ == "__main__":
    unittest.main()
