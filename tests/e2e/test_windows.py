"""The Windows executables under Wine, each in a tmux pane of its own.

Started from a terminal, Wine gives a console program a real console on that terminal, so the
program's console input and output functions are the ones under test, and tmux shows its screen.
WINEPREFIX names the Wine prefix to use; without it the tests set up one of their own.
"""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ptyrun import MENU  # noqa: E402

WINE = os.environ.get("WINE", "wine")
ADRESAR = os.path.abspath(os.environ.get("ADRESAR_EXE", "build-windows/adresar.exe"))
KEYECHO = os.path.abspath(os.environ.get("KEYECHO_EXE", "build-windows/tests/keyecho.exe"))

MENU_LINES = MENU.decode().splitlines()
# Wine sets a new prefix up on its first start there, which takes a while.
START_TIMEOUT = 120
TIMEOUT = 20

wine_env = {"WINEDEBUG": "-all", "LANG": "C.UTF-8"}
own_prefix = None


def setUpModule():
    global own_prefix
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        own_prefix = prefix = tempfile.mkdtemp(prefix="wineprefix-")
    wine_env["WINEPREFIX"] = prefix


def tearDownModule():
    if own_prefix:
        subprocess.run(["wineserver", "-k"], env={**os.environ, **wine_env}, check=False)
        shutil.rmtree(own_prefix, ignore_errors=True)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Pane:
    """A command in the one pane of a private tmux server, whose socket and configuration lie
    in a temporary folder of their own. The pane stays after the command ends, so that its last
    screen and its exit status can be read."""

    def __init__(self, command, cwd):
        self.home = tempfile.TemporaryDirectory(prefix="tmux-")
        self.socket = os.path.join(self.home.name, "socket")
        config = os.path.join(self.home.name, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g remain-on-exit on\nset -g remain-on-exit-format ''\n")
        env_args = [a for k, v in wine_env.items() for a in ("-e", f"{k}={v}")]
        self.tmux("-f", config, "new-session", "-d", "-x", "80", "-y", "25", "-c", cwd,
                  *env_args, command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, *args], check=True,
                              capture_output=True, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        self.home.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def screen(self):
        """The screen's lines without trailing blanks and without the empty lines below."""
        lines = [line.rstrip() for line in self.tmux("capture-pane", "-p").split("\n")]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def text(self, text):
        self.tmux("send-keys", "-l", text)

    def wait_for(self, done, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            lines = self.screen()
            if done(lines):
                return lines
            if time.monotonic() > deadline:
                raise AssertionError("the screen never showed what was awaited:\n"
                                     + "\n".join(lines))
            time.sleep(0.05)

    def status(self):
        """None while the command runs, its exit status once it has ended."""
        dead, status, killed_by = self.tmux(
            "display-message", "-p", "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}"
        ).strip().split(":")
        if dead != "1":
            return None
        if killed_by:
            return -int(killed_by)
        if not status:
            # The program has closed the terminal, but tmux has not collected its exit status.
            # Now and then tmux leaves a program that ended right after closing its terminal
            # as a zombie until the next SIGCHLD (Debian's tmux runs libutempter's helper when
            # a pane's terminal closes, and that takes SIGCHLD over for a moment). One more
            # SIGCHLD makes tmux look again.
            os.kill(int(self.tmux("display-message", "-p", "#{pid}")), signal.SIGCHLD)
            return None
        return int(status)

    def expect(self, expected, timeout=TIMEOUT):
        """Waits until the screen shows exactly the lines expected."""
        deadline = time.monotonic() + timeout
        while (lines := self.screen()) != expected:
            if time.monotonic() > deadline:
                raise AssertionError("the screen shows\n" + "\n".join(lines)
                                     + "\ninstead of\n" + "\n".join(expected))
            time.sleep(0.05)

    def wait_exit(self, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while (status := self.status()) is None:
            if time.monotonic() > deadline:
                raise AssertionError("still running:\n" + "\n".join(self.screen()))
            time.sleep(0.05)
        return status

    def settle(self, quiet=0.5, timeout=TIMEOUT):
        """Waits until the screen has stayed the same for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last, since = self.screen(), time.monotonic()
        while time.monotonic() - since < quiet and time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.screen()
            if now != last:
                last, since = now, time.monotonic()
        return last


class WindowsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def pane(self, *argv):
        return Pane(shlex.join([WINE, *argv]), self.dir.name)


class Menu(WindowsTest):
    def test_keys_four_to_nine_print_nothing_and_zero_ends_it(self):
        with self.pane(ADRESAR) as p:
            self.assertEqual(p.wait_for(lambda s: MENU_LINES[-1] in s, START_TIMEOUT), MENU_LINES)
            for digit in "456789":
                p.keys(digit)
            self.assertEqual(p.settle(), MENU_LINES)
            self.assertIsNone(p.status())
            p.keys("0")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.screen(), MENU_LINES)

    def test_keys_that_are_no_digit_end_it(self):
        for key in ["x", "Enter", "Space", "Up"]:
            with self.subTest(key=key), self.pane(ADRESAR) as p:
                self.assertEqual(p.wait_for(lambda s: MENU_LINES[-1] in s, START_TIMEOUT),
                                 MENU_LINES)
                p.keys(key)
                self.assertEqual(p.wait_exit(), 0)
                self.assertEqual(p.screen(), MENU_LINES)


class Keys(WindowsTest):
    """What the key echo tool prints for each key: the code, and whether a key was pending
    right after it (the second code of a key without a character is)."""

    KEYS = [
        (["Up"], ["224 1", "72 0"]),
        (["Down"], ["224 1", "80 0"]),
        (["Left"], ["224 1", "75 0"]),
        (["Enter"], ["13 0"]),
        (["a"], ["97 0"]),
        # Czech letters arrive in code page 852, which the console is switched to.
        (["-l", "ž"], ["167 0"]),
        (["-l", "Č"], ["172 0"]),
    ]

    def test_keys_arrive_as_the_console_codes(self):
        with self.pane(KEYECHO) as p:
            self.assertEqual(p.wait_for(lambda s: "READY" in s, START_TIMEOUT), ["READY"])
            expected = ["READY"]
            for keys, lines in self.KEYS:
                with self.subTest(keys=keys):
                    p.keys(*keys)
                    expected += lines
                    p.expect(expected)
            p.keys("q")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.screen(), expected + ["113 0"])

    def test_the_console_code_pages_come_back_at_exit(self):
        # The console's own command shell reports the code page before and after the program.
        command = f"chcp & {windows_path(KEYECHO)} & chcp"
        with self.pane("cmd", "/c", command) as p:
            before = p.wait_for(lambda s: len(s) >= 2 and s[-1] == "READY", START_TIMEOUT)[0]
            self.assertTrue(before.startswith("Active code page: "), before)
            self.assertNotEqual(before, "Active code page: 852")
            p.text("ž")
            p.expect([before, "READY", "167 0"])
            p.keys("q")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.screen(), [before, "READY", "167 0", "113 0", before])


if __name__ == "__main__":
    unittest.main()
