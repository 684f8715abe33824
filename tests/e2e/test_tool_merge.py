"""duplicates, merge and what leads to them, as a user runs them: the groups of a book that holds
one person two and three times and people who only share a landline or a company e-mail; a merge
without a conflict, one refused without a choice and settled by --prefer and by --set, one asked
field by field at a terminal in tmux; each undone by undo; import naming the entry a new one is
likely the same as; find and mutt-query finding a telephone number by its digits."""

import os
import shlex
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxpane import Pane  # noqa: E402
from tool import TOOL, ToolTest, czech, entries, read, texts  # noqa: E402

# (titul, jmeno, prijmeni, adresa, cp, psc, email, url, telefon, mobil)
BOOK = [
    czech("Ing.", "Jan", "Novák", "Dlouhá", "12", "11000", "Jan.Novak@Firma.cz", "", "", ""),
    czech("", "Jana", "Nováková", "Dlouhá", "12", "11000", "", "", "222333444", ""),
    czech("", "Novak", "Jan", "", "", "", "jan.novak@firma.cz", "", "+420 777 111 222", ""),
    czech("", "Petr", "Kos", "", "", "", "info@firma.cz", "", "", ""),
    czech("", "Pavel", "Sova", "", "", "", "info@firma.cz", "", "", ""),
    czech("", "Šárka", "Říhová", "", "", "", "", "", "", "603 111 222"),
    czech("Mgr.", "Sarka", "Rihova", "", "", "", "sarka@rihova.cz", "", "", ""),
    czech("", "Jan", "Novák", "", "", "", "", "", "222 333 444", "777111222"),
]


class Duplicates(ToolTest):
    def test_the_groups_of_one_person_and_never_two_people(self):
        self.book(BOOK)
        code, out, err = self.tool("duplicates")
        self.assertEqual(code, 0, err)
        self.assertEqual(out.decode().splitlines(), [
            "1 3 8: Ing. Jan Novák <Jan.Novak@Firma.cz>; Novak Jan <jan.novak@firma.cz>; "
            "Jan Novák (1 a 3: stejné jméno, stejný e-mail; 1 a 8: stejné jméno, nic jiného se "
            "neliší)",
            "6 7: Šárka Říhová; Mgr. Sarka Rihova <sarka@rihova.cz> (stejné jméno, nic jiného se "
            "neliší)",
        ])
        # Jana Nováková shares the address and the landline of Jan Novák, Petr Kos and Pavel
        # Sova a company e-mail: none of them is in a group.
        # A book without any: exit 1, said.
        self.book(BOOK[3:5] + BOOK[1:2])
        code, out, err = self.tool("duplicates")
        self.assertEqual((code, out), (1, b""))
        self.assertIn("žádné položky", err.decode())


