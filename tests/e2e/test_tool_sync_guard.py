"""The sync's guard, with the real sync program and server: a sync that would empty one side
because the other vanished or was emptied (the folder removed or moved, every or most cards gone,
adresar.dat removed or replaced by an empty book) is refused with exit status 2 and writes
nothing on either side: every file of the book's folder (the book, its backup, the sync's state)
and of the folder of cards keeps its bytes, its inode and its time. `--force-delete` goes
through with it; `--dry-run` shows what would be deleted and that it would be refused; a sync
that deletes a few goes on as it always did."""

import os
import shutil
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from carddav import phone  # noqa: E402
from test_tool_sync import Sync  # noqa: E402
from tool import czech, entries, read, texts  # noqa: E402

SURNAMES = ["Dvořák", "Říha", "Nováková", "Svoboda", "Černý", "Veselý", "Horák", "Kučera",
            "Marek", "Pokorný"]
TEN = {s: czech("", f"Jan{i}", s, "", "", "", f"j{i}@adresar.cz", "", "", "")
       for i, s in enumerate(SURNAMES)}
EXTRA = czech("", "Ota", "Navíc", "", "", "", "", "", "", "")


class Guard(Sync):
    def start(self, people=TEN):
        """Ten entries written by the tool (adresar.bak then holds them too), synced into a new
        folder and through the server onto the phone."""
        self.book(list(people.values()) + [EXTRA])
        self.assertEqual(self.tool("delete", str(len(people) + 1))[0], 0)
        self.assertEqual(read(self.bak), read(self.dat))
        super().start(people)
        self.sync()  # the cards the server gave back are learnt once

    def sides(self):
        """Every file of the book's folder and of the folder of cards: its bytes, inode and time
        of its last change (a file written again with the same bytes is told apart too); None
        for a folder that does not exist."""
        out = {}
        for folder in (self.dir, self.cards):
            if not os.path.isdir(folder):
                out[folder] = None
                continue
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                st = os.stat(path)
                out[path] = (read(path), st.st_ino, st.st_mtime_ns)
        return out

    def refused(self, *args, folder=None):
        """A sync that must be refused: exit status 2, nothing changed; its standard error."""
        before = self.sides()
        code, out, err = self.tool("sync", *args, folder or self.cards)
        err = err.decode()
        self.assertEqual(code, 2, err)
        self.assertIn("synchronizace odmítnuta, nezměněno nic:", err)
        self.assertIn("sync --force-delete", err)
        self.assertEqual(out, b"")
        self.assertEqual(self.sides(), before)
        return err

    def state_pairs(self):
        [state] = [f for f in os.listdir(self.dir)
                   if f.startswith("adresar.sync-") and not f.endswith("-lock")]
        return read(os.path.join(self.dir, state)).decode().count("\npair\t")

    def surnames(self):
        return sorted(texts(e)[2] for e in entries(self.dat)) if os.path.exists(self.dat) else []

    def remove_cards(self, names):
        for name in names:
            os.remove(os.path.join(self.cards, self.card_file(name)))


class FolderSide(Guard):
    def test_a_folder_gone_is_not_made_again(self):
        self.start()
        shutil.rmtree(self.cards)
        err = self.refused()
        self.assertIn(f"složka {self.cards} chybí (minulá synchronizace v ní spárovala 10 karet)",
                      err)
        self.assertIn("sync by ji vytvořil znovu a z adresáře vymazal 10 položek", err)
        self.assertIn("nepřipojený disk", err)
        self.assertFalse(os.path.exists(self.cards))
        # The same folder named another way, and with its parent gone too (a moved ~/.contacts):
        # its state is found all the same.
        parent = os.path.dirname(self.cards)
        for name in ("../contacts/adresar/", "../contacts/./adresar",
                     "../contacts/x/../adresar"):
            with self.subTest(name=name):
                self.assertIn("minulá synchronizace v ní spárovala 10 karet",
                              self.refused(folder=name))
        os.rename(parent, parent + "-moved")
        self.assertIn(f"složka {self.cards} chybí", self.refused())
        self.assertFalse(os.path.exists(parent))
        os.rename(parent + "-moved", parent)
        # Told to, the sync empties the book and makes the folder again.
        out, _ = self.sync("--force-delete")
        self.assertIn("10 vymazáno", out)
        self.assertEqual(self.surnames(), [])
        self.assertEqual(stat.S_IMODE(os.stat(self.cards).st_mode), 0o700)
        self.assertEqual(os.listdir(self.cards), [])
        self.assertEqual(self.state_pairs(), 0)

    def test_every_card_gone(self):
        self.start()
        self.remove_cards(SURNAMES)
        err = self.refused()
        self.assertIn(f"ve složce {self.cards} chybí 10 karet (minulá synchronizace jich "
                      "spárovala 10);\n  sync by z adresáře vymazal 10 položek.", err)
        out, _ = self.sync("--force-delete")
        self.assertIn("10 vymazáno", out)
        self.assertEqual(self.surnames(), [])
        self.assertEqual(self.state_pairs(), 0)

    def test_most_cards_gone_on_the_phone(self):
        self.start()
        for name in SURNAMES[:6]:
            phone(self.phone, "delete", name)
        self.program.sync()
        self.assertEqual(len(os.listdir(self.cards)), 4)
        err = self.refused()
        self.assertIn("chybí 6 karet (minulá synchronizace jich spárovala 10)", err)
        self.assertIn("sync by z adresáře vymazal 6 položek", err)
        out, _ = self.sync("--force-delete")
        self.assertIn("6 vymazáno", out)
        self.assertEqual(self.surnames(), sorted(SURNAMES[6:]))
        self.assertEqual(self.state_pairs(), 4)


