"""Czech text on a UTF-8 terminal: the program's code page 852 converted at the terminal, and
only there. Keys through keyecho, the address book through a pseudo-terminal and in tmux."""

import fcntl
import os
import select
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import FolderTest, FIELDS, SAVE_QUESTION, Buffer, files, read, shown_entries  # noqa: E402
from ptyrun import ADRESAR, ESC, F7, KEYECHO, MENU, Session, key_codes  # noqa: E402


def locale(lang):
    """An environment whose character type comes from LANG alone."""
    return {"LANG": lang, "LC_ALL": "", "LC_CTYPE": ""}


UTF8 = locale("C.UTF-8")
PLAIN = locale("C")
# No locale at all, as over many ssh connections and in containers: the terminal speaks UTF-8.
NO_LOCALE = {"LANG": None, "LC_ALL": None, "LC_CTYPE": None}
# Each environment a terminal that speaks UTF-8 is met in: a locale that names no character set
# is taken as UTF-8 by the address book and the tool alike.
UTF8_TERMINALS = [("C.UTF-8", UTF8), ("C", PLAIN), ("POSIX", locale("POSIX")),
                  ("no locale", NO_LOCALE)]
TOOL = os.environ.get("ADRESAR_TOOL_EXE", "build/adresar-tool")


def cp852(text):
    """What the program keeps for text typed at a UTF-8 terminal: code page 852, "?" for what it
    lacks."""
    return text.encode("cp852", errors="replace")


def wait_for_key_mode(s):
    """Keys typed before the program reads its first key would be echoed by the terminal."""
    deadline = time.monotonic() + 5
    while s.terminal_mode()[3] & termios.ECHO:
        if time.monotonic() > deadline:
            raise AssertionError("the terminal never left its line mode")
        time.sleep(0.01)


class Keys(unittest.TestCase):
    def test_a_character_typed_as_several_bytes_is_one_key(self):
        cases = [
            ("ř", UTF8, "ř".encode(), [(0xFD, 0)]),
            ("Ž", UTF8, "Ž".encode(), [(0xA6, 0)]),
            ("euro sign", UTF8, "€".encode(), [(63, 0)]),
            ("four-byte character", UTF8, "😀".encode(), [(63, 0)]),
            ("invalid byte", UTF8, b"\xff", [(63, 0)]),
            ("ASCII letter", UTF8, b"a", [(97, 0)]),
            ("F7 still two codes", UTF8, F7, [(0, 1), (65, 0)]),
            ("word in one burst", UTF8, "Dvořák".encode(),
             [(c, 1) for c in cp852("Dvořá")] + [(ord("k"), 0)]),
            ("C locale: UTF-8", PLAIN, "ř".encode(), [(0xFD, 0)]),
            ("POSIX locale: UTF-8", locale("POSIX"), "€".encode(), [(63, 0)]),
            ("no locale: UTF-8", NO_LOCALE, "Ž".encode(), [(0xA6, 0)]),
        ]
        for name, env, typed, expected in cases:
            with self.subTest(key=name), Session([KEYECHO], env=env) as s:
                s.expect(b"READY\n")
                wait_for_key_mode(s)
                s.send(typed)
                s.expect_count(b"\n", 1 + len(expected))
                time.sleep(0.1)  # a wrongly split key would show here as a further line
                s.send(b"q")
                self.assertEqual(s.wait(), 0)
                self.assertEqual(key_codes(s.output), expected + [(ord("q"), 0)])


# Ten words each; the second entry's first name is 20 letters with diacritics, its last field
# holds a character that code page 852 lacks.
FIRST = ["Ing.", "Antonín", "Dvořák", "Šťastná", "12", "60200", "a@b.cz", "www.ř.cz", "123",
         "+420777"]
SECOND = ["Mgr.", "Ř" * 20, "Šťastná", "Žluťoučká", "7", "11000", "z@ž.cz", "u.cz", "9",
          "cena€5"]