class Merge(ToolTest):
    def setUp(self):
        super().setUp()
        self.book(BOOK)
        self.before = self.snapshot()

    def merge(self, *args, code=0):
        result = self.tool("merge", *args)
        self.assertEqual(result[0], code, result[2].decode())
        return result[1].decode(), result[2].decode()

    def undone(self, before_data):
        code, out, err = self.tool("undo")
        self.assertEqual(code, 0, err)
        self.assertEqual(read(self.dat), before_data)

    def test_without_a_conflict_every_text_of_both_and_undone(self):
        # Jan Novák with two telephones (8) and Ing. Jan Novák at his address (1): no field
        # where both have different texts.
        data = read(self.dat)
        out, _ = self.merge("8", "1")
        book = [texts(e) for e in entries(self.dat)]
        self.assertEqual(len(book), 7)
        # B (slot 1) was before A: A moved down to 7; every text of both.
        self.assertEqual(book[6], ["Ing.", "Jan", "Novák", "Dlouhá", "12", "11000",
                                   "Jan.Novak@Firma.cz", "", "222 333 444", "777111222"])
        self.assertEqual(book[0], texts(BOOK[1]))  # the later entries moved down
        self.assertIn("jsou položka 7", out)
        self.assertIn("Titul: „“ → „Ing.“ (z položky B)", out)
        code, history, _ = self.tool("history")
        self.assertIn("adresar-tool merge  +0 −1 ~1", history.decode())
        self.undone(data)

    def test_a_conflict_refused_without_a_choice_then_settled(self):
        data = read(self.dat)
        out, err = self.merge("1", "3", code=2)
        self.assertEqual(out, "")
        self.assertIn("položky 1 a 3 se liší; pole s různými texty:", err)
        self.assertIn("jmeno: A „Jan“, B „Novak“", err)
        self.assertIn("prijmeni: A „Novák“, B „Jan“", err)
        self.assertIn("email: A „Jan.Novak@Firma.cz“, B „jan.novak@firma.cz“", err)
        self.assertIn("--prefer A, --prefer B nebo --set", err)
        self.assertEqual(self.snapshot(), self.before)
        # A dry run says what would be, and writes nothing.
        out, _ = self.merge("1", "3", "--prefer", "B", "--dry-run")
        self.assertIn("Zkouška nanečisto", out)
        self.assertIn("E-mail: „Jan.Novak@Firma.cz“ → „jan.novak@firma.cz“ (z položky B)", out)
        self.assertEqual(self.snapshot(), self.before)
        # --prefer A: A's texts where both differ, B's where A has none.
        self.merge("1", "3", "--prefer", "A")
        self.assertEqual(texts(entries(self.dat)[0]),
                         ["Ing.", "Jan", "Novák", "Dlouhá", "12", "11000", "Jan.Novak@Firma.cz",
                          "", "+420 777 111 222", ""])
        self.undone(data)
        # --set decides a field, --prefer the rest; a text the field cannot hold is refused as
        # add refuses it, and nothing changes.
        out, err = self.merge("1", "3", "--prefer", "A", "--set", "email=" + "x" * 31, code=2)
        self.assertIn("E-mail", err)
        self.assertEqual(read(self.dat), data)
        self.merge("1", "3", "--set", "email=jan.novak@firma.cz", "--set", "jmeno=Jan",
                   "--set", "prijmeni=Novák")
        self.assertEqual(texts(entries(self.dat)[0])[6:9],
                         ["jan.novak@firma.cz", "", "+420 777 111 222"])
        self.undone(data)

    def test_wrong_slots_are_refused(self):
        for args, said in ((["1"], "dvě čísla"), (["1", "1"], "sebou samou"),
                           (["1", "99"], "99")):
            with self.subTest(args=args):
                _, err = self.merge(*args, code=2)
                self.assertIn(said, err)
        self.assertEqual(self.snapshot(), self.before)

    def test_asked_field_by_field_at_a_terminal(self):
        data = read(self.dat)
        command = f"{shlex.quote(os.path.abspath(TOOL))} merge 1 3"
        with Pane(command, self.dir, env={"LANG": "C.UTF-8"}, size=(100, 30)) as pane:
            pane.wait_for(lambda lines: any("se liší v poli Jmeno" in line for line in lines))
            screen = pane.screen()
            self.assertIn("  A  Jan", screen)
            self.assertIn("  B  Novak", screen)
            pane.text("x")  # neither: asked again
            pane.keys("Enter")
            pane.wait_for(lambda lines: any("Odpovězte A, nebo B" in line for line in lines))
            pane.text("a")
            pane.keys("Enter")
            pane.wait_for(lambda lines: any("v poli Prijmeni" in line for line in lines))
            pane.text("A")
            pane.keys("Enter")
            pane.wait_for(lambda lines: any("v poli E-mail" in line for line in lines))
            pane.text("B")
            pane.keys("Enter")
            self.assertEqual(pane.wait_exit(), 0)
            self.assertTrue(any("Sloučeno" in line for line in pane.settled_history()))
        self.assertEqual(texts(entries(self.dat)[0])[1:3] + texts(entries(self.dat)[0])[6:7],
                         ["Jan", "Novák", "jan.novak@firma.cz"])
        self.undone(data)


class Hints(ToolTest):
    def test_import_names_the_entry_a_new_one_is_likely_the_same_as(self):
        self.book(BOOK[:2])
        cards = self.path("new.vcf", (
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Novak;Jan;;;\r\nFN:Jan Novak\r\n"
            "EMAIL:JAN.NOVAK@firma.cz\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nováková;Jana;;;\r\nFN:Jana Nováková\r\n"
            "TEL:+420 222 333 444\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Veselý;Ota;;;\r\nFN:Ota Veselý\r\n"
            "TEL:+420 222 333 444\r\nEND:VCARD\r\n"))
        for dry in (True, False):
            with self.subTest(dry_run=dry):
                code, out, err = self.tool("import", *(["--dry-run"] if dry else []), cards)
                self.assertEqual(code, 0, err)
                lines = out.decode().splitlines()
                self.assertEqual(lines[1:], [
                    "Jan Novak <JAN.NOVAK@firma.cz> (položka 3): možná totéž co položka 1",
                    "Jana Nováková (položka 4): možná totéž co položka 2",
                    "(sloučí je adresar-tool merge A B; všechny takové ukáže adresar-tool "
                    "duplicates)"])
                # Ota Veselý only shares Jana Nováková's landline: no hint.
                self.assertFalse(any("Veselý" in line for line in lines), lines)
        self.assertEqual(len(entries(self.dat)), 5)


class Telephones(ToolTest):
    def test_find_and_mutt_query_compare_numbers_by_their_digits(self):
        self.book(BOOK)
        for word, slots in (("777111222", [3, 8]), ("+420777111222", [3, 8]),
                            ("00420 222 333 444", [2, 8]), ("777 111 222", [3, 8]),
                            ("222333", [2, 8])):
            with self.subTest(word=word):
                code, out, _ = self.tool("find", word)
                self.assertEqual(code, 0)
                found = [int(line.split()[1]) for line in out.decode().splitlines()
                         if line.startswith("Položka")]
                self.assertEqual(found, slots)
        code, out, _ = self.tool("mutt-query", "777111222")
        self.assertEqual(code, 0)
        self.assertEqual(out.decode().splitlines()[1:],
                         ["jan.novak@firma.cz\tNovak Jan\t+420 777 111 222"])


if __name__ == "__main__":
    unittest.main()
