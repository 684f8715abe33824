"""export --format ldif, abook, mutt, google and outlook: each file read by the program it is
for (abook's converter, neomutt), the CSV headers against the columns those programs write, and
every export imported back into an empty book giving the book again, what a format cannot carry
told."""

import base64
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tool import CZECH, ENV, ToolTest, czech, entries, texts  # noqa: E402

NEOMUTT = shutil.which("neomutt") or "neomutt"  # tools/install-deps installs it
ABOOK = shutil.which("abook") or "abook"

# Entries whose every text each of the formats carries as it is (the mutt aliases only the
# name and the e-mail).
ORDINARY = CZECH[:3] + [
    czech("", "Jan", "Dvořák", "Na Příkopě", "1234", "60200", "jd@firma.cz", "", "", "777123456"),
    czech("MUDr.", "Eva Marie", "Nováková", "", "", "", "eva@novakova.cz", "", "222111000", ""),
    czech("", "", "Jen-Příjmení", "", "", "", "", "http://x.cz", "", ""),
]

# The column names each program writes in its own export (Google Contacts' "Google CSV" of
# today, Outlook's "Comma Separated Values" in English).
GOOGLE_COLUMNS = (
    "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last Name,"
    "Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization Title,"
    "Organization Department,Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,"
    "E-mail 2 - Label,E-mail 2 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,"
    "Phone 2 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,"
    "Address 1 - City,Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,"
    "Address 1 - Country,Address 1 - Extended Address,Website 1 - Label,Website 1 - Value"
).split(",")
OUTLOOK_COLUMNS = (
    "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,"
    "Business Street 2,Business Street 3,Business City,Business State,Business Postal Code,"
    "Business Country/Region,Home Street,Home Street 2,Home Street 3,Home City,Home State,"
    "Home Postal Code,Home Country/Region,Other Street,Other Street 2,Other Street 3,Other City,"
    "Other State,Other Postal Code,Other Country/Region,Assistant's Phone,Business Fax,"
    "Business Phone,Business Phone 2,Callback,Car Phone,Company Main Phone,Home Fax,Home Phone,"
    "Home Phone 2,ISDN,Mobile Phone,Other Fax,Other Phone,Pager,Primary Phone,Radio Phone,"
    "TTY/TDD Phone,Telex,Account,Anniversary,Assistant's Name,Billing Information,Birthday,"
    "Business Address PO Box,Categories,Children,Directory Server,E-mail Address,E-mail Type,"
    "E-mail Display Name,E-mail 2 Address,E-mail 2 Type,E-mail 2 Display Name,E-mail 3 Address,"
    "E-mail 3 Type,E-mail 3 Display Name,Gender,Government ID Number,Hobby,Home Address PO Box,"
    "Initials,Internet Free Busy,Keywords,Language,Location,Manager's Name,Mileage,Notes,"
    "Office Location,Organizational ID Number,Other Address PO Box,Priority,Private,Profession,"
    "Referred By,Sensitivity,Spouse,User 1,User 2,User 3,User 4,Web Page"
).split(",")

FORMATS = ("ldif", "abook", "mutt", "google", "outlook")
NAME_AND_EMAIL = (0, 1, 2, 6)  # what a mutt alias carries


