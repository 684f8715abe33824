"""Adding entries, driven through a pseudo-terminal; files checked byte by byte."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import (FolderTest, PLACEHOLDER, SAVE_QUESTION, Buffer, entry, files, read, record,  # noqa: E402
                  write_book)
from ptyrun import ADRESAR, CTRL_D, DOWN, ENTER, ESC, F7, MENU, UP, Session  # noqa: E402

LABELS_LINE = b"Titul:Jmeno:Prijmeni:Adresa:CP.:PSC:E-mail:URL:Telefon:Mobil:"
ENDED = b"Vstup skoncil, polozka nebyla ulozena\n"
TOOL = os.environ.get("ADRESAR_TOOL_EXE", "build/adresar-tool")


class AddTest(FolderTest):
    def add(self, s, lines, answer=b"a", menus=2):
        s.send(b"1")
        s.expect_count(b"Titul:", menus - 1)
        for line in lines:
            s.send(line + b"\r")
        s.expect_count(SAVE_QUESTION, menus - 1)
        s.send(answer)
        s.expect_count(MENU, menus)

    def quit(self, s):
        s.send(b"0")
        self.assertEqual(s.wait(), 0)

    def assert_book(self, *records):
        self.assertEqual(read(self.dat), PLACEHOLDER + b"".join(records))
        self.assertEqual(read(self.bak), read(self.dat))


class Add(AddTest):
    def test_first_add_to_a_missing_and_to_an_empty_file(self):
        for start in ("missing", "empty", "shorter than a record"):
            with self.subTest(start=start):
                for f in (self.dat, self.bak):
                    if os.path.exists(f):
                        os.remove(f)
                if start == "empty":
                    open(self.dat, "wb").close()
                if start == "shorter than a record":
                    with open(self.dat, "wb") as f:
                        f.write(b"\x55" * 100)
                line = b" ".join(w.encode() for w in entry(1))
                with self.session() as s:
                    s.expect(MENU)
                    self.add(s, [line])
                    self.quit(s)
                # The typed line is echoed; the other labels follow at once, then the save
                # question, and the menu continues its line.
                self.assertEqual(s.output, MENU + b"Titul:" + line + b"\n" + LABELS_LINE[6:]
                                 + SAVE_QUESTION + MENU)
                self.assert_book(record(*entry(1)))
                self.assertFalse(os.path.exists(self.dat + ".tmp"))

    def test_second_add_appends_and_keeps_earlier_bytes_after_terminators(self):
        buf = Buffer()
        first = buf.fill([w.encode() for w in entry(1234)])
        second = buf.fill([b"a", b"b", b"c", b"d", b"e", b"f", b"g", b"h", b"i", b"j"])
        with self.session() as s:
            s.expect(MENU)
            self.add(s, [b" ".join(w.encode() for w in entry(1234))])
            self.add(s, [b"a b c d e f g h i j"], menus=3)
            self.quit(s)
        self.assert_book(first, second)

    def test_discard_leaves_files_untouched(self):
        write_book(self.dat, [record(*entry(1))])
        before = read(self.dat)
        with self.session() as s:
            s.expect(MENU)
            self.add(s, [b"1 2 3 4 5 6 7 8 9 10"], answer=b"n")
            self.add(s, [b"1 2 3 4 5 6 7 8 9 10"], answer=b"N", menus=3)
            self.quit(s)
        self.assertEqual(read(self.dat), before)
        self.assertFalse(os.path.exists(self.bak))

    def test_answer_keys(self):
        # Other keys are ignored silently; either case of A saves; F7's second code is 'A'.
        for name, keys in [("ignored then a", [ENTER, ESC, b"x", UP, b" ", b"a"]),
                           ("upper-case A", [b"A"]), ("F7", [F7])]:
            with self.subTest(keys=name):
                for f in (self.dat, self.bak):
                    if os.path.exists(f):
                        os.remove(f)
                with self.session() as s:
                    s.expect(MENU)
                    s.send(b"1")
                    s.expect(b"Titul:")
                    s.send(b"1 2 3 4 5 6 7 8 9 10\r")
                    s.expect(SAVE_QUESTION)
                    for key in keys[:-1]:
                        s.send(key)
                        s.settle(0.1)
                    self.assertTrue(s.output.endswith(SAVE_QUESTION))
                    s.send(keys[-1])
                    s.expect_count(MENU, 2)
                    self.quit(s)
                self.assert_book(record(*[str(i) for i in range(1, 11)]))

    def test_words_across_lines_blank_lines_and_long_words(self):
        long_mobile = b"9" * 200
        lines = [b"", b"   ", b"Doktorka Jana", b"", b"NovakovaSvobodovaDvorakova\tDlouha",
                 b"123456 12345 x@y.cz", b"u", b"t " + long_mobile]
        with self.session() as s:
            s.expect(MENU)
            self.add(s, lines)
            self.quit(s)
        self.assert_book(record(b"Dokto", b"Jana", b"NovakovaSvobodovaDvo", b"Dlouha", b"12345",
                                b"12345", b"x@y.cz", b"u", b"t", b"9" * 148))

    def test_fields_filled_exactly_end_with_their_terminator(self):
        words = [b"A" * 5, b"B" * 20, b"C" * 20, b"D" * 30, b"E" * 5, b"F" * 5, b"G" * 30,
                 b"H" * 30, b"I" * 20, b"J" * 148]
        with self.session() as s:
            s.expect(MENU)
            self.add(s, [b" ".join(words)])
            self.quit(s)
        rec = read(self.dat)[323:]
        self.assertEqual(rec, b"".join(w + b"\0" for w in words))

    def test_words_after_the_tenth_field_start_the_next_add(self):
        with self.session() as s:
            s.expect(MENU)
            self.add(s, [b"1 2 3 4 5 6 7 8 9 10 11 12"])
            # The menu's keys come from the console, not from the pending words.
            s.send(b"1")
            s.expect(b"Titul:Jmeno:Prijmeni:", timeout=5)
            s.send(b"c d e f g h i j\r")
            s.expect_count(SAVE_QUESTION, 2)
            s.send(b"a")
            s.expect_count(MENU, 3)
            self.quit(s)
        buf = Buffer()
        first = buf.fill([str(i).encode() for i in range(1, 11)])
        second = buf.fill([b"11", b"12", b"c", b"d", b"e", b"f", b"g", b"h", b"i", b"j"])
        self.assert_book(first, second)

    def test_standard_input_ending_early_saves_nothing(self):
        write_book(self.dat, [record(*entry(1))])
        before = read(self.dat)
        words = os.path.join(self.dir, "words")
        with open(words, "wb") as f:
            f.write(b"Ing Jan Novak\n")
        with open(words, "rb") as stdin, self.session(stdin=stdin) as s:
            s.expect(MENU)
            s.send(b"1")
            s.expect_count(MENU, 2)
            self.assertIn(b"Titul:Jmeno:Prijmeni:Adresa:\nVstup skoncil, polozka nebyla ulozena\n"
                          + MENU, s.output)
            self.quit(s)
        self.assertEqual(read(self.dat), before)
        self.assertFalse(os.path.exists(self.bak))

    def test_a_full_file_refuses_the_add(self):
        with open(self.dat, "wb") as f:
            f.truncate(32767 * 323)
        before_size = os.path.getsize(self.dat)
        with self.session() as s:
            s.expect(MENU)
            self.add(s, [b"1 2 3 4 5 6 7 8 9 10"])
            self.assertIn(SAVE_QUESTION + b"\nSoubor adresar.dat je plny (32767 polozek), "
                          b"polozka nebyla ulozena\n" + MENU, s.output)
            self.quit(s)
        self.assertEqual(os.path.getsize(self.dat), before_size)
        self.assertEqual(read(self.dat), bytes(before_size))

    def test_permissions_and_symbolic_link_are_kept(self):
        real = os.path.join(self.dir, "real.dat")
        write_book(real, [record(*entry(1))])
        os.chmod(real, 0o640)
        os.symlink("real.dat", self.dat)
        with self.session() as s:
            s.expect(MENU)
            self.add(s, [b" ".join(w.encode() for w in entry(2))])
            self.quit(s)
        self.assertTrue(os.path.islink(self.dat))
        self.assertEqual(os.stat(real).st_mode & 0o7777, 0o640)
        self.assertEqual(read(real), PLACEHOLDER + record(*entry(1)) + record(*entry(2)))
        self.assertEqual(read(self.bak), read(real))


class TypedAtTheTerminal(AddTest):
    """Field words typed at the terminal itself, in its line mode."""

    def type_entry(self, s, line, adds):
        """Starts add number `adds` and types its ten words; waits for the save question."""
        s.wait_for_key_mode()
        s.send(b"1")
        s.expect_count(b"Titul:", adds)
        s.send(line + b"\r")
        s.expect_count(SAVE_QUESTION, adds - self.ended)

    def end_input(self, s, adds, typed=b"", ends=1):
        """Starts add number `adds`, types `typed` and ends the input with Ctrl+D."""
        s.wait_for_key_mode()
        s.send(b"1")
        s.expect_count(b"Titul:", adds)
        s.send(typed + CTRL_D * ends)
        self.ended += 1
        s.expect_count(ENDED + MENU, self.ended)

    def test_an_end_typed_at_a_field_ends_that_add_only(self):
        # (what is typed before the end, how many Ctrl+D it takes, what the buffer then holds):
        # a Ctrl+D after a part of a line hands that part over, the next one ends the input.
        cases = [
            ("at the first field", b"", 1, []),
            ("after three words", b"Ing Jan Novak\r", 1, [b"Ing", b"Jan", b"Novak"]),
            ("inside a word", b"Ing Jan No", 2, [b"Ing", b"Jan", b"No"]),
        ]
        for name, typed, ends, held in cases:
            with self.subTest(name):
                for f in (self.dat, self.bak):
                    if os.path.exists(f):
                        os.remove(f)
                self.ended = 0
                buf = Buffer()
                with self.session() as s:
                    s.expect(MENU)
                    self.end_input(s, 1, typed, ends)
                    buf.fill(held)
                    # The next add reads its words again, from the terminal.
                    self.type_entry(s, b"1 2 3 4 5 6 7 8 9 10", 2)
                    s.send(b"a")
                    s.expect_count(MENU, 3)
                    self.end_input(s, 3)
                    self.type_entry(s, b"k l m n o p q r s t", 4)
                    s.send(b"a")
                    s.expect_count(MENU, 5)
                    self.quit(s)
                self.assertEqual(s.output.count(ENDED), 2)
                first = buf.fill([str(i).encode() for i in range(1, 11)])
                second = buf.fill(b"k l m n o p q r s t".split())
                self.assert_book(first, second)

    def test_keys_typed_into_a_field_are_no_text(self):
        # Each field's line, with keys that send escape sequences among the letters, and what
        # the field keeps of it.
        left, right, home, end = b"\x1b[D", b"\x1b[C", b"\x1b[H", b"\x1b[F"
        lines = [
            (b"Ign" + left + left, b"Ign"),
            (ESC + b"Jan", b"Jan"),  # Esc followed by a letter, as Alt+J sends it too
            (b"No" + UP + DOWN + b"vak" + right, b"Novak"),
            (home + b"Ulice" + end + b"\x1b[3~", b"Ulice"),  # Delete
            (b"12" + F7 + b"\x1bOP", b"12"),  # F1 of the vt100 keypad
            (b"\x1b[5~" + b"60200" + b"\x1b[1;5C", b"60200"),  # Page Up, Ctrl+Right
            (b"a@b.cz" + ESC + ESC, b"a@b.cz"),
            (b"www" + b"\x1b[2~" + b".x.cz", b"www.x.cz"),  # Insert
            (b"123" + ESC, b"123"),
            (b"777" + b"\x1b[?25h" + b"888", b"777888"),  # a sequence that is no key
        ]
        self.ended = 0
        with self.session() as s:
            s.expect(MENU)
            s.send(b"1")
            s.expect(b"Titul:")
            for typed, _ in lines:
                s.send(typed + ENTER)
            s.expect(SAVE_QUESTION)
            s.send(b"a")
            s.expect_count(MENU, 2)
            self.quit(s)
        self.assert_book(record(*[kept for _, kept in lines]))
        # The tool finds nothing wrong with what the address book wrote.
        tool = subprocess.run([TOOL, "check"], cwd=self.dir, capture_output=True,
                              env={**os.environ, "LANG": "C.UTF-8"})
        self.assertEqual((tool.returncode, tool.stdout.decode()), (0, "V pořádku.\n"))


if __name__ == "__main__":
    unittest.main()
