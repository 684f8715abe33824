"""The Windows executables under Wine, each in a tmux pane of its own.

Started from a terminal, Wine gives a console program a real console on that terminal, so the
program's console input and output functions are the ones under test, and tmux shows its screen.
WINEPREFIX names the Wine prefix to use; without it the tests set up one of their own.
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import Buffer, files, read, record, write_book  # noqa: E402
from ptyrun import MENU  # noqa: E402
from tmuxpane import Pane as TmuxPane  # noqa: E402
from test_screen import BLACK, BLUE, BRIGHT_WHITE, BRIGHT_YELLOW, DEFAULT, cells  # noqa: E402

WINE = os.environ.get("WINE", "wine")
ADRESAR = os.path.abspath(os.environ.get("ADRESAR_EXE", "build-windows/adresar.exe"))
KEYECHO = os.path.abspath(os.environ.get("KEYECHO_EXE", "build-windows/tests/keyecho.exe"))
SCREEN_DEMO = os.path.abspath(
    os.environ.get("SCREEN_DEMO_EXE", "build-windows/tests/screen_demo.exe"))
# The Linux build, whose files the Windows build's must match byte for byte.
LINUX_ADRESAR = os.path.abspath(os.environ.get(
    "LINUX_ADRESAR_EXE", os.path.join(os.path.dirname(__file__), "../../build/adresar")))

TOOL = os.path.abspath(os.environ.get("ADRESAR_TOOL_EXE", "build-windows/adresar-tool.exe"))
LINUX_TOOL = os.path.abspath(os.environ.get(
    "LINUX_ADRESAR_TOOL_EXE", os.path.join(os.path.dirname(LINUX_ADRESAR), "adresar-tool")))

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


def wait_report(path, line, timeout=TIMEOUT, count=1):
    """Waits until the report file at path holds line count times; returns its lines."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            with open(path) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            lines = []
        if lines.count(line) >= count:
            return lines
        if time.monotonic() > deadline:
            raise AssertionError(f"waited for {count} x {line!r}; report: {lines}")
        time.sleep(0.05)


def Pane(command, cwd):
    """A tmux pane with Wine's environment."""
    return TmuxPane(command, cwd, env=wine_env, timeout=TIMEOUT)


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
        # Wine's runtime skips these; the console layer reads them from the console itself.
        (["Escape"], ["27 0"]),
        (["F1"], ["0 1", "59 0"]),
        (["F7"], ["0 1", "65 0"]),
        (["F10"], ["0 1", "68 0"]),
        (["F11"], ["224 1", "133 0"]),
        (["F12"], ["224 1", "134 0"]),
        (["S-F1"], ["0 1", "84 0"]),
        (["C-F7"], ["0 1", "100 0"]),
        (["M-F12"], ["224 1", "140 0"]),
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
                    p.expect(expected, shown=p.history)
            p.keys("q")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.settled_history(), expected + ["113 0"])

    def test_a_waiting_key_is_pending_before_it_is_read(self):
        # Wine's _kbhit sees only key presses with a character.
        cases = [("Up", [224, 72]), ("F7", [0, 65]), ("Escape", [27]), ("x", [120])]
        for key, codes in cases:
            with self.subTest(key=key):
                report = os.path.join(self.dir.name, f"report-{key}")
                steps = ["until_key", "pressed"] + ["key"] * len(codes) + ["pressed"]
                with self.pane(SCREEN_DEMO, windows_path(report), *steps) as p:
                    wait_report(report, "ready", START_TIMEOUT)
                    p.keys(key)
                    # The key's release is no key press: nothing is pending afterwards.
                    self.assertEqual(wait_report(report, "done")[1:], [
                        "pressed 1",
                        *[line for c in codes for line in ("waiting", f"key {c}")],
                        "pressed 0", "done"])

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


