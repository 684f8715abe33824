"""Bad input of every kind: huge words, control and broken bytes, standard input that ends early,
data files of odd sizes or beyond the slot range, a data file that is a folder or unreadable, a
full file system and a read-only folder. Each ends in a clear message or the documented
behaviour, and neither file loses what it held."""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import (FIELDS, LABELS, PLACEHOLDER, RECORD, SAVE_QUESTION, Buffer,  # noqa: E402
                  display, entry, files, read, record, shown_entries, texts, write_book)
from bigfile import copy_equal, sparse_book  # noqa: E402
from ptyrun import ADRESAR, DOWN, ENTER, ESC, MENU, UP, Session  # noqa: E402

E = [record(*entry(n)) for n in range(1, 4)]
TEN = b"a b c d e f g h i j"
ENDED = b"Vstup skoncil, polozka nebyla ulozena\n"


def unprivileged(test):
    """The command prefix that runs a program as a user whom permissions bind: none when the
    tests already run as one, setpriv to nobody as root (root reads and writes regardless)."""
    if os.geteuid() != 0:
        return []
    prefix = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
    if shutil.which("setpriv") is None:
        test.skipTest("root ignores permissions, and setpriv is missing to run as nobody")
    if subprocess.run(prefix + ["test", "-x", ADRESAR]).returncode != 0:
        test.skipTest(f"nobody cannot run {ADRESAR} (a folder on its path is closed)")
    return prefix


def paste(s, data):
    """Types data at the terminal as fast as it takes it, reading the echo meanwhile."""
    os.set_blocking(s.master, False)
    try:
        while data:
            try:
                data = data[os.write(s.master, data[:65536]):]
            except BlockingIOError:
                pass
            s._pump(0.01)
    finally:
        os.set_blocking(s.master, True)


