"""The book as people read it: list --sort in Czech order, show SLOT, qr SLOT read by a real
QR decoder (zbarimg) from its PNG and from the terminal, and the shell completion in bash and
zsh, typed in tmux."""

import os
import shlex
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from tmuxpane import Pane  # noqa: E402
from tool import CZECH, TOOL, ToolTest, czech  # noqa: E402

ZBARIMG = shutil.which("zbarimg") or "zbarimg"  # tools/install-deps installs zbar-tools
COMPLETION = os.path.join(os.path.dirname(os.path.abspath(TOOL)), "completion")

# Surnames and given names in the order a Czech reader expects them: "ch" after "h", a letter
# with a caron after its plain one, other diacritics and case only where the letters are the
# same, equal surnames by the given name; the entry without a surname last.
CZECH_ORDER = [
    ("Ábel", "Jan"), ("Adam", "Jan"), ("bílá", "Eva"), ("Bílá", "Eva"), ("Bílek", "Eva"),
    ("Cibulka", "Jan"), ("Cyril", "Jan"), ("Čermák", "Jan"), ("Dub", "Jan"), ("Ďurica", "Jan"),
    ("Dušek", "Jan"),
    ("Dvořák", "Cyril"), ("Dvořák", "Čeněk"), ("Hrubý", "Jan"), ("Chalupa", "Jan"),
    ("Ibis", "Jan"), ("Íris", "Jan"), ("Rybář", "Jan"), ("Řezníček", "Jan"), ("Sýkora", "Jan"),
    ("Šťastný", "Jan"), ("Zeman", "Jan"), ("Žák", "Jan"), ("", "Bez příjmení"),
]


class SortedList(ToolTest):
    def setUp(self):
        super().setUp()
        # Written in an order of their own: every pair the wrong way round somewhere.
        self.order = CZECH_ORDER[::2][::-1] + CZECH_ORDER[1::2]
        self.book([czech("", jmeno, prijmeni, "", "", f"{n % 7}{n:04d}", f"m{n:02d}@x.cz", "", "",
                         "") for n, (prijmeni, jmeno) in enumerate(self.order)])

    def listed(self, *args):
        code, out, err = self.tool("list", *args)
        self.assertEqual((code, err), (0, b""))
        return [line.split("\t") for line in out.decode().splitlines()]

    def test_by_surname_in_czech_order(self):
        for args in (["--sort"], ["--sort", "prijmeni"], ["--sort=prijmeni"]):
            with self.subTest(args=args):
                slots = [int(row[0]) for row in self.listed(*args)]
                self.assertEqual([self.order[slot - 1] for slot in slots], CZECH_ORDER)

    def test_by_another_field_and_unsorted(self):
        unsorted = self.listed()
        self.assertEqual([int(row[0]) for row in unsorted], list(range(1, len(self.order) + 1)))
        by_email = self.listed("--sort", "email")
        self.assertEqual([row[2] for row in by_email], sorted(row[2] for row in unsorted))
        by_postcode = [int(row[0]) for row in self.listed("--sort=psc")]
        self.assertEqual(by_postcode, sorted(range(1, len(self.order) + 1),
                                             key=lambda n: (f"{(n - 1) % 7}{n - 1:04d}", n)))
        by_name = [row[1].split(" ")[0] for row in self.listed("--sort", "jmeno")]
        self.assertEqual(by_name[:3], ["Bez", "Cyril", "Čeněk"])

    def test_a_field_it_does_not_sort_by_is_a_usage_error(self):
        code, out, err = self.tool("list", "--sort=telefon")
        self.assertEqual((code, out), (2, b""))
        self.assertIn("neznámé pole telefon (prijmeni, jmeno, email, psc)", err.decode())


