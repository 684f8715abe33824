"""A sync stopped anywhere and run again: killed at each system call it makes on files, or with
each call failing, it ends exactly where one uninterrupted sync ends. The book, the folder of
cards and the state are compared byte for byte with that end (the state's record of each card
file's inode and time aside, which a file written again cannot keep).

The sync has a change on each side of every kind: cards changed, removed and new in the folder,
entries edited, deleted and added in the book. The calls come from a trace of a real run
(strace), so that a call added later is covered too. After each, the history describes the book,
and an undo gives back a book that really was: the book before the sync, or the one the stopped
run left."""

import collections
import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import entry, read, record  # noqa: E402
from history import gaps  # noqa: E402
from syscalls import CALL_RE, STRACE, STRING_RE  # noqa: E402
from tool import ENV, TOOL  # noqa: E402

RUN_ENV = {**ENV, "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
FD_PATH = re.compile(r"\d+<([^>]*)>")
DATA_CALLS = ("read", "pread64", "readv", "preadv", "write", "pwrite64", "writev", "pwritev")
CARD_READ = re.compile(r'openat\([^,]*, "([^"]*\.vcf)", O_RDONLY')
FACTS = re.compile(r"^(pair\t[^\t]*\t[^\t]*\t[^\t]*\t)[^\t]*\t", re.M)


class Folders:
    """The book's folder and the folder of cards, at fixed places so that the state's name and
    its record of the folder stay the same from run to run; and a snapshot to put back."""

    def __init__(self, root):
        self.root = root
        self.book = os.path.join(root, "book")
        self.cards = os.path.join(root, "cards")
        self.saved = os.path.join(root, "saved")

    def tool(self, *args, argv_prefix=(), data=None):
        proc = subprocess.run([*argv_prefix, TOOL, "-C", self.book, *args], env=RUN_ENV,
                              input=data, capture_output=True, timeout=120)
        return proc.returncode, proc.stdout, proc.stderr

    def save(self):
        shutil.rmtree(self.saved, ignore_errors=True)
        os.mkdir(self.saved)
        for folder in (self.book, self.cards):
            shutil.copytree(folder, os.path.join(self.saved, os.path.basename(folder)))

    def restore(self):
        for folder in (self.book, self.cards):
            shutil.rmtree(folder)
            shutil.copytree(os.path.join(self.saved, os.path.basename(folder)), folder)

    def contents(self):
        """Every file of both folders with its bytes, the states' card facts left out; the
        sync's lock file, which holds nothing, aside, and the history, which holds the time of
        each run (it is checked on its own)."""
        out = {}
        for folder in (self.book, self.cards):
            for name in sorted(os.listdir(folder)):
                if name in ("adresar.sync-lock", "adresar.history"):
                    continue
                data = read(os.path.join(folder, name))
                if name.startswith("adresar.sync-"):
                    data = FACTS.sub(r"\1", data.decode()).encode()
                out[os.path.basename(folder) + "/" + name] = data
        return out


def change_card(path, old, new):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data.replace(old, new))


class SyncFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        f = cls.folders = Folders(cls.tmp.name)
        os.mkdir(f.book)
        with open(os.path.join(f.book, "adresar.dat"), "wb") as out:
            out.write(bytes(323))
            for n in range(1, 31):
                out.write(record(*entry(n)))
        code, _, err = f.tool("sync", f.cards)
        assert code == 0, err
        # A change on each side of every kind.
        cards = sorted(os.listdir(f.cards))
        by_surname = {}
        for name in cards:
            text = read(os.path.join(f.cards, name))
            by_surname[re.search(rb"N:(Prijmeni\d+);", text).group(1).decode()] = name
        # A card with a second e-mail the book never has, learnt by a sync; the book then
        # empties its e-mail, and the card's second one is what the card gives after the merge.
        change_card(os.path.join(f.cards, by_surname["Prijmeni7"]), b"END:VCARD",
                    b"EMAIL;TYPE=HOME:druhy@x.cz\r\nEND:VCARD")
        code, _, err = f.tool("sync", f.cards)
        assert code == 0, err
        change_card(os.path.join(f.cards, by_surname["Prijmeni3"]), b"m3@x.cz", b"m3@jinde.cz")
        change_card(os.path.join(f.cards, by_surname["Prijmeni4"]), b"END:VCARD",
                    b"NOTE:pozn\xc3\xa1mka\r\nBDAY:1990-02-03\r\nEND:VCARD")
        os.remove(os.path.join(f.cards, by_surname["Prijmeni5"]))
        os.remove(os.path.join(f.cards, by_surname["Prijmeni6"]))  # and edited in the book
        with open(os.path.join(f.cards, "phone-1.vcf"), "wb") as out:
            out.write(b"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-1\r\nFN:Petra Mal\xc3\xa1\r\n"
                      b"N:Mal\xc3\xa1;Petra;;;\r\nORG:Firma\r\nEMAIL:petra@mala.cz\r\nEND:VCARD\r\n")
        for args in (["edit", "6", "--set", "mobil=600000006"], ["edit", "7", "--set", "email="],
                     ["edit", "8", "--set", "telefon=+420 800"],
                     ["delete", "10"], ["delete", "11"],
                     ["add", "--jmeno", "Nový", "--email", "novy@x.cz"]):
            code, _, err = f.tool(*args)
            assert code == 0, err
        f.save()
        cls.before = f.contents()
        # The end one uninterrupted sync reaches.
        code, out, err = f.tool("sync", f.cards)
        assert code == 0, err
        cls.expected = f.contents()
        f.restore()
        # Its calls on files.
        log = cls.log = os.path.join(cls.tmp.name, "trace.log")
        code, _, err = f.tool("sync", f.cards, argv_prefix=(
            STRACE, "-f", "-y", "-o", log, "-e", "trace=%file,%desc"))
        assert code == 0, err
        # Each call's occurrences among the calls of its name (what strace's when= counts), and
        # those that act on the two folders: a descriptor or a path in them, or a path relative
        # to the book's folder, where the tool works. The dynamic loader's are no sync's.
        seen = {}
        cls.calls = {}
        with open(log, errors="replace") as trace:
            for line in trace:
                m = CALL_RE.match(line)
                if not m or m.group(1) == "execve":
                    continue
                name, args = m.group(1), m.group(2)
                seen[name] = seen.get(name, 0) + 1
                fds = FD_PATH.findall(args)
                # The strings of a read or a write are the data, not a path.
                strings = [] if name in DATA_CALLS else STRING_RE.findall(args)
                if (any(p.startswith(f.root) for p in fds + strings)
                        or any(not p.startswith("/") for p in strings)):
                    cls.calls.setdefault(name, []).append(seen[name])
        f.restore()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_each_card_is_read_once(self):
        # The cards changed or new in the folder, and those merged with an entry edited in the
        # book: the plan reads the first, the changes the second, none is read twice.
        opened = collections.Counter()
        with open(self.log, errors="replace") as trace:
            for line in trace:
                m = CARD_READ.search(line)
                if m and m.group(1).startswith(os.path.realpath(self.folders.cards)):
                    opened[os.path.basename(m.group(1))] += 1
        self.assertGreaterEqual(len(opened), 5, opened)
        self.assertEqual({name: n for name, n in opened.items() if n != 1}, {})

    def stopped_then_run_again(self, action, name, when):
        f = self.folders
        f.restore()
        prefix = (STRACE, "-f", "-o", "/dev/null", "-e", f"trace={name}",
                  "-e", f"inject={name}:{action}:when={when}")
        stopped = f.tool("sync", f.cards, argv_prefix=prefix)
        self.after_stop = f.contents()
        again = f.tool("sync", f.cards)
        return stopped, again

    def history_describes_the_book(self):
        f = self.folders
        self.assertEqual(gaps(f.book), [])
        code, _, err = f.tool("undo")
        self.assertEqual(code, 0, err.decode())
        self.assertIn(read(os.path.join(f.book, "adresar.dat")),
                      (self.before["book/adresar.dat"], self.after_stop["book/adresar.dat"]),
                      "an undo gave back a book that never was")

    def test_killed_at_each_call_and_run_again(self):
        self.assertGreater(len(self.calls.get("rename", [])), 3, "the trace found no card written")
        for name, occurrences in sorted(self.calls.items()):
            for when in occurrences:
                with self.subTest(call=name, when=when):
                    stopped, again = self.stopped_then_run_again("signal=KILL", name, when)
                    self.assertEqual(again[0], 0, again[2].decode())
                    self.assertEqual(self.folders.contents(), self.expected)
                    self.history_describes_the_book()

    def test_each_call_failing_is_said_and_a_run_again_ends_the_same(self):
        for name, occurrences in sorted(self.calls.items()):
            for when in sorted({occurrences[0], occurrences[len(occurrences) // 2],
                                occurrences[-1]}):
                with self.subTest(call=name, when=when):
                    stopped, again = self.stopped_then_run_again(
                        f"error={errno.errorcode[errno.EIO]}", name, when)
                    code, _, err = stopped
                    self.assertIn(code, (0, 1, 2), err.decode())
                    if code != 0:
                        self.assertIn(b"adresar-tool: ", err)  # said
                    # Each file as it was, or as the sync leaves it: nothing half done. (The
                    # note of the cards being put in place stays for the run again.)
                    for path, data in self.after_stop.items():
                        if path.endswith(".written"):
                            continue
                        self.assertIn(data, (self.before.get(path), self.expected.get(path)), path)
                    self.assertEqual(again[0], 0, again[2].decode())
                    self.assertEqual(self.folders.contents(), self.expected)
                    self.history_describes_the_book()


if __name__ == "__main__":
    unittest.main()