class Screen(WindowsTest):
    """The helper module's screen functions on Wine's console, read back from tmux."""

    def start(self, *steps):
        self.report = os.path.join(self.dir.name, "report")
        return self.pane(SCREEN_DEMO, windows_path(self.report), *steps)

    def test_cursor_moves_and_is_read_back_and_clearing_blanks_the_screen(self):
        with self.start("text", "hello", "move", "5", "2", "pos", "move", "80", "2",
                        "move", "5", "25", "pos", "key", "clear", "pos", "key") as p:
            report = wait_report(self.report, "waiting", START_TIMEOUT)
            # A place outside the 80 x 25 buffer leaves the cursor where it is.
            self.assertEqual(report, ["pos 5 2", "pos 5 2", "waiting"])
            self.assertEqual(p.cursor(), (5, 2))
            self.assertEqual(p.screen(), ["hello"])
            p.keys("a")
            report = wait_report(self.report, "waiting", count=2)
            self.assertEqual(report[3:], ["key 97", "pos 0 0", "waiting"])
            self.assertEqual(p.cursor(), (0, 0))
            self.assertEqual(p.screen(), [])
            p.keys("b")
            self.assertEqual(p.wait_exit(), 0)

    def test_colours_as_the_console_shows_them(self):
        with self.start("text", "P", "bg", "1", "text", "A", "fg", "14", "text", "B",
                        "fg", "16", "text", "C", "pos", "key") as p:
            report = wait_report(self.report, "waiting", START_TIMEOUT)
            self.assertEqual(report, ["colors 15 1", "colors 14 1", "colors 16 1", "pos 4 0",
                                      "waiting"])
            shown = [c for c in cells(p.colored()) if c[0] in "PABC"]
            self.assertEqual(shown, [
                ("P", DEFAULT, DEFAULT),  # the console's own colours until a setter is called
                ("A", BRIGHT_WHITE, BLUE),
                ("B", BRIGHT_YELLOW, BLUE),
                ("C", BLACK, BLUE),  # colour 16 keeps its low four bits
            ])
            p.keys("q")
            self.assertEqual(p.wait_exit(), 0)


SAVE = "Uložit?"
# Three entries with Czech letters. Each field of the third is shorter than the same field of
# the second, so the bytes after its terminators are what the second left in the record buffer.
ENTRIES = [
    ["Ing.", "Antonín", "Dvořák", "Šťastná", "12", "60200", "a@b.cz", "www.ř.cz", "123",
     "+420777"],
    ["Mgr.", "Řehoř", "Žluťoučký", "Náměstí_Míru", "1234", "11000", "kůň@ž.cz", "www.ú.cz",
     "987654", "+420605111222"],
    ["Bc.", "Eva", "Říhová", "Čtvrť", "7", "1", "e@č.cz", "č.cz", "5", "6"],
]


def surname(words):
    return "Prijmeni:" + words[2]


class Book:
    """The address book in a pane, driven as a person would and watched through the pane's
    whole history, so that what scrolled off the screen counts too."""

    def __init__(self, pane):
        self.pane = pane
        self.pane.wait_for(lambda s: MENU_LINES[-1] in s, START_TIMEOUT)
        self.menus = 1

    def count(self, predicate):
        return sum(1 for line in self.pane.history() if predicate(line))

    def wait_count(self, predicate, count):
        deadline = time.monotonic() + TIMEOUT
        while self.count(predicate) < count:
            if time.monotonic() > deadline:
                raise AssertionError("waited in vain; the pane shows:\n"
                                     + "\n".join(self.pane.history()))
            time.sleep(0.05)

    def menu_back(self):
        self.menus += 1
        self.wait_count(lambda line: line == MENU_LINES[-1], self.menus)

    def entries_shown(self):
        return self.count(lambda line: line.startswith("Mobil:"))

    def add(self, words, *answer):
        """Choice 1, the words on one line, then the answer keys at the save question: all
        but the last are ignored, and the question stays."""
        self.pane.keys("1")
        self.pane.wait_for(lambda s: s[-1].startswith("Titul:"))
        self.pane.text(" ".join(words))
        self.pane.keys("Enter")
        self.pane.wait_for(lambda s: s[-1].endswith(SAVE))
        for key in answer[:-1]:
            self.pane.keys(key)
            if not self.pane.settle()[-1].endswith(SAVE):
                raise AssertionError(f"{key} answered the question")
        self.pane.keys(answer[-1])
        self.menu_back()

    def start_walk(self, choice):
        """Choice 2 (browse) or 3 (delete), up to the first entry shown."""
        shown = self.entries_shown()
        self.pane.keys(choice)
        self.wait_count(lambda line: line.startswith("Mobil:"), shown + 1)

    def walk_keys(self, *keys):
        """Keys in a walk, each after the previous key's entries; the last one ends it."""
        for key in keys[:-1]:
            shown = self.entries_shown()
            self.pane.keys(key)
            # An arrow shows the current entry again for its prefix, then the next one.
            self.wait_count(lambda line: line.startswith("Mobil:"), shown + 2)
        self.pane.keys(keys[-1])
        self.menu_back()

    def walk(self, choice, *keys):
        self.start_walk(choice)
        self.walk_keys(*keys)

    def surnames(self, part):
        """The entries shown in the part-th stretch of output between two menus."""
        stretches, current = [], []
        for line in self.pane.history():
            if line == MENU_LINES[-1]:
                stretches.append(current)
                current = []
            elif line.startswith("Prijmeni:"):
                current.append(line)
        return (stretches + [current])[part]

    def quit(self):
        self.pane.keys("0")
        return self.pane.wait_exit()


