"""sync with the real sync program and server: the book synced with a folder that vdirsyncer
keeps in step with a Radicale server, and a second folder standing for a phone whose cards a
vCard library of its own changes. Each row of the sync's table, a new card from the phone with a
photo and an organisation, edits in the book of cards that carry what the book has no field for,
a conflict settled each way, and a sync with nothing to do writing nothing."""

import json
import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from carddav import Server, SyncProgram, phone  # noqa: E402
from tool import ToolTest, czech, entries, read, texts  # noqa: E402

PEOPLE = {
    "Dvořák": czech("Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000", "jan@dvorak.cz", "", "", ""),
    "Říha": czech("", "Květa", "Říha", "", "", "", "kveta@riha.cz", "", "", ""),
    "Nováková": czech("Mgr.", "Jana", "Nováková", "", "", "", "jana@novakova.cz", "", "", ""),
    "Svoboda": czech("", "Petr", "Svoboda", "", "", "", "petr@svoboda.cz", "", "", ""),
    "Černý": czech("", "Karel", "Černý", "", "", "", "karel@cerny.cz", "", "", ""),
    "Veselý": czech("", "Ota", "Veselý", "", "", "", "ota@vesely.cz", "", "", ""),
}


class Sync(ToolTest):
    def setUp(self):
        super().setUp()
        self.server = Server(self.tmp)
        self.addCleanup(self.server.stop)
        self.program = SyncProgram(self.tmp, self.server)
        self.cards = self.program.book
        self.phone = self.program.phone

    def sync(self, *args, code=0):
        result = self.tool("sync", *args, self.cards)
        self.assertEqual(result[0], code, result[2].decode())
        return result[1].decode(), result[2].decode()

    def start(self, people=PEOPLE):
        """The book, synced into a new folder, and through the server onto the phone."""
        self.book(list(people.values()))
        self.sync()
        self.program.discover()
        self.program.sync()
        self.assertEqual(len(os.listdir(self.phone)), len(people))

    def book_texts(self):
        return {t[2]: t for t in (texts(e) for e in entries(self.dat))}

    def card(self, name, folder=None):
        """The phone's library's reading of a card: its properties' values by name."""
        return json.loads(phone(folder or self.phone, "show", name))

    def card_file(self, name):
        """The file of the book's folder that holds name."""
        found = [f for f in os.listdir(self.cards)
                 if name.encode() in read(os.path.join(self.cards, f))]
        self.assertEqual(len(found), 1, found)
        return found[0]


class Rows(Sync):
    def test_each_row_of_the_table_through_the_server(self):
        self.start()
        dvorak_file = self.card_file("Dvořák")
        dvorak_uid = self.card("Dvořák", self.cards)["UID"]
        # First what the book has no field for: the phone adds a birthday and a note to Dvořák.
        phone(self.phone, "edit", "Dvořák", '{"bday": "1980-01-31", "note": "Pozn. z telefonu"}')
        self.program.sync()
        out, err = self.sync()
        self.assertEqual(self.book_texts()["Dvořák"], texts(PEOPLE["Dvořák"]))
        # Then a change on each side, as a day brings them.
        phone(self.phone, "edit", "Říha", '{"email": "kveta@nova.cz"}')     # card changed
        phone(self.phone, "delete", "Nováková")                             # card removed
        phone(self.phone, "delete", "Svoboda")                              # removed; changed in the book
        phone(self.phone, "edit", "Veselý", '{"email": "ota@jinde.cz"}')    # changed; deleted in the book
        phone(self.phone, "new", json.dumps({
            "fn": "Petra Malá", "n": ["Malá", "Petra"], "email": "petra@mala.cz",
            "org": "Firma s.r.o.", "tel_cell": "+420603111222", "photo": True,
            "uid": "phone-petra"}))                                           # a new card
        self.program.sync()
        self.tool("edit", str(self.slot("Dvořák")), "--set", "telefon=+420222333444")  # changed
        self.tool("edit", str(self.slot("Svoboda")), "--set", "mobil=+420777000111")
        self.tool("delete", str(self.slot("Černý")))                                 # deleted
        self.tool("delete", str(self.slot("Veselý")))
        code, out_add, _ = self.tool("add", "--jmeno", "Ivan", "--prijmeni", "Nový", "--email",
                                     "ivan@novy.cz")                                 # a new entry
        self.assertEqual(code, 0)
        before_slots = [t[2] for t in (texts(e) for e in entries(self.dat))]
        out, err = self.sync()
        self.program.sync()

        book = self.book_texts()
        # unchanged | card changed: the entry takes the card's texts, in its own slot.
        self.assertEqual(book["Říha"][6], "kveta@nova.cz")
        # unchanged | card removed: the entry is deleted.
        self.assertNotIn("Nováková", book)
        # changed | card removed: the card is written again, and it is said.
        self.assertIn("Svoboda", book)
        self.assertEqual(self.card("Svoboda")["TEL"], ["+420777000111"])
        self.assertIn("karta " + self.card_file("Svoboda"), err)
        self.assertIn("se zapíše znovu", err)
        # deleted | unchanged: the card is removed, on the phone too.
        self.assertFalse(any("Černý".encode() in read(os.path.join(self.phone, f))
                             for f in os.listdir(self.phone)))
        # deleted | card changed: the entry comes back from the card, and it is said.
        self.assertEqual(book["Veselý"][6], "ota@jinde.cz")
        self.assertIn("položka se vrací", err)
        # new entry: a new card, on the phone too.
        self.assertEqual(self.card("Ivan Nový")["EMAIL"], ["ivan@novy.cz"])
        # new card: a new entry; its photo and organisation stay on the card, told once.
        self.assertEqual(book["Malá"][1:3] + book["Malá"][6:7] + book["Malá"][9:],
                         ["Petra", "Malá", "petra@mala.cz", "+420603111222"])
        self.assertIn("ORG", err)
        self.assertIn("PHOTO", err)
        malá = self.card("Malá", self.cards)
        self.assertEqual(malá["ORG"], ["['Firma s.r.o.']"])
        self.assertEqual(malá["PHOTO"], self.card("Malá")["PHOTO"])
        # changed | unchanged: the card is updated in its file, with its UID, keeping the
        # birthday and the note the phone gave it; the phone sees both.
        self.assertEqual(self.card_file("Dvořák"), dvorak_file)
        dvorak = self.card("Dvořák")
        self.assertEqual((dvorak["UID"], dvorak["TEL"]), (dvorak_uid, ["+420222333444"]))
        self.assertEqual((dvorak["BDAY"], dvorak["NOTE"]), (["1980-01-31"], ["Pozn. z telefonu"]))
        # Entries kept their slots; what was added came last.
        after = [t[2] for t in (texts(e) for e in entries(self.dat))]
        kept = [n for n in before_slots if n in after]
        self.assertEqual(after[:len(kept)], kept)
        # One summary line a side.
        self.assertEqual(len(out.splitlines()), 2, out)
        # The losses of a card are told at its first sync only.
        _, err = self.sync()
        self.assertNotIn("PHOTO", err)

    def slot(self, surname):
        return [texts(e)[2] for e in entries(self.dat)].index(surname) + 1