class ExportsComeBack(ToolTest):
    def export(self, fmt, records):
        self.book(records)
        out = self.path(f"export.{fmt}")
        code, _, err = self.tool("export", "--format", fmt, "--output", out)
        self.assertEqual(code, 0, err)
        return out, err.decode()

    def imported(self, path, fmt):
        folder = os.path.join(self.tmp, "back-" + fmt)
        os.mkdir(folder)
        code, _, err = self.tool("import", path, cwd=folder)
        self.assertEqual(code, 0, err)
        return [texts(e) for e in entries(os.path.join(folder, "adresar.dat"))], err.decode()

    def test_each_format_imports_back_into_the_same_book(self):
        book = [texts(r) for r in ORDINARY]
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                path, told = self.export(fmt, ORDINARY)
                back, import_told = self.imported(path, fmt)
                per_entry = [line for line in told.splitlines() if "varování: položka" in line]
                if fmt == "mutt":
                    expected = [[t if i in NAME_AND_EMAIL else "" for i, t in enumerate(e)]
                                for e in book if e[6]]
                    self.assertIn("jen jméno a e-mail", told)
                    self.assertEqual(per_entry, [
                        f"adresar-tool: varování: položka {n}: vynechána, alias muttu potřebuje "
                        "e-mail" for n in (3, 6)])
                else:
                    self.assertEqual(per_entry, [])
                    expected = book
                    self.assertNotIn("varování", import_told)
                self.assertEqual(back, expected)

    def test_what_a_format_cannot_carry_is_told_as_the_import_gives_it(self):
        # A title that is no title, given names beside it, a nameless entry: a whole name
        # (abook, mutt, LDIF's cn) does not split back; a street ending in a number without a
        # house number splits into both.
        awkward = [CZECH[3], czech("", "", "", "Dlouhá 5", "", "", "jen@email.cz", "", "", "")]
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                path, told = self.export(fmt, awkward)
                back, _ = self.imported(path, fmt)
                said = {}
                for slot, label, value in re.findall(
                        r"položka (\d): ([^:]+): .* to beze změny neunese, import vrátí „(.*)“",
                        told):
                    said[(int(slot), label)] = value
                labels = ["Titul", "Jmeno", "Prijmeni", "Adresa", "CP.", "PSC", "E-mail", "URL",
                          "Telefon", "Mobil"]
                for slot, (given, came) in enumerate(zip(awkward, back), 1):
                    for i, (was, now) in enumerate(zip(texts(given), came)):
                        if fmt == "mutt" and i not in NAME_AND_EMAIL:
                            continue
                        label = labels[i]
                        if was != now:
                            self.assertEqual(said.get((slot, label)), now, (slot, label, told))
                        else:
                            self.assertNotIn((slot, label), said)
                self.assertTrue(said, told)


