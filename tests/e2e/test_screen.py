"""Screen, cursor and colours in a real terminal: a small program on the helper module runs in
tmux, and the test reads the screen, its colours and the cursor back from tmux itself."""

import itertools
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ptyrun import run_without_terminal  # noqa: E402

SCREEN_DEMO = os.environ.get("SCREEN_DEMO_EXE", "build/tests/screen_demo")

# Terminal colour numbers as tmux reports them: 0-7, and 8-15 for the bright ones.
BLACK, BLUE = 0, 4
BRIGHT_YELLOW, BRIGHT_WHITE = 11, 15
DEFAULT = None

_sockets = itertools.count()


def cells(captured):
    """(character, text colour, background colour) for each character of a capture-pane -e."""
    fg = bg = DEFAULT
    out = []
    for part in re.split(r"(\x1b\[[0-9;:]*m)", captured):
        if not part.startswith("\x1b["):
            out.extend((ch, fg, bg) for ch in part)
            continue
        codes = [int(c) if c else 0 for c in re.split(r"[;:]", part[2:-1])]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                fg = bg = DEFAULT
            elif 30 <= c <= 37:
                fg = c - 30
            elif 90 <= c <= 97:
                fg = c - 90 + 8
            elif c == 39:
                fg = DEFAULT
            elif 40 <= c <= 47:
                bg = c - 40
            elif 100 <= c <= 107:
                bg = c - 100 + 8
            elif c == 49:
                bg = DEFAULT
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if c == 38:
                    fg = codes[i + 2]
                else:
                    bg = codes[i + 2]
                i += 2
            i += 1
    return out


class Tmux:
    """One program in a detached tmux session of its own, on a private server whose socket
    lies in folder (the server leaves it behind when it ends)."""

    def __init__(self, command, folder, cols=80, rows=24):
        self.socket = os.path.join(folder, f"tmux-{next(_sockets)}")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(cols), "-y", str(rows),
                  "-s", "t", command)

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, *args], capture_output=True,
                              text=True, check=check, timeout=30).stdout

    def screen(self):
        """The visible lines, with their colours as escape sequences."""
        return self.tmux("capture-pane", "-p", "-e", "-t", "t")

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "t")

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "-t", "t", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def type(self, keys):
        self.tmux("send-keys", "-t", "t", "-l", keys)

    def close(self):
        self.tmux("kill-server", check=False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Screen(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.report_path = os.path.join(self.dir.name, "report")

    def tearDown(self):
        self.dir.cleanup()

    def start(self, *steps, redirect=None):
        command = shlex.join([SCREEN_DEMO, self.report_path, *steps])
        if redirect:
            command += " > " + shlex.quote(redirect)
        return Tmux(command, self.dir.name)

    def report(self):
        try:
            with open(self.report_path) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_report(self, line, count=1, timeout=15.0):
        """Waits until the program has reported line count times; returns the whole report."""
        deadline = time.monotonic() + timeout
        while self.report().count(line) < count:
            if time.monotonic() > deadline:
                raise AssertionError(f"waited for {count} x {line!r}; report: {self.report()}")
            time.sleep(0.02)
        return self.report()

    def test_cursor_moves_and_is_read_back_and_clearing_blanks_the_screen(self):
        with self.start("text", "hello", "move", "5", "2", "pos", "move", "80", "2",
                        "move", "5", "24", "pos", "key", "clear", "pos", "key") as t:
            report = self.wait_report("waiting")
            # A place outside the 80 x 24 buffer leaves the cursor where it is.
            self.assertEqual(report[:2], ["pos 5 2", "pos 5 2"])
            self.assertEqual(t.cursor(), (5, 2))
            self.assertEqual(t.text().splitlines()[0], "hello")

            t.type("a")
            report = self.wait_report("waiting", 2)
            self.assertEqual(report[2:], ["waiting", "key 97", "pos 0 0", "waiting"])
            self.assertEqual(t.cursor(), (0, 0))
            self.assertEqual(t.text().strip(), "")
            t.type("b")
            self.wait_report("done")

    def test_colours_reach_the_terminal_as_the_console_would_show_them(self):
        with self.start("text", "P", "bg", "1", "text", "A", "fg", "14", "text", "B",
                        "fg", "16", "text", "C", "pos", "key") as t:
            # The cursor query also waits until the terminal has taken in all that came before.
            report = self.wait_report("waiting")
            self.assertEqual(report, ["colors 15 1", "colors 14 1", "colors 16 1", "pos 4 0",
                                      "waiting"])
            shown = [c for c in cells(t.screen()) if c[0] in "PABC"]
            self.assertEqual(shown, [
                ("P", DEFAULT, DEFAULT),  # the start colours are not applied before a setter
                ("A", BRIGHT_WHITE, BLUE),
                ("B", BRIGHT_YELLOW, BLUE),
                ("C", BLACK, BLUE),  # colour 16 keeps its low four bits
            ])
            t.type("q")
            self.wait_report("done")

    def test_keys_typed_before_the_cursor_report_stay_queued(self):
        with self.start("until_key", "wait", "200", "pos", "key", "key", "key", "pressed") as t:
            self.wait_report("ready")
            t.type("xyz")
            report = self.wait_report("done")
            self.assertEqual(report[1:], ["pos 0 0", "waiting", "key 120", "waiting", "key 121",
                                          "waiting", "key 122", "pressed 0", "done"])

    def test_without_the_screen_on_standard_output_nothing_is_written_or_asked(self):
        steps = ["move", "5", "2", "pos", "clear", "pos", "bg", "1", "fg", "14", "text", "hi",
                 "wait", "-1", "wait", "0"]
        expected = ["pos -1 -1", "pos -1 -1", "colors 15 1", "colors 14 1"]

        with self.subTest(case="standard output to a file, in a terminal"):
            out = os.path.join(self.dir.name, "out")
            with self.start(*steps, "key", redirect=out) as t:
                report = self.wait_report("waiting")
                self.assertEqual(report, expected + ["waiting"])
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), b"hi")
                self.assertEqual(t.text().strip(), "")
                self.assertEqual(t.cursor(), (0, 0))
                t.type("q")
                self.wait_report("done")

        with self.subTest(case="no terminal at all"):
            code, output = run_without_terminal([SCREEN_DEMO, self.report_path, *steps])
            self.assertEqual(code, 0)
            self.assertEqual(output, b"hi")
            self.assertEqual(self.report(), expected + ["done"])


if __name__ == "__main__":
    unittest.main()