class AddressBook(FolderTest):
    def add(self, s, words, menus):
        s.send(b"1")
        s.expect(b"Titul:")
        s.send(" ".join(words).encode() + b"\r")
        s.expect_count(b"Mobil:", menus - 1)
        s.send(b"a")
        s.expect_count(MENU, menus)

    def stored(self):
        data = read(self.dat)
        self.assertEqual(read(self.bak), data)
        self.assertEqual(len(data) % 323, 0)
        return [data[i: i + 323] for i in range(323, len(data), 323)]

    def test_utf8_terminal(self):
        for name, env in UTF8_TERMINALS:
            with self.subTest(locale=name):
                # Each locale starts a book of its own, its history with it.
                for f in (self.dat, self.bak, os.path.join(self.dir, "adresar.history")):
                    if os.path.exists(f):
                        os.remove(f)
                self.add_and_walk_on_a_utf8_terminal(env)
                # The tool, in the same environment, reads the same letters and finds the
                # book sound.
                tool_env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
                tool_env.pop("LANG", None)
                tool_env.update({k: v for k, v in env.items() if v is not None})
                listed = subprocess.run([TOOL, "list"], cwd=self.dir, env=tool_env,
                                        capture_output=True)
                self.assertEqual((listed.returncode, listed.stdout.decode()), (0, (
                    "1\tIng. Antonín Dvořák\ta@b.cz\t123\t+420777\n"
                    "2\tMgr. " + "Ř" * 20 + " Šťastná\tz@ž.cz\t9\tcena?5\n")))
                checked = subprocess.run([TOOL, "check"], cwd=self.dir, env=tool_env,
                                         capture_output=True)
                self.assertEqual((checked.returncode, checked.stdout.decode()),
                                 (0, "V pořádku.\n"))

    def add_and_walk_on_a_utf8_terminal(self, env):
        with Session([ADRESAR], cwd=self.dir, env=env) as s:
            s.expect(MENU)
            self.add(s, FIRST, 2)
            self.assertIn("Uložit?".encode(), s.output)
            self.assertNotIn(SAVE_QUESTION, s.output)
            self.add(s, SECOND, 3)
            s.send(b"2")
            s.expect_count(b"Mobil:", 3)
            s.send("ř".encode())  # one key: the first entry once more, not twice
            s.expect_count(b"Mobil:", 4)
            s.send(b"P")
            s.expect_count(b"Mobil:", 5)
            s.send(ESC)
            s.expect_count(MENU, 4)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)

        buf = Buffer()
        first = buf.fill([cp852(w) for w in FIRST])
        second = buf.fill([cp852(w) for w in SECOND])
        self.assertEqual(self.stored(), [first, second])
        # The 20 letters fill the first name exactly, one byte each, then its terminator.
        jmeno = second[6:27]
        self.assertEqual(jmeno, b"\xfc" * 20 + b"\0")
        self.assertEqual(second[174:181], b"cena?5\0")

        walk = s.output.split(MENU)[3]
        shown = shown_entries(walk)
        self.assertEqual(len(shown), 3)
        self.assertEqual(shown[0], shown[1])
        self.assertEqual(shown[0], shown_in_utf8(FIRST))
        self.assertEqual(shown[2], shown_in_utf8([w.replace("€", "?") for w in SECOND]))

    def test_redirected_streams_pass_bytes_unchanged(self):
        # Words from a file stay as they are in the file, on a UTF-8 terminal too.
        words = os.path.join(self.dir, "words")
        with open(words, "wb") as f:
            f.write(" ".join(FIRST).encode() + b"\n")
        with open(words, "rb") as stdin, Session([ADRESAR], cwd=self.dir, env=UTF8,
                                                 stdin=stdin) as s:
            s.expect(MENU)
            wait_for_key_mode(s)
            s.send(b"1")
            s.expect("Uložit?".encode())
            s.send(b"a")
            s.expect_count(MENU, 2)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
        self.assertEqual(self.stored(), [Buffer().fill([w.encode() for w in FIRST])])

        # Output to a pipe is the program's code page 852; words typed at the terminal are
        # still converted.
        os.remove(self.dat)
        with PipedOutput(self.dir, UTF8) as p:
            p.expect(MENU)
            p.wait_for_key_mode()
            p.send(b"1")
            p.expect(b"Titul:")
            p.send(" ".join(FIRST).encode() + b"\r")
            p.expect(SAVE_QUESTION)
            p.send(b"a")
            p.expect_count(MENU, 2)
            p.send(b"2")
            p.expect(b"Mobil:")
            p.send(ESC)
            p.expect_count(MENU, 3)
            p.send(b"0")
            self.assertEqual(p.wait(), 0)
            self.assertIn(b"Prijmeni:Dvo\xfd\xa0k\n", p.output)
        self.assertEqual(self.stored(), [Buffer().fill([cp852(w) for w in FIRST])])