class Hostile(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.remove_folder)  # after the cleanups a test adds (an unmount)
        self.dir = self.tmp.name
        self.dat, self.bak = files(self.dir)

    def remove_folder(self):
        for root, dirs, _ in os.walk(self.dir):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        self.tmp.cleanup()

    def session(self, prefix=(), folder=None, **kw):
        return Session(list(prefix) + [ADRESAR], cwd=folder or self.dir, **kw)

    def quit(self, s):
        s.send(b"0")
        self.assertEqual(s.wait(), 0)

    def browse_delete_and_save(self, s):
        """Every operation once: a browse, a delete, and an add answered yes; then the end."""
        s.expect(MENU)
        for n, choice in enumerate((b"2", b"3"), start=2):
            s.send(choice)
            s.expect_count(MENU, n)
        s.send(b"1")
        s.expect(b"Titul:")
        s.send(TEN + b"\r")
        s.expect(SAVE_QUESTION)
        s.send(b"a")
        s.expect_count(MENU, 4)
        self.quit(s)

    def add(self, s, menus):
        """Adds the entry TEN and answers yes; menus: the menus shown once it is done."""
        asked = s.output.count(SAVE_QUESTION)
        s.send(b"1")
        s.expect_count(b"Titul:", s.output.count(b"Titul:") + 1)
        s.send(TEN + b"\r")
        s.expect_count(SAVE_QUESTION, asked + 1)
        s.send(b"a")
        s.expect_count(MENU, menus)

    def book_with_backup(self, records=E, folder=None):
        """A data file and the backup a change leaves beside it; returns both contents."""
        dat, bak = files(folder or self.dir)
        write_book(dat, records)
        write_book(bak, records)
        return read(dat), read(bak)

    def assert_files(self, dat, bak, folder=None):
        now_dat, now_bak = files(folder or self.dir)
        self.assertEqual(read(now_dat), dat)
        self.assertEqual(read(now_bak), bak)
        self.assertFalse(os.path.exists(now_dat + ".tmp"))

    # ---- Field words ---------------------------------------------------------------------
    def test_a_word_of_a_megabyte(self):
        big = b"A" * (1 << 20)
        for where in ("pasted at the terminal", "redirected standard input"):
            with self.subTest(where=where):
                for f in (self.dat, self.bak):
                    if os.path.exists(f):
                        os.remove(f)
                words = os.path.join(self.dir, "words")
                with open(words, "wb") as f:
                    f.write(big + b" " + TEN[2:] + b"\n")
                with open(words, "rb") as stdin:
                    kw = {"stdin": stdin} if where.startswith("redirected") else {}
                    with self.session(**kw) as s:
                        s.expect(MENU)
                        s.send(b"1")
                        s.expect(b"Titul:")
                        if not kw:
                            paste(s, big + b"\r")
                            s.send(TEN[2:] + b"\r")
                        s.expect(SAVE_QUESTION, timeout=30)
                        s.send(b"a")
                        s.expect_count(MENU, 2)
                        self.quit(s)
                self.assertEqual(read(self.dat), PLACEHOLDER + record(b"AAAAA", *TEN[2:].split()))
                self.assertEqual(read(self.bak), read(self.dat))

    def test_nul_control_and_broken_utf8_bytes_in_field_words(self):
        # Through redirected standard input every byte but white space is part of a word.
        piped = [b"\x00\x01", b"a\x00b", b"\x1b[2J", b"\x7f\x08", b"\xff\xfe", b"\xc3",
                 b"\xed\xa0\x80", b"\x9b31m", b"\x07", b"\x1b]0;x\x07\xc3("]
        # At the terminal the line discipline has its say first: Ctrl+V makes the next byte
        # literal, so Ctrl+C is then a character and no signal.
        # DEL erases the byte before it. What begins with Esc is a key's sequence, or Esc itself,
        # and no text: it is dropped, the letters around it stay.
        typed = (b"\x01\x02 x\x1b[2Jy \x00x \xff\xfe \x16\x03lit \xc3 \x80\x9b \x1b\x1b[Dw \x07"
                 b" q\x7fz")
        typed_words = [b"\x01\x02", b"xy", b"\x00x", b"\xff\xfe", b"\x03lit", b"\xc3",
                       b"\x80\x9b", b"w", b"\x07", b"z"]
        for where, words in (("redirected", piped), ("typed", typed_words)):
            with self.subTest(where=where):
                for f in (self.dat, self.bak):
                    if os.path.exists(f):
                        os.remove(f)
                stdin_path = os.path.join(self.dir, "words")
                with open(stdin_path, "wb") as f:
                    f.write(b" ".join(piped) + b"\n")
                with open(stdin_path, "rb") as stdin:
                    kw = {"stdin": stdin} if where == "redirected" else {}
                    with self.session(**kw) as s:
                        s.expect(MENU)
                        s.send(b"1")
                        s.expect(b"Titul:")
                        if not kw:
                            s.send(typed + b"\r")
                        s.expect(SAVE_QUESTION)
                        s.send(b"a")
                        s.expect_count(MENU, 2)
                        s.send(b"2")
                        s.expect_count(b"Mobil:", 2)
                        s.send(ESC)
                        s.expect_count(MENU, 3)
                        self.quit(s)
                rec = record(*words)
                self.assertEqual(read(self.dat), PLACEHOLDER + rec)
                self.assertEqual(read(self.bak), read(self.dat))
                # Shown, every control byte is a "?": no entry can command the terminal.
                self.assertTrue(s.output.endswith(MENU + display(rec) + MENU))

    def test_nul_control_and_broken_bytes_as_keys(self):
        # (bytes, the key codes they make): a walk shows the entry again for each code.
        odd_keys = [
            (b"\x00", 2), (b"\x03", 1), (b"\x1a", 1), (b"\x1c", 1), (b"\x04", 1),
            (b"\x11", 1), (b"\x13", 1), (b"\xff", 1), (b"\xc3", 1), (b"\xc3(", 2),
            (b"\xed\xa0\x80", 3),
            # sequences that make no key are swallowed whole
            (b"\x1b[99999999999A", 0), (b"\x1b[" + b"1;" * 100 + b"A", 0), (b"\x1bO", 0),
            (b"\x1b[?25h", 0),
        ]
        write_book(self.dat, E)
        before = read(self.dat)
        with self.session() as s:
            s.expect(MENU)
            s.send(b"2")
            s.expect(b"Mobil:")
            for key, _ in odd_keys:
                s.send(key)
                s.settle(0.05)
            s.send(DOWN)
            s.settle(0.05)
            s.send(ESC)
            s.expect_count(MENU, 2)
            codes = sum(n for _, n in odd_keys)
            # Down's prefix shows the entry again, its second code moves on.
            self.assertEqual(shown_entries(s.output),
                             [display(E[0])] * (1 + codes + 1) + [display(E[1])])
            # The save question ignores them all and still takes A.
            s.send(b"1")
            s.expect(b"Titul:")
            s.send(TEN + b"\r")
            s.expect(SAVE_QUESTION)
            for key, _ in odd_keys:
                s.send(key)
                s.settle(0.05)
            self.assertTrue(s.output.endswith(SAVE_QUESTION))
            s.send(b"a")
            s.expect_count(MENU, 3)
            # At the menu a key that is no digit ends the program, as any other does.
            s.send(b"\xff")
            self.assertEqual(s.wait(), 0)
            self.assertEqual(s.terminal_mode(), s.original_mode)
        # The entry last shown stays in the record buffer, under the new words' terminators.
        buf = Buffer()
        buf.data[:] = E[1]
        self.assertEqual(read(self.dat), before + buf.fill(TEN.split()))

    def test_standard_input_ending_at_each_field(self):
        before_dat, before_bak = self.book_with_backup()
        words = os.path.join(self.dir, "words")
        for given in range(10):
            with self.subTest(words=given):
                with open(words, "wb") as f:
                    f.write(b" ".join(TEN.split()[:given]) + (b"\n" if given % 2 else b""))
                with open(words, "rb") as stdin, self.session(stdin=stdin) as s:
                    s.expect(MENU)
                    s.send(b"1")
                    s.expect_count(MENU, 2)
                    # Every label up to the field where the input ended, then the message.
                    echoed = "".join(LABELS[: given + 1]).encode()
                    self.assertEqual(s.output, MENU + echoed + b"\n" + ENDED + MENU)
                    # Once ended, the input stays ended: the next add stops at its first field.
                    s.send(b"1")
                    s.expect_count(MENU, 3)
                    self.assertTrue(s.output.endswith(b"Titul:\n" + ENDED + MENU))
                    self.quit(s)
                self.assert_files(before_dat, before_bak)

    # ---- Data files ----------------------------------------------------------------------
    def test_data_files_of_odd_sizes(self):
        marked = record(b"SLOT0", b"placeholder")
        for size in (0, 1, 322, 323, 324):
            with self.subTest(size=size):
                for f in (self.dat, self.bak):
                    if os.path.exists(f):
                        os.remove(f)
                content = (marked + b"\x55")[:size]
                with open(self.dat, "wb") as f:
                    f.write(content)
                with self.session() as s:
                    s.expect(MENU)
                    # No entries: browse and delete return at once and change nothing.
                    for menus, choice in enumerate((b"2", b"3"), start=2):
                        s.send(choice)
                        s.expect_count(MENU, menus)
                    self.assertEqual(s.output, MENU * 3)
                    self.assertEqual(read(self.dat), content)
                    self.assertFalse(os.path.exists(self.bak))
                    # An add keeps a whole slot 0, drops a piece of one, and appends.
                    s.send(b"1")
                    s.expect(b"Titul:")
                    s.send(TEN + b"\r")
                    s.expect(SAVE_QUESTION)
                    s.send(b"a")
                    s.expect_count(MENU, 4)
                    self.quit(s)
                slot0 = marked if size >= RECORD else PLACEHOLDER
                self.assertEqual(read(self.dat), slot0 + record(*TEN.split()))
                self.assertEqual(read(self.bak), read(self.dat))

    def test_a_data_file_of_several_hundred_megabytes(self):
        # A sparse file of 300 MB: 928,792 slots, of which a walk reaches 1 to 32,766. Marked
        # entries sit at the edges of that range and beyond it.
        count = 300_000_000 // RECORD
        marks = (1, 2, 32765, 32766, 32767, 40000, count - 1)
        sparse_book(self.dat, count, marks, trailing=100)
        old = os.path.join(self.dir, "old.dat")
        os.link(self.dat, old)  # the old content stays reachable after the data file is replaced
        with self.session() as s:
            s.expect(MENU)
            # Up from the first entry wraps to slot 32,766, Down from there back to slot 1.
            s.send(b"2")
            for n, key in enumerate((UP, DOWN, ESC), start=1):
                s.expect_count(b"Mobil:", 2 * n - 1)
                s.send(key)
            s.expect_count(MENU, 2)
            walk = shown_entries(s.output)
            self.assertEqual(walk, [display(record(*entry(1)))] * 2
                             + [display(record(*entry(32766)))] * 2
                             + [display(record(*entry(1)))])
            # Deleting slot 32,766 keeps every other slot, those beyond the range too.
            s.send(b"3")
            s.expect_count(b"Mobil:", 6)
            s.send(UP)
            s.expect_count(b"Mobil:", 8)
            s.send(ENTER)
            s.expect_count(MENU, 3, timeout=120)
            self.quit(s)
        self.assertEqual(os.path.getsize(self.dat), (count - 1) * RECORD)
        cut = 32766 * RECORD
        self.assertTrue(copy_equal(self.dat, [(old, 0, cut), (old, cut + RECORD, count * RECORD)]))
        self.assertTrue(copy_equal(self.bak, [(self.dat, 0, (count - 1) * RECORD)]))

    def test_data_file_that_is_a_folder(self):
        os.mkdir(self.dat)
        write_book(self.bak, E)
        bak = read(self.bak)
        message = b"Chyba: nelze otevrit adresar.dat: Is a directory\n"
        with self.session() as s:
            self.browse_delete_and_save(s)
        self.assertEqual(s.output.count(message), 3)
        self.assertIn(SAVE_QUESTION + b"\n" + message + MENU, s.output)
        self.assertTrue(os.path.isdir(self.dat))
        self.assertEqual(os.listdir(self.dat), [])
        self.assertEqual(read(self.bak), bak)

    def test_unreadable_data_file(self):
        prefix = unprivileged(self)
        os.chmod(self.dir, 0o777)
        dat, bak = self.book_with_backup()
        os.chmod(self.bak, 0o666)
        os.chmod(self.dat, 0)
        message = b"Chyba: nelze otevrit adresar.dat: Permission denied\n"
        with self.session(prefix) as s:
            self.browse_delete_and_save(s)
        self.assertEqual(s.output.count(message), 3)
        os.chmod(self.dat, 0o644)
        self.assert_files(dat, bak)

    def test_read_only_folder(self):
        prefix = unprivileged(self)
        cases = [
            # (backup there beforehand, the message of a change)
            (False, b"Chyba: nelze otevrit adresar.bak: Permission denied\n"),
            (True, b"Chyba: nelze otevrit adresar.dat.tmp: Permission denied\n"),
        ]
        for with_backup, message in cases:
            with self.subTest(backup=with_backup):
                folder = tempfile.mkdtemp(dir=self.dir)
                os.chmod(folder, 0o755)
                dat, bak = files(folder)
                write_book(dat, E)
                if with_backup:
                    write_book(bak, E)
                    os.chmod(bak, 0o666)  # the backup can be written, the folder not
                    if prefix:
                        # The user's own backup, which a rewrite narrows to the data file's bits.
                        nobody = pwd.getpwnam("nobody")
                        os.chown(bak, nobody.pw_uid, nobody.pw_gid)
                os.chmod(folder, 0o555)
                before = read(dat)
                with self.session(prefix, folder=folder) as s:
                    s.expect(MENU)
                    s.send(b"2")  # reading works
                    s.expect(b"Mobil:")
                    s.send(ESC)
                    s.expect_count(MENU, 2)
                    s.send(b"1")
                    s.expect(b"Titul:")
                    s.send(TEN + b"\r")
                    s.expect(SAVE_QUESTION)
                    s.send(b"a")
                    s.expect_count(MENU, 3)
                    s.send(b"3")
                    s.expect_count(b"Mobil:", 2)
                    s.send(ENTER)
                    s.expect_count(MENU, 4)
                    self.quit(s)
                self.assertEqual(s.output.count(display(E[0])), 2)
                self.assertEqual(s.output.count(message), 2)
                self.assertEqual(read(dat), before)
                if with_backup:
                    self.assertEqual(read(bak), before)
                else:
                    self.assertFalse(os.path.exists(bak))
                self.assertEqual(sorted(os.listdir(folder)),
                                 ["adresar.bak", "adresar.dat"] if with_backup else ["adresar.dat"])

    def test_full_file_system(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        mnt = os.path.join(self.dir, "small")
        os.mkdir(mnt)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mnt],
                                 stderr=subprocess.PIPE)
        if mounted.returncode != 0:
            self.skipTest(f"mount not permitted here: {mounted.stderr.decode().strip()}")
        self.addCleanup(subprocess.run, ["umount", mnt])
        dat, bak = files(mnt)
        filler = os.path.join(mnt, "filler")
        cases = [
            # (entries, what the add cannot write). 11 entries and the placeholder fill a page
            # of 4 KB exactly, so the backup has no room for the added entry; 199 entries leave
            # room for one more in their last page, so the backup takes it and the new data
            # file beside it cannot be written. A delete then fails at the new data file.
            (11, b"adresar.bak"),
            (199, b"adresar.dat.tmp"),
        ]
        for entries, add_fails_at in cases:
            with self.subTest(entries=entries):
                for f in (dat, bak, filler):
                    if os.path.exists(f):
                        os.remove(f)
                before_dat, before_bak = self.book_with_backup(
                    [record(*entry(n)) for n in range(1, entries + 1)], folder=mnt)
                with open(filler, "wb", buffering=0) as f:
                    try:
                        while True:
                            f.write(b"x" * 4096)
                    except OSError:
                        pass  # full
                with self.session(folder=mnt) as s:
                    s.expect(MENU)
                    self.add(s, 2)
                    self.assertIn(SAVE_QUESTION + b"\nChyba: nelze zapsat " + add_fails_at
                                  + b": No space left on device\n" + MENU, s.output)
                    s.send(b"3")
                    s.expect(b"Mobil:")
                    s.send(ENTER)
                    s.expect_count(MENU, 3)
                    self.assertTrue(s.output.endswith(
                        b"Chyba: nelze zapsat adresar.dat.tmp: No space left on device\n" + MENU))
                    self.assert_files(before_dat, before_bak, folder=mnt)
                    # With room again, the same add goes through.
                    os.remove(filler)
                    self.add(s, 4)
                    self.quit(s)
                # The new entry's words; the bytes after them are what the buffer last held.
                after = read(dat)
                self.assertEqual(after[:-RECORD], before_dat)
                self.assertEqual(texts(after[-RECORD:]), TEN.split())
                self.assertEqual(read(bak), after)
                self.assertEqual(sorted(os.listdir(mnt)),
                                 ["adresar.bak", "adresar.dat", "adresar.history"])


if __name__ == "__main__":
    unittest.main()
