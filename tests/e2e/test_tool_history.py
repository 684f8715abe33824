"""The history of the book and its way back: every change, whoever makes it, is recorded in
adresar.history, and adresar-tool undo and restore bring back the book as it was, byte for byte.

The address book's delete in a pseudo-terminal undone; three tool changes undone one by one and
restored; 200 edits of a book of 5,000 entries walked back by 200 undos, the history growing with
what changed; a book copied over from elsewhere told by check and history, undone across only
with --force; the history as private as the book, and cleared on request."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import PLACEHOLDER, entry, read, record  # noqa: E402
from ptyrun import ADRESAR, DOWN, ENTER, MENU, Session  # noqa: E402
from tool import CZECH, ToolTest, czech, entries, texts  # noqa: E402

HISTORY = "adresar.history"
LINE = re.compile(r"^(\d+)  \d{4}-\d\d-\d\d \d\d:\d\d  (.+?)(?:  (\+\d+ −\d+ ~\d+.*|nedokončeno.*))?$")


class History(ToolTest):
    def book(self, records, folder=None):
        path = super().book(records, folder)
        os.chmod(path, 0o600)  # as private as a book should be, so that check finds nothing
        return path

    def ok(self, *args):
        code, out, err = self.tool(*args)
        self.assertEqual(code, 0, err.decode())
        return out.decode()

    def history(self):
        """The history's lines: (number, what made it, what it did and the names)."""
        lines = []
        for line in self.ok("history").splitlines():
            m = LINE.match(line)
            self.assertTrue(m, line)
            lines.append((int(m.group(1)), m.group(2), m.group(3) or ""))
        return lines

    def test_the_address_books_delete_undone_gives_the_book_back_byte_for_byte(self):
        book = [record(*entry(n)) for n in range(1, 6)]
        self.book(book)
        self.ok("add", "--jmeno", "Nový")  # a history before: the undo goes back one change only
        before = read(self.dat)
        with Session([ADRESAR], cwd=self.dir) as s:
            s.expect(MENU)
            s.send(b"3")
            s.send(DOWN)
            s.settle(0.05)
            s.send(ENTER)  # the second entry deleted, as the menu does, with no question
            s.expect_count(MENU, 2)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
        self.assertEqual(read(self.dat), PLACEHOLDER + book[0] + b"".join(book[2:]) +
                         before[6 * 323:])
        self.assertEqual(self.history()[0][1:], ("adresář (menu)", "+0 −1 ~0  t2 Jmeno2 "
                                                 "Prijmeni2 <m2@x.cz>"))
        out = self.ok("undo")
        self.assertIn("vrací se položka 2: t2 Jmeno2 Prijmeni2 <m2@x.cz>", out)
        self.assertEqual(read(self.dat), before)
        self.assertEqual(read(self.bak), before)
        self.assertEqual(self.ok("check"), "V pořádku.\n")

    def test_three_changes_undone_one_by_one_and_restored(self):
        self.book(CZECH[:2])
        books = [read(self.dat)]
        for args in (["add", "--jmeno", "Ota", "--email", "ota@x.cz"],
                     ["edit", "1", "--set", "telefon=+420 111"], ["delete", "2"]):
            self.ok(*args)
            books.append(read(self.dat))
        lines = self.history()
        self.assertEqual([(n, what) for n, what, _ in lines],
                         [(3, "adresar-tool delete"), (2, "adresar-tool edit"),
                          (1, "adresar-tool add")])
        self.assertEqual([did.split("  ")[0] for _, _, did in lines],
                         ["+0 −1 ~0", "+0 −0 ~1", "+1 −0 ~0"])
        shown = self.ok("history", "2")
        self.assertIn("změněna položka 1 (Ing. Jan Dvořák <jan@dvorak.cz>):\n"
                      "    Telefon: „+420222333444“ → „+420 111“\n", shown)
        dry = self.ok("undo", "--dry-run")
        self.assertIn("Zkouška nanečisto, nic nezměněno", dry)
        self.assertEqual(read(self.dat), books[3])
        for back in (2, 1, 0):
            self.ok("undo")
            self.assertEqual(read(self.dat), books[back])
            self.assertEqual(read(self.bak), books[back])
        code, _, err = self.tool("undo")
        self.assertEqual(code, 1)
        self.assertIn("starší změnu historie nemá", err.decode())
        # Restore goes forward and back; each is a change that an undo takes back.
        for n in (2, 3, 1):
            out = self.ok("restore", str(n))
            self.assertIn(f"jak byl po změně {n} ", out)
            self.assertEqual(read(self.dat), books[n])
        self.ok("undo")
        self.assertEqual(read(self.dat), books[3])
        self.assertEqual(self.history()[0][1], "adresar-tool undo (zpět před změnu 9)")
        code, _, err = self.tool("restore", "77")
        self.assertEqual(code, 2)
        self.assertIn("změna v historii není", err.decode())

    def test_two_hundred_undos_walk_back_two_hundred_edits(self):
        self.book([record(*entry(n)) for n in range(1, 5001)])  # 1.6 MB
        books = [read(self.dat)]
        for n in range(200):
            self.ok("edit", str(1 + n * 24), "--set", f"mobil=+420 {n:06d}")
            books.append(read(self.dat))
        # The history grows with what changed, not with the book.
        self.assertLess(os.path.getsize(os.path.join(self.dir, HISTORY)), 2 * 1024 * 1024 // 10)
        for back in range(199, -1, -1):
            self.ok("undo")
            self.assertTrue(read(self.dat) == books[back], f"undo back to {back}")
        self.assertLess(os.path.getsize(os.path.join(self.dir, HISTORY)), 2 * 1024 * 1024)
        self.assertEqual(self.ok("check"), "V pořádku.\n")

    def test_a_book_copied_over_is_told_and_undone_across_only_with_force(self):
        self.book(CZECH[:3])
        old_copy = read(self.dat)
        self.ok("edit", "3", "--set", "email=petr@x.cz")
        self.ok("delete", "1")
        with open(self.dat, "wb") as f:
            f.write(old_copy)  # an old adresar.dat copied over the book
        code, out, _ = self.tool("check")
        self.assertEqual(code, 1)
        self.assertIn("adresar.history: adresar.dat není, jak ho nechala poslední změna 2", out.decode())
        self.assertIn("undo přes toto místo jen s --force", self.ok("history"))
        code, _, err = self.tool("undo")
        self.assertEqual(code, 2)
        self.assertIn("po změně 2 byl adresář změněn jinak", err.decode())
        self.assertEqual(read(self.dat), old_copy)
        # The history goes on from the book as found.
        self.ok("add", "--jmeno", "Ota")
        self.ok("undo")
        self.assertEqual(read(self.dat), old_copy)
        # Forced, the delete of entry 1 is reversed on the book as found: nothing it takes away.
        out = self.ok("undo", "--force")
        self.assertIn("vrací se položka 1: Ing. Jan Dvořák", out)
        self.assertEqual(entries(self.dat), [CZECH[0]] + CZECH[:3])

    def test_the_history_is_as_private_as_the_book_and_cleared_on_request(self):
        self.book(CZECH[:2])
        os.chmod(self.dat, 0o640)
        self.ok("delete", "2")
        history = os.path.join(self.dir, HISTORY)
        self.assertEqual(os.stat(history).st_mode & 0o777, 0o640)
        self.assertIn("Říha".encode("cp852"), read(history))  # a deleted entry is in it
        self.assertEqual(self.ok("history", "--clear"), "Historie smazána.\n")
        self.assertNotIn("Říha".encode("cp852"), read(history))
        lines = self.history()
        self.assertEqual(len(lines), 1)
        self.assertEqual(lines[0][:2], (2, "adresar-tool history --clear: historie smazána"))
        code, _, err = self.tool("undo")
        self.assertEqual(code, 1)
        self.ok("add", "--jmeno", "Ota")
        self.assertEqual(self.history()[0][0], 3)  # the numbers go on


if __name__ == "__main__":
    unittest.main()
