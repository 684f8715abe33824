"""The key layer on a real pseudo-terminal, through a small program that prints each key code."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ptyrun import DOWN, ESC, KEYECHO, Session, key_codes, run_without_terminal  # noqa: E402


class Keys(unittest.TestCase):
    def run_keys(self, *chunks, gap=0.0, stdin=None):
        with Session([KEYECHO], stdin=stdin) as s:
            s.expect(b"READY\n")
            for chunk in chunks:
                s.send(chunk)
                if gap:
                    time.sleep(gap)
            s.send(b"q")
            self.assertEqual(s.wait(), 0)
            return key_codes(s.output), s.output

    def test_single_keys(self):
        cases = [
            ("Enter", b"\r", [(13, 0)]),
            ("Ctrl+C", b"\x03", [(3, 0)]),
            ("Backspace", b"\x7f", [(8, 0)]),
            ("lone Esc", ESC, [(27, 0)]),
            ("F7", b"\x1b[18~", [(0, 1), (65, 0)]),
            ("Up", b"\x1b[A", [(224, 1), (72, 0)]),
            ("Up app mode", b"\x1bOA", [(224, 1), (72, 0)]),
            ("unknown sequence", b"\x1b[1;5X", []),
        ]
        for name, key, expected in cases:
            with self.subTest(key=name):
                got, _ = self.run_keys(key, gap=0.15)
                self.assertEqual(got, expected + [(ord("q"), 0)])

    def test_bytes_a_few_milliseconds_apart_are_one_key(self):
        # The sender must keep the gaps small for the case to mean anything; on a loaded machine
        # a sleep can overrun, and such a try is repeated rather than judged.
        for _ in range(10):
            with Session([KEYECHO]) as s:
                s.expect(b"READY\n")
                sent = []
                for byte in (b"\x1b", b"[", b"B"):
                    s.send(byte)
                    sent.append(time.monotonic())
                    time.sleep(0.005)
                s.send(b"q")
                self.assertEqual(s.wait(), 0)
                if max(b - a for a, b in zip(sent, sent[1:])) > 0.015:
                    continue
                self.assertEqual(key_codes(s.output), [(224, 1), (80, 0), (ord("q"), 0)])
                return
        self.skipTest("could not send the bytes 5 ms apart on this machine")

    def test_a_burst_is_neither_echoed_nor_lost(self):
        got, output = self.run_keys(DOWN * 200)
        self.assertEqual([code for code, _ in got], [224, 80] * 200 + [ord("q")])
        # The second code is held back after every prefix.
        self.assertTrue(all(pressed == 1 for code, pressed in got if code == 224))
        self.assertNotIn(b"^[", output)
        self.assertNotIn(b"\x1b[B", output)

    def test_keys_come_from_the_terminal_with_standard_input_redirected(self):
        got, _ = self.run_keys(b"a", gap=0.05, stdin=subprocess.DEVNULL)
        self.assertEqual(got, [(ord("a"), 0), (ord("q"), 0)])

    def test_no_console_makes_the_read_fail(self):
        code, output = run_without_terminal([KEYECHO])
        self.assertEqual(code, 1)
        self.assertEqual(output, b"READY\nFAILED\n")


if __name__ == "__main__":
    unittest.main()