class Conflicts(Sync):
    def test_a_conflict_changes_neither_side_until_settled(self):
        self.start({k: PEOPLE[k] for k in ("Dvořák", "Říha")})
        for prefer, wins in ((None, None), ("folder", "jd@telefon.cz"), ("book", "jd@adresar.cz")):
            with self.subTest(prefer=prefer):
                phone(self.phone, "edit", "Dvořák", '{"email": "jd@telefon.cz"}')
                self.program.sync()
                self.tool("edit", "1", "--set", "email=jd@adresar.cz")
                if prefer is None:
                    before_card = read(os.path.join(self.cards, self.card_file("Dvořák")))
                    out, err = self.sync(code=1)
                    self.assertIn("konflikt: položka 1 (Ing. Jan Dvořák <jd@adresar.cz>)", err)
                    self.assertIn("E-mail: adresář „jd@adresar.cz“, složka „jd@telefon.cz“", err)
                    self.assertEqual(self.book_texts()["Dvořák"][6], "jd@adresar.cz")
                    self.assertEqual(read(os.path.join(self.cards, self.card_file("Dvořák"))),
                                     before_card)
                    # Still a conflict at the next sync, until it is settled.
                    self.sync(code=1)
                    continue
                self.sync("--prefer", prefer)
                self.program.sync()
                self.assertEqual(self.book_texts()["Dvořák"][6], wins)
                self.assertEqual(self.card("Dvořák")["EMAIL"], [wins])