class ReadByTheirPrograms(ToolTest):
    def setUp(self):
        super().setUp()
        self.book(ORDINARY + [czech("", "", "", "", "", "", "jen@email.cz", "", "", "")])
        self.home = os.path.join(self.tmp, "home")
        os.mkdir(self.home)

    def exported(self, fmt):
        out = self.path(f"export.{fmt}")
        code, _, err = self.tool("export", "--format", fmt, "--output", out)
        self.assertEqual(code, 0, err)
        return out

    def abook_converts(self, fmt, outformat):
        converted = subprocess.run(
            [ABOOK, "--convert", "--informat", fmt, "--infile", self.exported(fmt), "--outformat",
             outformat], env=dict(ENV, HOME=self.home), capture_output=True, text=True,
            timeout=60)
        self.assertEqual((converted.returncode, converted.stderr), (0, ""))
        return converted.stdout

    def test_abook_converts_the_ldif_and_its_own_file_without_a_word(self):
        if shutil.which(ABOOK) is None:
            self.fail("abook is not installed (tools/install-deps installs it)")
        # What abook took of each: the LDIF as its own file, its own file as its LDIF.
        from_ldif = [dict(line.split("=", 1) for line in section.splitlines()[1:])
                     for section in map(str.strip, self.abook_converts("ldif", "abook").split("\n\n"))
                     if section.startswith("[") and not section.startswith("[format]")]
        from_abook = []
        for record in self.abook_converts("abook", "ldif").split("\n\n"):
            values = {}
            for line in record.replace("\n ", "").splitlines():
                name, _, value = line.partition(":")
                if value.startswith(":"):
                    value = base64.b64decode(value[1:].strip()).decode()
                values.setdefault(name, value.strip())
            if "cn" in values:
                from_abook.append({key: values.get(attribute) for key, attribute in (
                    ("name", "cn"), ("email", "mail"), ("address", "streetaddress"),
                    ("zip", "postalcode"), ("phone", "homephone"), ("mobile", "cellphone"),
                    ("url", "homeurl")) if attribute in values})
        for took in (from_ldif, from_abook):
            self.assertEqual([c["name"] for c in took],
                             ["Ing. Jan Dvořák", "Květa Říha", "Mgr. Petr Žluťoučký",
                              "Jan Dvořák", "MUDr. Eva Marie Nováková", "Jen-Příjmení",
                              "jen@email.cz"])
            self.assertEqual(took[0], {"name": "Ing. Jan Dvořák", "email": "jan@dvorak.cz",
                                       "address": "Dlouhá 12", "zip": "11000",
                                       "phone": "+420222333444", "mobile": "+420777888999",
                                       "url": "www.dvorak.cz"})
            self.assertEqual(took[2]["mobile"], "603123456")
            self.assertEqual(took[3]["address"], "Na Příkopě 1234")
            self.assertEqual(took[5], {"name": "Jen-Příjmení", "url": "http://x.cz"})

    def test_neomutt_expands_each_alias(self):
        if shutil.which(NEOMUTT) is None:
            self.fail("neomutt is not installed (tools/install-deps installs it)")
        aliases = self.exported("mutt")
        with open(aliases, encoding="utf-8") as f:
            keys = [line.split()[1] for line in f]
        self.assertEqual(keys, ["jan-dvorak", "kveta-riha", "jan-dvorak2", "eva-marie-novakova",
                                "jen"])
        rc = self.path("neomuttrc", f"source {aliases}\n")
        expanded = subprocess.run([NEOMUTT, "-n", "-F", rc, "-A", *keys],
                                  env=dict(ENV, HOME=self.home), capture_output=True, text=True,
                                  timeout=60)
        self.assertEqual((expanded.returncode, expanded.stderr), (0, ""))
        self.assertEqual(expanded.stdout.splitlines(),
                         ['"Ing. Jan Dvořák" <jan@dvorak.cz>', "Květa Říha <kveta@riha.cz>",
                          "Jan Dvořák <jd@firma.cz>", '"MUDr. Eva Marie Nováková" <eva@novakova.cz>',
                          "jen@email.cz"])

    def test_a_name_that_mutt_would_run_or_expand_is_read_as_it_is(self):
        if shutil.which(NEOMUTT) is None:
            self.fail("neomutt is not installed (tools/install-deps installs it)")
        ran = os.path.join(self.home, "ran")
        name = "`touch ran`$HOME'#;"
        code, _, err = self.tool("add", "--jmeno", name, "--prijmeni", "Novák, \"N\"",
                                 "--email", "n@x.cz")
        self.assertEqual(code, 0, err)
        aliases = self.exported("mutt")
        with open(aliases, encoding="utf-8") as f:
            key = f.read().splitlines()[-1].split()[1]
        rc = self.path("neomuttrc", f"source {aliases}\n")
        expanded = subprocess.run([NEOMUTT, "-n", "-F", rc, "-A", key], cwd=self.home,
                                  env=dict(ENV, HOME=self.home), capture_output=True, text=True,
                                  timeout=60)
        self.assertEqual((expanded.returncode, expanded.stderr), (0, ""))
        self.assertEqual(expanded.stdout, f'"{name} Novák, \\"N\\"" <n@x.cz>\n')
        self.assertFalse(os.path.exists(ran))

    def test_the_csv_headers_are_the_programs_own_and_the_import_knows_every_column(self):
        for fmt, columns in (("google", GOOGLE_COLUMNS), ("outlook", OUTLOOK_COLUMNS)):
            with self.subTest(format=fmt):
                path = self.exported(fmt)
                with open(path, "rb") as f:
                    data = f.read()
                if fmt == "outlook":
                    self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
                    data = data[3:]
                header = data.decode().split("\r\n", 1)[0].split(",")
                self.assertEqual([c for c in header if c not in columns], [])
                folder = os.path.join(self.tmp, "back-" + fmt)
                os.mkdir(folder)
                code, _, err = self.tool("import", path, cwd=folder)
                self.assertEqual((code, err.decode()), (0, ""))
        # The book's texts stand in the columns a reader of the program expects.
        with open(self.exported("google"), encoding="utf-8") as f:
            rows = [line.split(",") for line in f.read().splitlines()]
        head = rows[0]
        first = dict(zip(head, rows[1]))
        self.assertEqual((first["First Name"], first["Last Name"], first["Name Prefix"],
                          first["E-mail 1 - Value"], first["Phone 2 - Label"],
                          first["Phone 2 - Value"], first["Address 1 - Street"]),
                         ("Jan", "Dvořák", "Ing.", "jan@dvorak.cz", "Mobile", "+420777888999",
                          "Dlouhá 12"))


if __name__ == "__main__":
    unittest.main()