class AddressBook(WindowsTest):
    def book(self, pane):
        return Book(pane)

    def script(self, book):
        """Three adds, answered with Enter and Esc (ignored), then a, F7 and a; a walk; a
        delete of the second entry."""
        book.add(ENTRIES[0], "Enter", "Escape", "a")
        book.add(ENTRIES[1], "F7")
        book.add(ENTRIES[2], "a")
        book.walk("2", "Down", "Down", "Up", "Escape")
        book.walk("3", "Down", "Enter")
        self.assertEqual(book.quit(), 0)

    def test_adds_a_walk_and_a_delete(self):
        with self.pane(ADRESAR) as p:
            book = self.book(p)
            self.script(book)
            history = p.history()
            # The question with its ž, after the last field's label; the menu follows it on
            # the same line once the entry is saved.
            self.assertEqual(sum(line.startswith("Jmeno:Prijmeni:Adresa:CP.:PSC:E-mail:URL:"
                                                 "Telefon:Mobil:" + SAVE) for line in history), 3)
            walked = [surname(ENTRIES[i]) for i in (0, 0, 1, 1, 2, 2, 1)]
            self.assertEqual(book.surnames(4), walked)
            self.assertEqual(book.surnames(5), [surname(ENTRIES[i]) for i in (0, 0, 1)])

        buffer = Buffer()
        stored = [buffer.fill([w.encode("cp852") for w in words]) for words in ENTRIES]
        dat, bak = files(self.dir.name)
        self.assertEqual(read(dat), bytes(323) + stored[0] + stored[2])
        self.assertEqual(read(bak), read(dat))

    def test_the_linux_build_writes_the_same_bytes(self):
        self.assertTrue(os.path.exists(LINUX_ADRESAR),
                        f"no Linux build at {LINUX_ADRESAR}: make build, or LINUX_ADRESAR_EXE")
        results = []
        for command in (shlex.join([WINE, ADRESAR]), shlex.quote(LINUX_ADRESAR)):
            with tempfile.TemporaryDirectory() as folder:
                with Pane(command, folder) as p:
                    self.script(self.book(p))
                results.append([read(f) for f in files(folder)])
        windows, linux = results
        self.assertEqual(len(windows[0]), 3 * 323)
        self.assertEqual(windows, linux)

    def test_a_delete_undone_by_the_tool_as_the_linux_build_does(self):
        self.assertTrue(os.path.exists(LINUX_TOOL), f"no Linux build at {LINUX_TOOL}")
        results = []
        for book_command, tool in ((shlex.join([WINE, ADRESAR]), [WINE, TOOL]),
                                   (shlex.quote(LINUX_ADRESAR), [LINUX_TOOL])):
            with tempfile.TemporaryDirectory() as folder:
                with Pane(book_command, folder) as p:
                    self.script(self.book(p))  # three adds, a walk, a delete
                undone = subprocess.run([*tool, "undo"], cwd=folder, capture_output=True,
                                        timeout=START_TIMEOUT, env={**os.environ, **wine_env})
                self.assertEqual(undone.returncode, 0, undone.stderr)
                results.append([read(f) for f in files(folder)])
        windows, linux = results
        self.assertEqual(len(windows[0]), 4 * 323)  # the deleted entry back in its slot
        self.assertEqual(windows[1], windows[0])
        self.assertEqual(windows, linux)

    def test_a_failed_rewrite_leaves_the_data_file(self):
        dat, bak = files(self.dir.name)
        first = record("Ing.", "Jan", "Novak")
        write_book(dat, [first])
        before = read(dat)
        # The temporary file cannot be removed where a folder has its name.
        os.mkdir(dat + ".tmp")
        with self.pane(ADRESAR) as p:
            book = self.book(p)
            book.add(ENTRIES[0], "a")
            errors = [line for line in p.history() if line.startswith("Chyba:")]
            self.assertEqual(len(errors), 1)
            self.assertTrue(errors[0].startswith("Chyba: nelze smazat adresar.dat.tmp: "),
                            errors[0])
            book.walk("2", "Escape")
            self.assertEqual(book.surnames(2), ["Prijmeni:Novak"])
            self.assertEqual(book.quit(), 0)
        self.assertEqual(read(dat), before)
        self.assertEqual(read(bak), before)

    # The save tries the POSIX-semantics rename first, which Wine refuses; Wine, as Windows
    # before 10 1809, then replaces no file that another process holds open, whatever the
    # sharing: the save reports "Chyba: nelze nahradit adresar.dat: Access denied" and leaves the
    # data file as it was.
    @unittest.expectedFailure
    def test_a_walk_in_one_window_does_not_stop_a_save_in_another(self):
        dat, _ = files(self.dir.name)
        write_book(dat, [record("a", "b", "Prvni"), record("a", "b", "Druhy")])
        with self.pane(ADRESAR) as walking, self.pane(ADRESAR) as saving:
            walker, saver = self.book(walking), self.book(saving)
            walker.start_walk("2")
            saver.add(ENTRIES[0], "a")
            self.assertFalse([line for line in saving.history() if line.startswith("Chyba")])
            self.assertEqual(len(read(dat)), 4 * 323)
            # The walk goes on through the file it opened, and the next walk sees the new entry.
            walker.walk_keys("Down", "Down", "Escape")
            walker.walk("2", "Up", "Escape")
            self.assertEqual(walker.surnames(1), ["Prijmeni:Prvni", "Prijmeni:Prvni",
                                                  "Prijmeni:Druhy", "Prijmeni:Druhy",
                                                  "Prijmeni:Prvni"])
            self.assertEqual(walker.surnames(2), ["Prijmeni:Prvni", "Prijmeni:Prvni",
                                                  surname(ENTRIES[0])])
            self.assertEqual(walker.quit(), 0)
            self.assertEqual(saver.quit(), 0)


