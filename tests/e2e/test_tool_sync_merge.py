"""merge of entries synced with cards, through the real sync program and server: two entries of
one person, a birthday on the one card and a note and a second e-mail on the other, merged; after
the sync and vdirsyncer's, one card on the server with all of it and the other card gone from the
server and the phone; a second sync changes nothing. A merge undone before the sync leaves both
cards as they were; an entry never synced merged with a synced one keeps the synced card."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from carddav import phone  # noqa: E402
from test_tool_sync import Sync  # noqa: E402
from tool import czech, entries, read, texts  # noqa: E402

PEOPLE = {
    "Dvořák": czech("Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000", "jan@dvorak.cz", "", "", ""),
    "Dvorak": czech("", "Jan", "Dvorak", "", "", "", "", "", "+420777111222", ""),
    "Říha": czech("", "Květa", "Říha", "", "", "", "kveta@riha.cz", "", "", ""),
}


class Merged(Sync):
    def server_cards(self):
        """The cards the server holds, by the names they have on the phone."""
        folder = os.path.join(self.server.storage, "collection-root", "test", "adresar")
        return sorted(f for f in os.listdir(folder) if f.endswith(".vcf"))

    def merge(self, *args, code=0):
        result = self.tool("merge", *args)
        self.assertEqual(result[0], code, result[2].decode())
        return result[1].decode(), result[2].decode()

    def phone_edits(self, both=True):
        """The phone gives each card of the person what the other lacks, and the sync takes
        them back to the book."""
        if both:
            phone(self.phone, "edit", "Dvořák", '{"bday": "1980-01-31"}')
        phone(self.phone, "edit", "Dvorak",
              '{"note": "Potkali jsme se v Brně", "email_more": "jd@prace.cz"}')
        self.program.sync()
        self.sync()
        self.assertEqual(self.book_texts()["Dvorak"][6], "jd@prace.cz")

    def test_two_synced_entries_merged_become_one_card_with_all_both_had(self):
        self.start(PEOPLE)
        self.phone_edits()
        dvorak_file = self.card_file("Dvořák")
        uid = self.card("Dvořák", self.cards)["UID"]
        # The e-mails differ: A's is kept, B's stays on the card.
        out, err = self.merge("1", "2", "--prefer", "A")
        self.assertIn("Telefon: „“ → „+420777111222“ (z položky B)", out)
        self.assertEqual([texts(e)[2] for e in entries(self.dat)], ["Dvořák", "Říha"])
        out, err = self.sync()
        self.assertEqual(err, "")  # no conflict, nothing lost to tell of
        self.assertIn("1 karta zapsána, 1 odstraněna", out)
        self.program.sync()
        # One card of the person, in the file and with the UID of A's, on the server and on the
        # phone: the book's texts, the birthday from A's card, the note and the second e-mail
        # from B's.
        self.assertEqual(len(self.server_cards()), 2)
        self.assertEqual(len(os.listdir(self.phone)), 2)
        self.assertEqual(sorted(os.listdir(self.cards)),
                         sorted([dvorak_file, self.card_file("Říha")]))
        card = self.card("Dvořák")
        self.assertEqual(card["UID"], [uid[0]])
        self.assertEqual(card["BDAY"], ["1980-01-31"])
        self.assertEqual(card["NOTE"], ["Potkali jsme se v Brně"])
        self.assertEqual(card["EMAIL"], ["jan@dvorak.cz", "jd@prace.cz"])
        self.assertEqual(card["TEL"], ["+420777111222"])
        self.assertEqual(self.book_texts()["Dvořák"],
                         texts(czech("Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000",
                                     "jan@dvorak.cz", "", "+420777111222", "")))
        # A second sync, after the sync program's, changes nothing on either side.
        looked = {f: read(os.path.join(self.cards, f)) for f in os.listdir(self.cards)}
        book = self.snapshot()
        out, err = self.sync()
        self.assertEqual(err, "")
        self.assertIn("0 karet zapsáno, 0 odstraněno, 2 beze změny", out)
        self.assertEqual({f: read(os.path.join(self.cards, f)) for f in os.listdir(self.cards)},
                         looked)
        self.assertEqual(self.snapshot(), book)

    def test_a_merge_undone_before_the_sync_leaves_both_cards(self):
        self.start(PEOPLE)
        self.phone_edits()
        cards = {f: read(os.path.join(self.cards, f)) for f in os.listdir(self.cards)}
        book = read(self.dat)
        self.merge("2", "1", "--prefer", "B", "--set", "email=jd@prace.cz")  # B before A
        self.assertEqual(self.tool("undo")[0], 0)
        self.assertEqual(read(self.dat), book)
        out, err = self.sync()
        self.assertEqual(err, "")
        self.assertIn("0 karet zapsáno, 0 odstraněno, 3 beze změny", out)
        self.assertEqual({f: read(os.path.join(self.cards, f)) for f in os.listdir(self.cards)},
                         cards)

    def test_an_entry_never_synced_merged_with_a_synced_one_keeps_its_card(self):
        self.start({k: PEOPLE[k] for k in ("Dvorak", "Říha")})
        self.phone_edits(both=False)
        dvorak_file = self.card_file("Dvorak")
        code, _, err = self.tool("add", "--jmeno", "Jan", "--prijmeni", "Dvořák", "--email",
                                 "jd@prace.cz", "--adresa", "Dlouhá", "--cp", "12")
        self.assertEqual(code, 0, err)
        self.merge("3", "1", "--prefer", "A")
        out, err = self.sync()
        self.assertEqual(err, "")
        self.assertIn("1 karta zapsána, 0 odstraněno", out)
        self.program.sync()
        self.assertEqual(sorted(os.listdir(self.cards)),
                         sorted([dvorak_file, self.card_file("Říha")]))
        card = self.card("Dvořák")
        self.assertEqual(card["NOTE"], ["Potkali jsme se v Brně"])
        self.assertEqual(card["TEL"], ["+420777111222"])
        self.assertEqual(len(self.server_cards()), 2)


if __name__ == "__main__":
    unittest.main()
