"""Every system call that the tool's changes (add, edit --set, delete, add-email, merge) make on the
data files fails in turn, as the address book's own add and delete do in test_every_call.py.

The calls come from a trace of a real run of each command; each fails with EIO at its first,
middle and last occurrence, and a seek or tell at every occurrence. Whatever fails:

- the data file holds its old or its new content in full, byte for byte;
- a change that did not happen ends with exit status 2, the failure said on one line of standard
  error (the step, the file and the reason), and nothing on standard output says it happened;
- a change that happened says so (exit 0), except when the folder's sync after the rename fails
  (its open or the sync): the new content is then in place and the failure is said all the same;
- the backup holds the data file's records, and no temporary file is left;
- the history (adresar.history, a call on which fails in turn too) describes the book as it is,
  and an undo after it gives back a book that really was: the old one after a change that
  happened, else the one before the history's own change.

Then the command is killed at each of those calls: the book is old or new in full, and the
history again describes it and undoes to a book that was.

Each injection is checked to have hit the intended call (strace marks it INJECTED)."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import PLACEHOLDER, entry, read, record  # noqa: E402
from history import HISTORY, gaps, history_of_one_delete, tool  # noqa: E402
from syscalls import Calls  # noqa: E402
from tool import ENV, TOOL, czech  # noqa: E402

ENTRIES = [record(*entry(n)) for n in range(1, 701)]  # 226 KB: several reads and writes a file
NAMES = {"tmp": "adresar.dat.tmp", "bak": "adresar.bak", "dat": "adresar.dat", "dir": ".",
         "hist": HISTORY}
RUN_ENV = {**ENV, "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
# A failure said: a line of the tool's own, but for the closing word that nothing was done.
FAILURE = re.compile(rb"^adresar-tool: (?!nic nebylo)[^\n]*$", re.M)
MESSAGE = (b"From: =?UTF-8?Q?Ji=C5=99=C3=AD_Dvo=C5=99=C3=A1k?= <jd@firma.cz>\r\n"
           b"Subject: test\r\n\r\nbody\r\n")


def changed(slot, **texts):
    words = entry(slot)
    names = ["titul", "jmeno", "prijmeni", "adresa", "cp", "psc", "email", "url", "telefon", "mobil"]
    return record(*[texts.get(name, word) for name, word in zip(names, words)])


OLD = PLACEHOLDER + b"".join(ENTRIES)
EXTRA = record(*entry(701))  # deleted by the history's own change
HISTORY_BYTES = history_of_one_delete([PLACEHOLDER] + ENTRIES, EXTRA)
# Each command: its arguments, its standard input, the data file it leaves, and what standard
# output says when it worked.
COMMANDS = {
    "add": (["add", "--jmeno", "Novy", "--email", "novy@x.cz"], None,
            OLD + record("", "Novy", "", "", "", "", "novy@x.cz", "", "", ""), b"P\xc5\x99id\xc3\xa1na"),
    "edit": (["edit", "2", "--set", "email=jd@firma.cz"], None,
             PLACEHOLDER + ENTRIES[0] + changed(2, email="jd@firma.cz") + b"".join(ENTRIES[2:]),
             b"upravena"),
    "delete": (["delete", "2"], None, PLACEHOLDER + ENTRIES[0] + b"".join(ENTRIES[2:]),
               b"Vymaz\xc3\xa1na"),
    "add-email": (["add-email"], MESSAGE,
                  OLD + czech("", "Jiří", "Dvořák", "", "", "", "jd@firma.cz", "", "", ""),
                  b"P\xc5\x99id\xc3\xa1no"),
    # Entry 5 into entry 2, every field of 5's: two edits of one rewrite.
    "merge": (["merge", "2", "5", "--prefer", "B"], None,
              PLACEHOLDER + ENTRIES[0] + ENTRIES[4] + b"".join(ENTRIES[2:4] + ENTRIES[5:]),
              b"Slou\xc4\x8deno"),
}


class ToolEveryCall(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = os.path.join(tmp.name, "book")
        os.mkdir(self.dir)
        self.dat = os.path.join(self.dir, "adresar.dat")
        self.bak = os.path.join(self.dir, "adresar.bak")
        self.calls = Calls(self.dir, NAMES, os.path.join(tmp.name, "calls.log"))

    def prepare(self):
        for path, data in ((self.dat, OLD), (self.bak, OLD),
                           (os.path.join(self.dir, HISTORY), HISTORY_BYTES)):
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, 0o600)
        if os.path.exists(self.dat + ".tmp"):
            os.remove(self.dat + ".tmp")

    def run_tool(self, argv, data):
        proc = subprocess.run(argv, cwd=self.dir, env=RUN_ENV, input=data or b"",
                              capture_output=True, timeout=60)
        return proc.returncode, proc.stdout, proc.stderr

    def check(self, command, name, key, when, expected_args):
        args, data, new, success = COMMANDS[command]
        self.prepare()
        code, out, err = self.run_tool(self.calls.inject_argv(name, key, when, [TOOL, *args]), data)
        self.assertTrue(self.calls.hit(name, expected_args),
                        f"not the call meant: {self.calls.injected()}")
        content = read(self.dat)
        self.assertIn(content, (OLD, new), "the data file is neither old nor new")
        failures = FAILURE.findall(err)
        self.assertLessEqual(len(failures), 1, err)
        if content == OLD:
            self.assertEqual((code, len(failures)), (2, 1), f"a change that did not happen: {err!r}")
            self.assertNotIn(success, out)
        elif code != 0:
            # Only the folder's sync (its open, the sync) comes after the rename.
            self.assertEqual((code, len(failures), key), (2, 1, "dir"), err)
        else:
            self.assertEqual(failures, [])
            self.assertIn(success, out)
        self.assertTrue(read(self.bak) == content, "the backup differs from the data file")
        self.assertFalse(os.path.exists(self.dat + ".tmp"), "a temporary file was left")
        self.history_describes_the_book(content == new)

    def history_describes_the_book(self, is_new):
        self.assertEqual(gaps(self.dir), [])
        code, _, err = tool(self.dir, "undo")
        self.assertEqual(code, 0, err)
        self.assertTrue(read(self.dat) == (OLD if is_new else OLD + EXTRA),
                        "an undo gave back a book that never was")

    def traced_calls(self, command):
        args, data, new, _ = COMMANDS[command]
        self.prepare()
        code, _, err = self.run_tool(self.calls.trace_argv([TOOL, *args]), data)
        self.assertEqual(code, 0, err)
        self.assertTrue(read(self.dat) == new)
        return self.calls.by_call(self.calls.traced())

    def test_each_call_of_each_command_fails_in_turn(self):
        for command, (args, data, new, _) in COMMANDS.items():
            self.prepare()
            code, _, err = self.run_tool(self.calls.trace_argv([TOOL, *args]), data)
            self.assertEqual(code, 0, err)
            self.assertTrue(read(self.dat) == new)
            calls = self.calls.traced()
            tried = set()
            for (name, key), found in sorted(self.calls.by_call(calls).items()):
                for when, call_args in (found[i - 1] for i in
                                        self.calls.occurrences(name, len(found))):
                    with self.subTest(command=command, call=name, file=NAMES[key], when=when):
                        self.check(command, name, key, when, call_args)
                        tried.add(name)
            # The trace must have found the calls a rewrite is made of, or the sweep proves little.
            self.assertLessEqual({"openat", "flock", "ftruncate", "lseek", "read", "write", "fsync",
                                  "rename", "close", "fchmod", "newfstatat"}, tried, command)
            self.assertIn("hist", {key for _, key in self.calls.by_call(calls)}, command)

    def test_killed_at_each_call_of_each_command(self):
        for command, (args, data, new, _) in COMMANDS.items():
            for (name, key), found in sorted(self.traced_calls(command).items()):
                for when, _ in (found[i - 1] for i in self.calls.occurrences(name, len(found))):
                    with self.subTest(command=command, call=name, file=NAMES[key], when=when):
                        self.prepare()
                        code, _, _ = self.run_tool(self.calls.inject_argv(
                            name, key, when, [TOOL, *args], "signal=KILL"), data)
                        self.assertEqual(code, -signal.SIGKILL, "not killed at the call")
                        content = read(self.dat)
                        self.assertIn(content, (OLD, new), "the data file is neither old nor new")
                        self.history_describes_the_book(content == new)


if __name__ == "__main__":
    unittest.main()
