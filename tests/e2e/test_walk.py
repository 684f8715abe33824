"""Browsing and deleting entries, driven through a pseudo-terminal; files checked byte by byte."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import (FolderTest, PLACEHOLDER, SAVE_QUESTION, Buffer, display, entry, files, read,  # noqa: E402
                  record, shown_entries, slots, write_book)
from ptyrun import ADRESAR, DOWN, ENTER, ESC, MENU, UP, Session  # noqa: E402

E = [record(*entry(n)) for n in range(1, 6)]


class Walk(FolderTest):
    def walk(self, choice, keys, book=None, end=ESC):
        """Runs a walk (2 browse, 3 delete) with keys then end; returns the entries shown."""
        if book is not None:
            write_book(self.dat, book)
        with Session([ADRESAR], cwd=self.dir) as s:
            s.expect(MENU)
            s.send(choice)
            for key in keys:
                s.send(key)
                s.settle(0.05)
            s.send(end)
            s.expect_count(MENU, 2)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
            self.output = s.output
        return shown_entries(s.output)

    def test_exact_display_of_an_entry(self):
        rec = record("Ing.", "Jan", "Novak", "Dlouha", "12", "11000", "jan@x.cz", "www.x.cz",
                     "123456789", "777888999")
        self.walk(b"2", [], [rec])
        self.assertEqual(self.output, MENU + b"Titul:Ing.\nJmeno:Jan\nPrijmeni:Novak\n"
                         b"Adresa:Dlouha\nCP.:12\nPSC:11000\nE-mail:jan@x.cz\nURL:www.x.cz\n"
                         b"Telefon:123456789\nMobil:777888999\n" + MENU)

    def test_walks_wrap_and_only_second_codes_72_and_80_move(self):
        d = [display(r) for r in E[:3]]
        cases = [
            # keys, entries shown (an arrow shows the current entry again for its prefix)
            ([DOWN], [0, 0, 1]),
            ([DOWN, DOWN, DOWN], [0, 0, 1, 1, 2, 2, 0]),
            ([UP], [0, 0, 2]),
            ([b"P", b"P", b"H"], [0, 1, 2, 1]),
            ([b"p", b"h", b"x", ENTER], [0, 0, 0, 0, 0]),
            ([b"\x1b[1;5A", b"\x1b[1;3B"], [0, 0, 0, 0, 0]),  # Ctrl+Up, Alt+Down do not move
        ]
        for keys, shown in cases:
            with self.subTest(keys=keys):
                self.assertEqual(self.walk(b"2", keys, E[:3]), [d[i] for i in shown])

    def test_one_entry_and_no_entries(self):
        self.assertEqual(self.walk(b"2", [UP, DOWN], E[:1]), [display(E[0])] * 5)
        for book in ([], None):
            with self.subTest(book="placeholder only" if book == [] else "missing"):
                if book is None and os.path.exists(self.dat):
                    os.remove(self.dat)
                for choice in (b"2", b"3"):
                    with Session([ADRESAR], cwd=self.dir) as s:
                        if book is not None:
                            write_book(self.dat, book)
                        s.expect(MENU)
                        s.send(choice)
                        s.expect_count(MENU, 2)
                        s.send(b"0")
                        self.assertEqual(s.wait(), 0)
                        self.assertEqual(s.output, MENU * 2)
        self.assertFalse(os.path.exists(self.bak))

    def test_slot_zero_is_never_shown_and_trailing_bytes_count_for_nothing(self):
        marked = record("SLOT0", "placeholder")
        write_book(self.dat, E[:2], placeholder=marked, trailing=b"x" * 200)
        shown = self.walk(b"2", [DOWN, DOWN, UP, UP])
        self.assertNotIn(b"SLOT0", self.output)
        self.assertEqual(set(shown), {display(E[0]), display(E[1])})

    def test_damaged_fields_stay_within_their_field(self):
        rec = bytearray(b"X" * 323)  # no terminator anywhere
        rec[0:4] = b"\x1b[2J"  # a terminal command in the title
        shown = self.walk(b"2", [], [bytes(rec)])
        self.assertEqual(shown, [display(bytes(rec))])
        self.assertIn(b"Titul:?[2JXX\nJmeno:" + b"X" * 21 + b"\n", self.output)
        self.assertIn(b"Mobil:" + b"X" * 149 + b"\n", self.output)

    def test_delete_middle_last_and_only(self):
        cases = [
            ("middle", E[:3], [DOWN], [E[0], E[2]]),
            ("last", E[:3], [UP], [E[0], E[1]]),
            ("first", E[:3], [], [E[1], E[2]]),
            ("only", E[:1], [], []),
        ]
        for name, book, keys, after in cases:
            with self.subTest(delete=name):
                self.walk(b"3", keys, book, end=ENTER)
                self.assertEqual(read(self.dat), PLACEHOLDER + b"".join(after))
                self.assertEqual(read(self.bak), read(self.dat))
                self.assertFalse(os.path.exists(self.dat + ".tmp"))
        # With only the placeholder left, a browse shows nothing.
        self.assertEqual(self.walk(b"2", []), [])

    def test_delete_keeps_a_marked_placeholder_and_drops_trailing_bytes(self):
        marked = record("SLOT0")
        write_book(self.dat, E[:3], placeholder=marked, trailing=b"tail")
        self.walk(b"3", [DOWN], end=ENTER)
        self.assertEqual(read(self.dat), marked + E[0] + E[2])

    def test_esc_leaves_both_files_untouched(self):
        write_book(self.dat, E[:3])
        before = read(self.dat)
        for choice in (b"2", b"3"):
            with self.subTest(choice=choice):
                self.walk(choice, [DOWN, UP, b"x"])
                self.assertEqual(read(self.dat), before)
                self.assertFalse(os.path.exists(self.bak))

    def test_an_entry_added_after_a_delete_keeps_the_last_record_the_delete_copied(self):
        # The records a delete copies pass through the record buffer; a field typed next keeps,
        # after its terminator, the bytes of the last of them.
        words = [w.encode() for w in "a b c d e f g h i j".split()]
        for deleted, last in ((0, 4), (4, 3)):
            with self.subTest(deleted=deleted + 1):
                write_book(self.dat, E)
                with Session([ADRESAR], cwd=self.dir) as s:
                    s.expect(MENU)
                    s.send(b"3")
                    for _ in range(deleted):
                        s.send(DOWN)
                        s.settle(0.05)
                    s.send(ENTER)
                    s.expect_count(MENU, 2)
                    s.send(b"1")
                    s.expect(b"Titul:")
                    s.send(b" ".join(words) + b"\r")
                    s.expect(SAVE_QUESTION)
                    s.send(b"a")
                    s.expect_count(MENU, 3)
                    s.send(b"0")
                    self.assertEqual(s.wait(), 0)
                buf = Buffer()
                buf.data[:] = E[last]
                kept = [r for i, r in enumerate(E) if i != deleted]
                self.assertEqual(slots(read(self.dat))[1:], kept + [buf.fill(words)])

    def test_a_file_beyond_the_16_bit_range(self):
        # 40,000 slots: the walk reaches slots 1..32766, a delete carries over every other slot.
        count = 40000
        book = [record(*entry(n)) for n in range(1, count)]
        shown = self.walk(b"2", [UP], book)
        self.assertEqual(shown, [display(book[0]), display(book[0]), display(book[32765])])
        self.walk(b"3", [UP], end=ENTER)
        after = slots(read(self.dat))
        self.assertEqual(len(after), count - 1)
        self.assertEqual(after[1:], book[:32765] + book[32766:])


if __name__ == "__main__":
    unittest.main()