def shown_in_utf8(words):
    out = b""
    for (label, size), word in zip(FIELDS, words):
        text = cp852(word)[: size - 1].decode("cp852")
        out += label.encode() + text.encode() + b"\n"
    return out


class PipedOutput:
    """The address book with its standard output on a pipe, and a pseudo-terminal as its
    controlling terminal and standard input."""

    def __init__(self, cwd, env):
        self.master, self.slave = os.openpty()
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([ADRESAR], cwd=cwd, env={**os.environ, **env},
                                     stdin=slave, stdout=subprocess.PIPE, stderr=slave,
                                     preexec_fn=controlling_terminal)
        self.output = b""

    def _pump(self, timeout):
        # The terminal's own echo goes to the master; it is read away so that it never fills.
        ready, _, _ = select.select([self.proc.stdout, self.master], [], [], timeout)
        if self.master in ready:
            os.read(self.master, 65536)
        if self.proc.stdout in ready:
            data = os.read(self.proc.stdout.fileno(), 65536)
            self.output += data
            return bool(data)
        return False

    def expect_count(self, pattern, count, timeout=5.0):
        deadline = time.monotonic() + timeout
        while self.output.count(pattern) < count:
            if time.monotonic() > deadline:
                raise AssertionError(f"waited for {count} x {pattern!r}; got {self.output!r}")
            self._pump(0.05)

    def expect(self, pattern, timeout=5.0):
        self.expect_count(pattern, 1, timeout)

    def wait_for_key_mode(self):
        deadline = time.monotonic() + 5
        while termios.tcgetattr(self.slave)[3] & termios.ECHO:
            if time.monotonic() > deadline:
                raise AssertionError("the terminal never left its line mode")
            time.sleep(0.01)

    def send(self, data):
        os.write(self.master, data)

    def wait(self):
        deadline = time.monotonic() + 10
        while self.proc.poll() is None and time.monotonic() < deadline:
            self._pump(0.02)
        while self._pump(0.05):
            pass
        if self.proc.poll() is None:
            raise AssertionError(f"program did not end; output: {self.output!r}")
        return self.proc.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        os.close(self.master)
        os.close(self.slave)


class Tmux(unittest.TestCase):
    """The screen as a person sees it in a UTF-8 terminal."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.socket = f"adresar-czech-{os.getpid()}"
        self.env = {**os.environ, **UTF8}

    def tearDown(self):
        self.tmux("kill-server", check=False)
        socket = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), f"tmux-{os.getuid()}",
                              self.socket)
        if os.path.exists(socket):
            os.remove(socket)  # the server leaves its socket behind
        self.tmp.cleanup()

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *args],
                              env=self.env, check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "czech").stdout.decode("utf-8")

    def wait_for(self, text, count=1):
        deadline = time.monotonic() + 10
        while True:
            screen = self.screen()
            if screen.count(text) >= count:
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"waited for {text!r}; screen:\n{screen}")
            time.sleep(0.05)

    def test_save_question_and_a_czech_entry_read_correctly(self):
        self.tmux("new-session", "-d", "-s", "czech", "-x", "80", "-y", "50", "-c", self.tmp.name,
                  "-e", "LANG=C.UTF-8", "-e", "LC_ALL=", "-e", "LC_CTYPE=", ADRESAR)
        self.wait_for("0 - Konec")
        self.tmux("send-keys", "-t", "czech", "1")
        self.wait_for("Titul:")
        self.tmux("send-keys", "-t", "czech", "-l", " ".join(FIRST))
        self.tmux("send-keys", "-t", "czech", "Enter")
        screen = self.wait_for("Uložit?")
        self.assertIn("Mobil:Uložit?", screen)
        self.tmux("send-keys", "-t", "czech", "a")
        self.wait_for("0 - Konec", 2)
        self.tmux("send-keys", "-t", "czech", "2")
        # "Prijmeni:" stands on the screen from the add already: the entry's own lines are
        # waited for, each a line of its own.
        lines = ("Jmeno:Antonín", "Prijmeni:Dvořák", "Adresa:Šťastná", "URL:www.ř.cz")
        deadline = time.monotonic() + 10
        while not all(line in self.screen().splitlines() for line in lines):
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
        screen = self.screen()
        for line in lines:
            self.assertIn(line, screen.splitlines())
        self.tmux("send-keys", "-t", "czech", "Escape")
        self.wait_for("0 - Konec", 3)
        self.tmux("send-keys", "-t", "czech", "0")


if __name__ == "__main__":
    unittest.main()