class Quiet(Sync):
    def test_a_sync_with_nothing_to_do_writes_nothing(self):
        self.start()
        self.sync()  # the cards the server gave back are learnt once
        looked = {}
        for folder in (self.cards, self.dir):
            for name in os.listdir(folder):
                st = os.stat(os.path.join(folder, name))
                looked[name] = (st.st_ino, st.st_mtime_ns, st.st_size)
        out, err = self.sync()
        self.assertEqual(err, "")
        self.assertIn("0 karet zapsáno, 0 odstraněno, 6 beze změny", out)
        for folder in (self.cards, self.dir):
            for name in os.listdir(folder):
                st = os.stat(os.path.join(folder, name))
                self.assertEqual(looked.get(name), (st.st_ino, st.st_mtime_ns, st.st_size), name)

    def test_the_folder_is_made_private_and_its_parent_must_exist(self):
        self.book([PEOPLE["Dvořák"]])
        made = os.path.join(self.tmp, "new-folder")
        code, out, err = self.tool("sync", made)
        self.assertEqual(code, 0, err)
        self.assertEqual(stat.S_IMODE(os.stat(made).st_mode), 0o700)
        self.assertEqual(len(os.listdir(made)), 1)
        code, _, err = self.tool("sync", os.path.join(self.tmp, "no", "such"))
        self.assertEqual(code, 2)
        self.assertIn("nelze vytvořit složku", err.decode())

    def test_a_dry_run_names_a_missing_folder_by_its_absolute_path(self):
        self.book([PEOPLE["Dvořák"]])
        tmp = os.path.realpath(self.tmp)
        book = os.path.realpath(self.dir)
        # (the folder as given, from the book's folder or with -C, and where it is)
        for given, c, absolute in ((os.path.join(tmp, "new"), None, os.path.join(tmp, "new")),
                                   (os.path.join(tmp, "no", "such"), None,
                                    os.path.join(tmp, "no", "such")),
                                   (os.path.join(tmp, "x", "..", "y", "."), None,
                                    os.path.join(tmp, "y")),
                                   ("cards", None, os.path.join(book, "cards")),
                                   (os.path.join(tmp, "new"), book, os.path.join(tmp, "new")),
                                   ("cards", book, os.path.join(book, "cards"))):
            with self.subTest(given=given, c=c):
                args = ["-C", c] if c else []
                code, out, err = self.tool(*args, "sync", "--dry-run", given,
                                           cwd=tmp if c else self.dir)
                self.assertEqual(code, 0, err.decode())
                self.assertIn(f"Zkouška nanečisto, nic nezměněno. složka {absolute}: 1 karta "
                              "zapsána", out.decode())
                self.assertFalse(os.path.exists(absolute))

    def test_an_edit_leaves_a_state_under_another_name_alone(self):
        # A stale copy of the state under a name of the states' own form (a backup, say) must
        # not be written over the folder's state when an edit is noted.
        self.book([PEOPLE["Dvořák"], PEOPLE["Říha"]])
        self.sync()
        [state] = [f for f in os.listdir(self.dir) if f.startswith("adresar.sync-")
                   and not f.endswith("-lock")]
        stale = os.path.join(self.dir, "adresar.sync-0000000000000000")
        with open(stale, "wb") as f:
            f.write(read(os.path.join(self.dir, state)))
        self.tool("add", "--jmeno", "Ota", "--prijmeni", "Veselý")
        self.sync()
        for slot in ("1", "3"):
            self.assertEqual(self.tool("edit", slot, "--set", "telefon=222333444")[0], 0)
        self.sync()
        self.sync()
        self.assertEqual(sorted(self.book_texts()), ["Dvořák", "Veselý", "Říha"])
        self.assertEqual(len(os.listdir(self.cards)), 3)

    def test_a_dry_run_says_what_would_change_and_writes_nothing(self):
        self.start()
        phone(self.phone, "edit", "Říha", '{"email": "kveta@nova.cz"}')
        self.program.sync()
        self.tool("delete", "1")
        self.tool("edit", "2", "--set", "telefon=222333444")
        self.tool("add", "--jmeno", "Ota", "--prijmeni", "Nový")
        files = {f: read(os.path.join(self.cards, f)) for f in os.listdir(self.cards)}
        book = self.snapshot()
        out, _ = self.sync("--dry-run")
        self.assertIn("adresář: položka 1 (Květa Říha <kveta@riha.cz>) vezme texty karty", out)
        # The entry's label in the case its sentence needs.
        self.assertRegex(out, r"složka: karta \S+ dostane texty položky 2 \(Mgr. Jana Nováková")
        self.assertRegex(out, r"složka: karta \S+ pro položku 6 \(Ota Nový")
        self.assertIn("bude odstraněna (položka byla v adresáři vymazána)", out)
        self.assertIn("Zkouška nanečisto, nic nezměněno. adresář: 0 položek přidáno, 1 změněna", out)
        self.assertEqual({f: read(os.path.join(self.cards, f)) for f in os.listdir(self.cards)},
                         files)
        self.assertEqual(self.snapshot(), book)


class Undone(Sync):
    def test_a_syncs_deletions_undone_come_back_as_cards_at_the_next_sync(self):
        self.start()
        # The phone deletes two contacts (a slip); the sync takes that into the book.
        phone(self.phone, "delete", "Nováková")
        phone(self.phone, "delete", "Svoboda")
        self.program.sync()
        before = read(self.dat)
        self.sync()
        self.assertNotIn("Nováková", self.book_texts())
        code, out, err = self.tool("history")
        self.assertEqual(code, 0, err)
        self.assertIn(f"adresar-tool sync {self.cards}  +0 −2 ~0", out.decode())
        # The sync's change undone: both entries back, byte for byte.
        code, out, err = self.tool("undo")
        self.assertEqual(code, 0, err)
        self.assertIn("vrací se položka", out.decode())
        self.assertEqual(read(self.dat), before)
        # The next sync takes them to the folder as new entries of the book, and the sync
        # program on to the server and the phone.
        out, _ = self.sync()
        self.assertIn("2 karty zapsány", out)
        self.program.sync()
        for name in ("Nováková", "Svoboda"):
            self.assertEqual(self.card(name)["EMAIL"], [texts(PEOPLE[name])[6]])
        self.assertEqual(len(os.listdir(self.phone)), len(PEOPLE))
        self.assertEqual(sorted(self.book_texts()), sorted(PEOPLE))


if __name__ == "__main__":
    unittest.main()