class ShowAndQr(ToolTest):
    def setUp(self):
        super().setUp()
        self.book(CZECH)

    def test_show_gives_every_field_with_the_address_books_labels(self):
        code, out, err = self.tool("show", "1")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode().splitlines(), [
            "Titul:    Ing.", "Jmeno:    Jan", "Prijmeni: Dvořák", "Adresa:   Dlouhá",
            "CP.:      12", "PSC:      11000", "E-mail:   jan@dvorak.cz", "URL:      www.dvorak.cz",
            "Telefon:  +420222333444", "Mobil:    +420777888999"])
        # In the terminal's character set.
        code, out, _ = self.tool("show", "2", env={"LANG": "cs_CZ.ISO-8859-2"})
        self.assertIn("Prijmeni: Říha\n".encode("iso-8859-2"), out)

    def test_show_as_a_card_is_the_exported_card(self):
        code, card, err = self.tool("show", "3", "--format", "vcard")
        self.assertEqual((code, err), (0, b""))
        _, exported, _ = self.tool("export")
        cards = exported.split(b"BEGIN:VCARD")
        self.assertEqual(b"BEGIN:VCARD" + cards[3], card)

    def test_show_and_qr_refuse_a_slot_that_holds_no_entry(self):
        for command in ("show", "qr"):
            code, out, err = self.tool(command, "9")
            self.assertEqual((code, out), (2, b""))
            self.assertIn("položka 9 v adresáři není (má 4 položky)", err.decode())

    def decoded(self, png):
        if shutil.which(ZBARIMG) is None:
            self.fail("zbarimg is not installed (tools/install-deps installs zbar-tools)")
        read = subprocess.run([ZBARIMG, "--quiet", "--raw", "-Sbinary", png],
                              capture_output=True, timeout=60)
        self.assertEqual(read.returncode, 0, read.stderr)
        return read.stdout

    def card(self, slot):
        return self.tool("show", str(slot), "--format", "vcard")[1]

    def test_the_png_reads_back_as_the_entrys_card(self):
        for slot in (1, 4):  # 4 fills every field: the largest card
            with self.subTest(slot=slot):
                png = self.path(f"kod{slot}.png")
                code, _, err = self.tool("qr", str(slot), "--output", png)
                self.assertEqual(code, 0, err)
                self.assertEqual(os.stat(png).st_mode & 0o777, 0o600)
                self.assertEqual(self.decoded(png), self.card(slot))

    def test_the_code_on_the_terminal_reads_back_as_the_entrys_card(self):
        command = shlex.join(["env", "LANG=C.UTF-8", os.path.abspath(TOOL), "-C", self.dir, "qr",
                              "1"])
        with Pane(command, self.dir, size=(100, 45)) as pane:
            self.assertEqual(pane.wait_exit(), 0)
            # Scrolled off the screen too.
            lines = [line for line in pane.settled_history() if line]
        # Each character two modules, the upper over the lower; light ones drawn.
        light = {"█": (1, 1), "▀": (1, 0), "▄": (0, 1), " ": (0, 0)}
        width = max(len(line) for line in lines)
        rows = []
        for line in lines:
            cells = [light[ch] for ch in line.ljust(width)]
            rows.append([c[0] for c in cells])
            rows.append([c[1] for c in cells])
        # The quiet zone: four light modules round the code, on every side (the lower half of
        # the last line is below the code's last row of modules).
        edge = rows[:4] + rows[-5:-1] + [r[:4] + r[-4:] for r in rows[:-1]]
        self.assertTrue(all(all(r) for r in edge), "\n".join(lines))
        png = self.path("screen.png")
        write_png(png, rows, scale=4)
        self.assertEqual(self.decoded(png), self.card(1))


def write_png(path, rows, scale):
    """A greyscale PNG of light (1) and dark (0) modules, each scale pixels a side."""
    raw = b""
    for row in rows:
        line = bytes(255 if module else 0 for module in row for _ in range(scale))
        raw += (b"\0" + line) * scale

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    height, width = len(rows) * scale, len(rows[0]) * scale
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Completion(ToolTest):
    """The completion files the build wrote, loaded by the shells as bash-completion and zsh's
    compinit load them, and Tab pressed in tmux."""

    def setUp(self):
        super().setUp()
        self.book(CZECH[:3])
        bin_dir = os.path.join(self.tmp, "bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(TOOL), os.path.join(bin_dir, "adresar-tool"))
        self.env = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""), "LANG": "C.UTF-8",
                    "HOME": self.tmp, "TERM": "xterm"}

    def typed(self, pane, text, expected):
        pane.text(text)
        pane.keys("Tab")
        pane.keys("Tab")
        return pane.wait_for(lambda lines: any(expected(line) for line in lines))

    def check_shell(self, *command):
        # Through env: tmux gives a pane its own PATH, whatever the session's environment says.
        command = shlex.join(["env", *(f"{k}={v}" for k, v in self.env.items()), *command])
        with Pane(command, self.dir, size=(150, 40)) as pane:
            pane.wait_for(lambda lines: any(line.endswith("$") for line in lines))
            # A command by its start.
            self.typed(pane, "adresar-tool exp", lambda line: "adresar-tool export" in line)
            # An option's choices.
            self.typed(pane, " --format ", lambda line: "google" in line and "outlook" in line)
            pane.keys("C-u")
            # The slots of the book -C names.
            self.typed(pane, f"adresar-tool -C {self.dir} show ",
                       lambda line: line.split() == ["1", "2", "3"])
            pane.keys("C-u")
            # A field name for --set, with its "=".
            self.typed(pane, "adresar-tool edit 1 --set tel",
                       lambda line: "--set telefon=" in line)
            pane.keys("C-u")
            # The options of a command.
            self.typed(pane, "adresar-tool list --so", lambda line: "list --sort" in line)
            pane.keys("C-u")
            pane.text("exit")
            pane.keys("Enter")
            self.assertEqual(pane.wait_exit(), 0)

    def test_bash(self):
        script = os.path.join(COMPLETION, "adresar-tool")
        self.assertTrue(os.path.exists(script), "the build writes the completion files")
        rc = self.path("bashrc", f"PS1='$ '\nsource {script}\n")
        self.check_shell("bash", "--noprofile", "--rcfile", rc, "-i")

    def test_zsh(self):
        if shutil.which("zsh") is None:
            self.fail("zsh is not installed (tools/install-deps installs it)")
        self.assertTrue(os.path.exists(os.path.join(COMPLETION, "_adresar-tool")))
        zdot = os.path.join(self.tmp, "zdot")
        os.mkdir(zdot)
        with open(os.path.join(zdot, ".zshrc"), "w") as f:
            f.write(f"PS1='$ '\nfpath=({COMPLETION} $fpath)\nautoload -Uz compinit\n"
                    f"compinit -u -d {zdot}/compdump\n")
        self.env["ZDOTDIR"] = zdot
        self.check_shell("zsh", "-i")


if __name__ == "__main__":
    unittest.main()
