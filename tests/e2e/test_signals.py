"""Signals and the terminal: a resized window, a closed terminal, SIGHUP and SIGTERM during a
walk, during field input and during a rewrite, and Ctrl+Z with a later `fg`. After each the
terminal is back in its own mode and the data file holds its old or its new content in full."""

import fcntl
import os
import signal
import struct
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from bigfile import copy_equal, sparse_book  # noqa: E402
from book import (RECORD, SAVE_QUESTION, Buffer, display, entry, files, read,  # noqa: E402
                  record, shown_entries, write_book)
from ptyrun import ADRESAR, DOWN, ENTER, ESC, MENU, Session  # noqa: E402

FOREGROUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "foreground.py")
E = [record(*entry(n)) for n in range(1, 4)]
TEN = b"a b c d e f g h i j"


def wait_for(condition, what, timeout=10.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"waited for {what}")
        time.sleep(0.002)


def process_state(pid):
    """The one-letter state of a process: T when it is stopped."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def key_mode(mode):
    return not mode[3] & (termios.ICANON | termios.ECHO | termios.ISIG)


def resize(s, rows, cols):
    """Changes the window's size; the system tells the program with SIGWINCH."""
    fcntl.ioctl(s.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


class Signals(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.dir = self.tmp.name
        self.dat, self.bak = files(self.dir)

    def book_with_backup(self):
        write_book(self.dat, E)
        write_book(self.bak, E)
        return read(self.dat), read(self.bak)

    def assert_untouched(self, dat, bak):
        self.assertEqual(read(self.dat), dat)
        self.assertEqual(read(self.bak), bak)
        self.assertFalse(os.path.exists(self.dat + ".tmp"))

    def start(self, s, phase):
        """Takes the program to the phase in which the signal is to come."""
        s.expect(MENU)
        if phase == "walk":
            s.send(b"2")
            s.expect(b"Mobil:")
        else:
            s.send(b"1")
            s.expect(b"Titul:")
            s.send(b"Ing. Jan Nov")  # half a line typed
        time.sleep(0.1)  # the program waits for the key or the line

    def test_resized_window_during_a_walk_and_during_field_input(self):
        write_book(self.dat, E)
        with Session([ADRESAR], cwd=self.dir) as s:
            s.expect(MENU)
            s.send(b"2")
            s.expect(b"Mobil:")
            for rows, cols in ((10, 30), (50, 200), (1, 1), (24, 80)):
                resize(s, rows, cols)
                time.sleep(0.02)
            s.settle(0.1)
            self.assertEqual(shown_entries(s.output), [display(E[0])])  # a resize is no key
            self.assertTrue(key_mode(s.terminal_mode()))
            s.send(DOWN)
            s.expect_count(b"Mobil:", 3)
            s.send(ESC)
            s.expect_count(MENU, 2)
            s.send(b"1")
            s.expect(b"Titul:")
            s.send(TEN[:6])
            for rows, cols in ((10, 30), (24, 80)):
                resize(s, rows, cols)
                time.sleep(0.02)
            s.send(TEN[6:] + b"\r")
            s.expect(SAVE_QUESTION)
            s.send(b"a")
            s.expect_count(MENU, 3)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
            self.assertEqual(s.terminal_mode(), s.original_mode)
        self.assertEqual(shown_entries(s.output), [display(E[0])] * 2 + [display(E[1])])
        buf = Buffer()
        buf.data[:] = E[1]  # the entry last shown is still in the record buffer
        self.assertEqual(read(self.dat), b"".join([bytes(RECORD)] + E + [buf.fill(TEN.split())]))

    def test_hangup_and_terminate_during_a_walk_and_during_field_input(self):
        dat, bak = self.book_with_backup()
        for phase in ("walk", "field input"):
            for sig in (signal.SIGHUP, signal.SIGTERM):
                with self.subTest(phase=phase, signal=sig.name), Session([ADRESAR],
                                                                         cwd=self.dir) as s:
                    self.start(s, phase)
                    self.assertEqual(key_mode(s.terminal_mode()), phase == "walk")
                    s.signal(sig)
                    self.assertEqual(s.wait(), -sig)
                    self.assertEqual(s.terminal_mode(), s.original_mode)
                    self.assert_untouched(dat, bak)

    def test_terminal_closed_during_a_walk_and_during_field_input(self):
        dat, bak = self.book_with_backup()
        for phase in ("walk", "field input"):
            with self.subTest(phase=phase), Session([ADRESAR], cwd=self.dir) as s:
                self.start(s, phase)
                os.close(s.master)  # the window is closed: the terminal hangs up
                self.assertEqual(s.proc.wait(timeout=10), -signal.SIGHUP)
                self.assert_untouched(dat, bak)

    def test_hangup_and_terminate_during_a_rewrite(self):
        # A delete in a data file of 100 MB takes long enough to be caught at each step.
        count = 100_000_000 // RECORD
        sparse_book(self.dat, count, (1, 2, 1000, count - 1))
        old = os.path.join(self.dir, "old.dat")
        os.link(self.dat, old)  # the old content stays reachable after the data file is replaced
        new = [(old, 0, RECORD), (old, 2 * RECORD, count * RECORD)]  # slot 1 deleted
        moments = {
            "writing the backup": lambda: os.path.getsize(self.bak) > 0,
            "writing the new data file": lambda: os.path.exists(self.dat + ".tmp")
            and os.path.getsize(self.dat + ".tmp") > 0,
        }
        for moment, reached in moments.items():
            for sig in (signal.SIGHUP, signal.SIGTERM):
                with self.subTest(moment=moment, signal=sig.name):
                    for f in (self.bak, self.dat + ".tmp"):
                        if os.path.exists(f):
                            os.remove(f)
                    with Session([ADRESAR], cwd=self.dir) as s:
                        s.expect(MENU)
                        s.send(b"3")
                        s.expect(b"Mobil:")
                        s.send(ENTER)
                        wait_for(lambda: os.path.exists(self.bak) and reached(), moment)
                        s.signal(sig)
                        self.assertEqual(s.wait(timeout=30), -sig)
                        self.assertEqual(s.output.count(MENU), 1)  # it ended inside the rewrite
                        self.assertEqual(s.terminal_mode(), s.original_mode)
                    self.assertTrue(copy_equal(self.dat, [(old, 0, count * RECORD)])
                                    or copy_equal(self.dat, new))

    def foreground_session(self):
        pidfile = os.path.join(self.dir, "pid")
        # Python would put a UTF-8 character type into the C locale it hands on.
        s = Session([sys.executable, FOREGROUND, pidfile, ADRESAR], cwd=self.dir,
                    env={"PYTHONCOERCECLOCALE": "0"})
        wait_for(lambda: os.path.exists(pidfile), "the program to start")
        with open(pidfile) as f:
            return s, int(f.read())

    def stop_and_continue(self, s, pid, stop):
        """Stops the program with stop(), checks the terminal is the user's meanwhile, and
        continues it as `fg` does."""
        stop()
        wait_for(lambda: process_state(pid) == "T", "the program to stop")
        self.assertEqual(s.terminal_mode(), s.original_mode)
        os.kill(pid, signal.SIGCONT)
        wait_for(lambda: process_state(pid) != "T", "the program to go on")

    def test_ctrl_z_during_field_input_then_fg(self):
        s, pid = self.foreground_session()
        with s:
            s.expect(MENU)
            s.send(b"1")
            s.expect(b"Titul:")
            # The terminal's own line mode: Ctrl+Z stops the program, and the terminal drops
            # the half-typed line, as it does for every signal key.
            self.stop_and_continue(s, pid, lambda: s.send(b"Ing. Jan\x1a"))
            time.sleep(0.1)
            self.assertEqual(s.terminal_mode(), s.original_mode)  # line mode goes on
            s.send(TEN + b"\r")
            s.expect(SAVE_QUESTION)
            wait_for(lambda: key_mode(s.terminal_mode()), "key mode at the save question")
            s.send(b"a")
            s.expect_count(MENU, 2)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
            self.assertEqual(s.terminal_mode(), s.original_mode)
        self.assertEqual(read(self.dat), bytes(RECORD) + record(*TEN.split()))

    def test_stop_signal_during_a_walk_then_fg(self):
        write_book(self.dat, E)
        s, pid = self.foreground_session()
        with s:
            s.expect(MENU)
            s.send(b"2")
            s.expect(b"Mobil:")
            time.sleep(0.1)
            # In key mode no key makes a signal; a stop from outside gives the terminal back.
            self.stop_and_continue(s, pid, lambda: os.kill(pid, signal.SIGTSTP))
            wait_for(lambda: key_mode(s.terminal_mode()), "key mode to come back")
            s.send(DOWN)
            s.expect_count(b"Mobil:", 3)
            s.send(ESC)
            s.expect_count(MENU, 2)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
            self.assertEqual(s.terminal_mode(), s.original_mode)
        self.assertEqual(shown_entries(s.output), [display(E[0])] * 2 + [display(E[1])])


if __name__ == "__main__":
    unittest.main()
