"""The main menu, driven through a pseudo-terminal."""

import os
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ptyrun import ADRESAR, ENTER, ESC, MENU, UP, Session, run_without_terminal  # noqa: E402


class Menu(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def session(self):
        return Session([ADRESAR], cwd=self.dir.name)

    def test_keys_that_end_the_program_print_nothing_more(self):
        for name, key in [("0", b"0"), ("letter", b"x"), ("Esc", ESC), ("Enter", ENTER),
                          ("space", b" "), ("arrow", UP), ("F1", b"\x1bOP")]:
            with self.subTest(key=name), self.session() as s:
                s.expect(MENU)
                s.send(key)
                self.assertEqual(s.wait(), 0)
                self.assertEqual(s.output, MENU)
                self.assertEqual(s.terminal_mode(), s.original_mode)

    def test_digits_four_to_nine_do_nothing(self):
        with self.session() as s:
            s.expect(MENU)
            s.type_slowly(*[str(d).encode() for d in range(4, 10)])
            s.settle()
            self.assertEqual(s.output, MENU)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
            self.assertEqual(s.output, MENU)

    def test_operations_return_to_the_menu(self):
        with self.session() as s:
            s.expect(MENU)
            s.send(b"2")
            s.expect_count(MENU, 2)
            s.send(b"3")
            s.expect_count(MENU, 3)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
            self.assertEqual(s.output, MENU * 3)

    def test_without_a_controlling_terminal_it_ends_by_itself(self):
        code, output = run_without_terminal([ADRESAR], cwd=self.dir.name)
        self.assertEqual(code, 0)
        self.assertEqual(output, MENU)

    def test_terminal_settings_come_back_after_a_signal(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name), self.session() as s:
                s.expect(MENU)
                time.sleep(0.1)  # the program is now waiting for a key, in key mode
                self.assertNotEqual(s.terminal_mode(), s.original_mode)
                s.signal(sig)
                self.assertEqual(s.wait(), -sig)
                self.assertEqual(s.terminal_mode(), s.original_mode)


if __name__ == "__main__":
    unittest.main()