class BookSide(Guard):
    def test_the_book_gone(self):
        self.start()
        os.remove(self.dat)
        err = self.refused()
        self.assertIn("adresar.dat chybí (minulá synchronizace spárovala 10 položek);\n"
                      "  sync by ze složky odstranil 10 karet.", err)
        self.assertIn("cp adresar.bak adresar.dat", err)
        self.assertFalse(os.path.exists(self.dat))
        out, _ = self.sync("--force-delete")
        self.assertIn("10 odstraněno", out)
        self.assertEqual(os.listdir(self.cards), [])
        self.assertEqual(self.state_pairs(), 0)

    def test_the_book_emptied(self):
        self.start()
        for emptied in (b"", bytes(323)):  # a file of nothing, and a book of no entries
            with self.subTest(size=len(emptied)):
                with open(self.dat, "wb") as f:
                    f.write(emptied)
                err = self.refused()
                self.assertIn("v adresáři chybí 10 položek (minulá synchronizace jich spárovala "
                              "10);\n  sync by ze složky odstranil 10 karet.", err)
                # The backup still holds the book: the way back is said.
                self.assertIn("cp adresar.bak adresar.dat", err)
        out, _ = self.sync("--force-delete")
        self.assertIn("10 odstraněno", out)
        self.assertEqual(os.listdir(self.cards), [])
        self.assertEqual(self.state_pairs(), 0)


class AFewGoOn(Guard):
    def test_a_few_deletions_on_each_side_go_on(self):
        self.start()
        for name in SURNAMES[:2]:
            phone(self.phone, "delete", name)
        self.program.sync()
        for _ in range(3):  # the last three entries
            self.assertEqual(self.tool("delete", str(len(entries(self.dat))))[0], 0)
        out, _ = self.sync()
        self.assertIn("2 vymazány", out)
        self.assertIn("3 odstraněny", out)
        self.assertEqual(self.surnames(), sorted(SURNAMES[2:7]))
        self.program.sync()
        self.assertEqual(len(os.listdir(self.phone)), 5)
        # More than half of what is paired, but fewer than five: 3 cards of 5 removed go on.
        self.remove_cards(SURNAMES[2:5])
        before = len(entries(self.dat))
        self.sync()
        self.assertEqual(len(entries(self.dat)), before - 3)

    def test_exactly_half_goes_on(self):
        self.start()
        self.remove_cards(SURNAMES[:5])
        out, _ = self.sync()
        self.assertIn("5 vymazáno", out)
        self.assertEqual(self.surnames(), sorted(SURNAMES[5:]))

    def test_a_state_that_paired_nothing_guards_nothing(self):
        # An empty book synced with an empty folder: the folder gone is made again, and the
        # book missing altogether takes the folder's cards, as at a first sync.
        self.book([])
        self.sync()
        os.rmdir(self.cards)
        self.sync()
        self.assertTrue(os.path.isdir(self.cards))
        os.remove(self.dat)
        phone(self.cards, "new", '{"fn": "Petra Malá", "n": ["Malá", "Petra"], "uid": "p1"}')
        self.sync()
        self.assertEqual(self.surnames(), ["Malá"])


class DryRun(Guard):
    def test_a_dry_run_shows_the_deletions_and_the_refusal(self):
        self.start()
        self.remove_cards(SURNAMES)
        before = self.sides()
        for force in (False, True):
            with self.subTest(force=force):
                args = ["sync", "--dry-run"] + (["--force-delete"] if force else [])
                code, out, err = self.tool(*args, self.cards)
                out, err = out.decode(), err.decode()
                self.assertEqual(code, 0 if force else 2, err)
                lines = [line for line in out.splitlines() if "bude vymazána" in line]
                self.assertEqual(len(lines), 10, out)
                self.assertIn("(Jan0 Dvořák <j0@adresar.cz>) bude vymazána (karta", out)
                self.assertIn("Zkouška nanečisto, nic nezměněno. adresář: 0 položek přidáno, "
                              "0 změněno, 10 vymazáno", out)
                if force:
                    self.assertEqual(err, "")
                else:
                    self.assertIn("bez --force-delete by sync byl odmítnut:\n  ve složce", err)
                self.assertEqual(self.sides(), before)

    def test_a_dry_run_of_a_folder_gone(self):
        self.start()
        shutil.rmtree(self.cards)
        before = self.sides()
        code, out, err = self.tool("sync", "--dry-run", self.cards)
        self.assertEqual(code, 2, err)
        self.assertEqual(out.decode().count("bude vymazána (karta"), 10)
        self.assertIn(f"složka {self.cards} chybí", err.decode())
        self.assertEqual(self.sides(), before)
        self.assertFalse(os.path.exists(self.cards))

    def test_a_dry_run_of_a_book_gone(self):
        self.start()
        os.remove(self.dat)
        before = self.sides()
        code, out, err = self.tool("sync", "--dry-run", self.cards)
        self.assertEqual(code, 2, err)
        self.assertEqual(out.decode().count("bude odstraněna (položka byla v adresáři vymazána)"),
                         10)
        self.assertIn("adresar.dat chybí", err.decode())
        self.assertEqual(self.sides(), before)


if __name__ == "__main__":
    unittest.main()