class Tool(WindowsTest):
    """The companion tool's Windows build writes what the Linux build writes, byte for byte, and
    reads it back."""

    def run_tool(self, command, args, folder, data=None):
        argv = [WINE, TOOL, *args] if command == "windows" else [LINUX_TOOL, *args]
        proc = subprocess.run(argv, cwd=folder, input=data, capture_output=True, timeout=START_TIMEOUT,
                              env={**os.environ, **wine_env})
        return proc.returncode, proc.stdout, proc.stderr

    def test_export_and_import_as_the_linux_build_does(self):
        self.assertTrue(os.path.exists(LINUX_TOOL),
                        f"no Linux build at {LINUX_TOOL}: make build, or LINUX_ADRESAR_TOOL_EXE")
        words = [w.encode("cp852") for w in ("Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000",
                                             "jan@dvorak.cz", "www.x.cz", "+420222", "Ň" * 148)]
        with tempfile.TemporaryDirectory() as folder:
            write_book(os.path.join(folder, "adresar.dat"), [record(*words), record(*words[::-1])])
            book = read(os.path.join(folder, "adresar.dat"))
            for fmt in ("vcard", "vcard4", "csv", "ldif", "abook", "mutt", "google", "outlook"):
                with self.subTest(format=fmt):
                    outputs = [self.run_tool(c, ["export", "--format", fmt], folder)
                               for c in ("windows", "linux")]
                    self.assertEqual(outputs[0][0], 0, outputs[0][2])
                    self.assertEqual(outputs[0][1], outputs[1][1])
                    if fmt in ("abook", "mutt"):
                        continue  # a whole name (and mutt: no more than it and the e-mail)
                    with tempfile.TemporaryDirectory() as other:
                        code, _, err = self.run_tool("windows", ["import", "-"], other,
                                                     data=outputs[1][1])
                        self.assertEqual(code, 0, err)
                        self.assertEqual(read(os.path.join(other, "adresar.dat")), book)
            # A Czech word on the command line comes through the wide command line.
            code, out, _ = self.run_tool("windows", ["find", "DVOŘÁK"], folder)
            self.assertEqual(code, 0)
            self.assertEqual(out.count(b"Polo"), 2)  # both entries hold the word

    def test_a_list_in_czech_order_as_the_linux_build_sorts_it(self):
        self.assertTrue(os.path.exists(LINUX_TOOL), f"no Linux build at {LINUX_TOOL}")
        surnames = ["Chalupa", "Hrubý", "Cibulka", "Čermák", "Řezníček", "Rybář", "Šťastný",
                    "Sýkora", "Žák", "Zeman", "Ďurica", "Dvořák", "Ábel", "Adam", "", "Bílá",
                    "bílá", "Bila", "Cihla", "Íris", "Ibis"]
        with tempfile.TemporaryDirectory() as folder:
            write_book(os.path.join(folder, "adresar.dat"),
                       [record(b"", b"J", s.encode("cp852")) for s in surnames])
            orders = {}
            for build in ("windows", "linux"):
                code, out, err = self.run_tool(build, ["list", "--sort"], folder)
                self.assertEqual(code, 0, err)
                # The slots: the names are in each system's character set for people.
                orders[build] = [line.split(b"\t")[0].strip() for line in out.splitlines()]
            self.assertEqual(orders["windows"], orders["linux"])
            self.assertEqual(len(orders["linux"]), len(surnames))

    def test_changes_from_the_command_line_as_the_linux_build_makes_them(self):
        self.assertTrue(os.path.exists(LINUX_TOOL), f"no Linux build at {LINUX_TOOL}")
        steps = [
            ["add", "--titul", "Ing.", "--jmeno", "Jiří", "--prijmeni", "Dvořák", "--email",
             "jd@firma.cz", "--mobil", "+420 603 123 456"],
            ["add", "--jmeno", "Květa", "--prijmeni", "Říha"],
            ["edit", "1", "--set", "adresa=Dlouhá", "--set", "cp=12", "--set", "titul="],
            ["edit", "2", "--set", "jmeno=" + "ž" * 21],  # refused, never cut
            ["delete", "1"],
            ["add-email"],
            ["add-email"],  # the same sender: in the book already
        ]
        mail = ("From: =?windows-1250?Q?Mgr=2E_Jana_Nov=E1kov=E1?= <jana@x.cz>\r\n"
                "Subject: =?UTF-8?Q?Pozdrav?=\r\n\r\nDobr\u00fd den.\r\n").encode()
        books = {}
        for build in ("windows", "linux"):
            with tempfile.TemporaryDirectory() as folder:
                results = [self.run_tool(build, args, folder,
                                         data=mail if args == ["add-email"] else None)[0]
                           for args in steps]
                self.assertEqual(results, [0, 0, 0, 2, 0, 0, 0], build)
                books[build] = (read(os.path.join(folder, "adresar.dat")),
                                read(os.path.join(folder, "adresar.bak")))
        self.assertEqual(books["windows"], books["linux"])
        self.assertIn("Říha".encode("cp852"), books["windows"][0])
        self.assertEqual(books["windows"][0].count("Nováková".encode("cp852")), 1)


    def test_a_spreadsheet_of_czech_windows(self):
        # An Outlook export as Czech Windows writes it, windows-1250 with semicolons: both builds
        # make the same book of it, and write the same spreadsheet of the book.
        rows = ["Title;First Name;Last Name;E-mail Address;Home Street;Home Postal Code;"
                "Home City;Mobile Phone",
                "Ing.;Jan;Dvořák;jan@dvorak.cz;Dlouhá 12;110 00;Praha;+420 777 888 999",
                ";Květa;Říha;kveta@riha.cz;Na Příkopě 1234/12a;11000;;603 123 456"]
        spreadsheet = ("\r\n".join(rows) + "\r\n").encode("cp1250")
        books = []
        for command in ("windows", "linux"):
            with tempfile.TemporaryDirectory() as folder:
                code, _, err = self.run_tool(command, ["import", "-"], folder, data=spreadsheet)
                self.assertEqual(code, 0, err)
                self.assertIn("windows-1250".encode(), err)  # the guess is told
                books.append(read(os.path.join(folder, "adresar.dat")))
                outputs = self.run_tool(command, ["export", "--format", "csv", "--separator", ";",
                                                  "--charset", "windows-1250"], folder)
                self.assertEqual(outputs[0], 0, outputs[2])
                books.append(outputs[1])
        self.assertEqual(books[0], books[2])
        self.assertEqual(books[1], books[3])
        self.assertEqual(books[1].decode("cp1250").splitlines()[1:],
                         ["Ing.;Jan;Dvořák;Dlouhá;12;11000;jan@dvorak.cz;;;+420 777 888 999",
                          ";Květa;Říha;Na Příkopě 1234/12a;;11000;kveta@riha.cz;;;603 123 456"])

if __name__ == "__main__":
    unittest.main()
