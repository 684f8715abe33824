"""The companion tool beside other programs: the address book open in another window while the
tool imports, and vCard readers that are not ours reading what the tool exports (khard on a vdir,
Python's vobject, abook's converter; tools/install-deps installs them)."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import display  # noqa: E402
from ptyrun import ADRESAR, DOWN, ENTER, MENU, Session  # noqa: E402
from tool import CZECH, ENV, ToolTest, czech, entries, read, texts  # noqa: E402

DEBIAN_PYTHON = "/usr/bin/python3"  # the one Debian's python3-vobject belongs to


class WithTheBookOpen(ToolTest):
    def test_an_import_while_a_delete_walk_is_open_keeps_both_changes(self):
        self.book(CZECH[:3])
        card = self.path("new.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nový;Karel;;;\r\nEND:VCARD\r\n"
                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Další;Eva;;;\r\nEND:VCARD\r\n")
        with Session([ADRESAR], cwd=self.dir) as s:
            s.expect(MENU)
            s.send(b"3")
            s.expect(b"Mobil:")
            s.send(DOWN)
            s.expect(display(CZECH[1]))
            # The entry shown stays in its slot: the import appends.
            code, out, err = self.tool("import", card)
            self.assertEqual((code, err), (0, b""))
            self.assertEqual(len(entries(self.dat)), 5)
            s.send(ENTER)
            s.expect_count(MENU, 2)
            self.assertNotIn(b"Chyba", s.output)
            self.assertNotIn(b"mezitim zmenila", s.output)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
        self.assertEqual([texts(r)[2] for r in entries(self.dat)],
                         ["Dvořák", "Žluťoučký", "Nový", "Další"])
        self.assertEqual(read(self.bak), read(self.dat))

    def test_a_delete_still_checks_its_slot_after_another_change_and_an_import(self):
        # Another window deletes the entry shown here; then the tool imports it back as a new
        # last entry. The slot here now holds another entry, and the delete refuses.
        self.book(CZECH[:3])
        with Session([ADRESAR], cwd=self.dir) as s:
            s.expect(MENU)
            s.send(b"3")
            s.expect(b"Mobil:")
            s.send(DOWN)
            s.expect(display(CZECH[1]))
            self.book([CZECH[0], CZECH[2]])
            card = self.path("back.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Říha;Květa;;;\r\n"
                                         "EMAIL:kveta@riha.cz\r\nADR:;;Na_Příkopě 5;;;11000;\r\n"
                                         "END:VCARD\r\n")
            code, _, err = self.tool("import", card)
            self.assertEqual(code, 0, err)
            s.send(ENTER)
            s.expect_count(MENU, 2)
            self.assertIn(b"Polozka se v souboru adresar.dat mezitim zmenila, nic nebylo vymazano",
                          s.output)
            s.send(b"0")
            self.assertEqual(s.wait(), 0)
        self.assertEqual([texts(r)[2] for r in entries(self.dat)], ["Dvořák", "Žluťoučký", "Říha"])


class ReadersThatAreNotOurs(ToolTest):
    def setUp(self):
        super().setUp()
        self.book(CZECH + [czech("", "", "", "", "", "", "jen@email.cz", "", "", "")])

    def need(self, program):
        if shutil.which(program) is None and not os.path.exists(program):
            self.fail(f"{program} is not installed (tools/install-deps installs it)")

    def test_khard_reads_the_vdir(self):
        self.need("khard")
        vdir = os.path.join(self.tmp, "vdir")
        os.mkdir(vdir)
        self.assertEqual(self.tool("export", "--vdir", vdir)[0], 0)
        config = self.path("khard.conf", f"[addressbooks]\n[[adresar]]\npath = {vdir}\n\n"
                                         "[general]\neditor = /bin/true\nmerge_editor = /bin/true\n")
        env = dict(ENV, HOME=self.tmp)
        listed = subprocess.run(["khard", "-c", config, "list", "--parsable"], env=env,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        names = sorted(line.split("\t")[1] for line in listed.stdout.splitlines())
        self.assertEqual(names, sorted(["Jan Dvořák", "Květa Říha", "Petr Žluťoučký",
                                        "Ďáblice" + "ž" * 13 + " Úžlabina" + "ů" * 12,
                                        "jen@email.cz"]))
        mails = subprocess.run(["khard", "-c", config, "email", "--parsable", "Dvořák"], env=env,
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(mails.stdout.splitlines()[-1].split("\t")[:2],
                         ["jan@dvorak.cz", "Jan Dvořák"])

    def test_vobject_parses_both_versions(self):
        self.need(DEBIAN_PYTHON)
        check = ("import sys, vobject\n"
                 "for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8', newline=''),"
                 " validate=True):\n"
                 "    print(c.uid.value[:8], c.n.value.family, c.n.value.given, c.fn.value,"
                 " [t.value for t in c.contents.get('tel', [])],"
                 " [a.value.street + '|' + a.value.code for a in c.contents.get('adr', [])],"
                 " sep='/')\n")
        if subprocess.run([DEBIAN_PYTHON, "-c", "import vobject"]).returncode != 0:
            self.fail("python3-vobject is not installed (tools/install-deps installs it)")
        for fmt in ("vcard", "vcard4"):
            with self.subTest(format=fmt):
                out_file = self.path(f"all.{fmt}.vcf")
                self.tool("export", "--format", fmt, "--output", out_file)
                parsed = subprocess.run([DEBIAN_PYTHON, "-c", check, out_file],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(parsed.returncode, 0, parsed.stderr)
                lines = parsed.stdout.splitlines()
                self.assertEqual(len(lines), 5)
                self.assertEqual(lines[0], "adresar-/Dvořák/Jan/Ing. Jan Dvořák/"
                                           "['+420222333444', '+420777888999']/['Dlouhá 12|11000']")
                self.assertEqual(lines[3].split("/")[4], "['+" + "9" * 19 + "', '" + "Ň" * 148 + "']")
                self.assertEqual(lines[4], "adresar-///jen@email.cz/[]/[]")

    def test_abook_converts_the_export(self):
        self.need("abook")
        out_file = self.path("all.vcf")
        self.tool("export", "--output", out_file)
        home = os.path.join(self.tmp, "home")
        os.mkdir(home)
        converted = subprocess.run(["abook", "--convert", "--informat", "vcard", "--infile",
                                    out_file, "--outformat", "abook"], env=dict(ENV, HOME=home),
                                   capture_output=True, text=True, timeout=60)
        self.assertEqual(converted.returncode, 0, converted.stderr)
        names = [line[5:] for line in converted.stdout.splitlines() if line.startswith("name=")]
        self.assertEqual(names[:3], ["Ing. Jan Dvořák", "Květa Říha", "Mgr. Petr Žluťoučký"])
        self.assertIn("email=kveta@riha.cz", converted.stdout)
        self.assertIn("address=Dlouhá 12", converted.stdout)


if __name__ == "__main__":
    unittest.main()
