"""Contacts from other programs end to end: samples of each format another program writes, each
imported into an empty book and compared text by text; a book to a spreadsheet and back; and the
messages for what cannot be imported.

abook (Debian's, tools/install-deps installs it) makes its LDIF, its own file and mutt's aliases
from a vCard here. The CSV samples carry the headers Google Contacts, Outlook and Thunderbird
write, column for column, in the character sets and separators those programs use."""

import csv
import io
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tool import CZECH, ENV, TWICE, ToolTest, czech, entries, read, texts  # noqa: E402

# The people of every sample, and the ten texts each must give.
SOURCE_VCARD = (
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dvořák;Jan;;Ing.;\r\nFN:Ing. Jan Dvořák\r\n"
    "EMAIL;TYPE=INTERNET:jan@dvorak.cz\r\nEMAIL;TYPE=INTERNET:jan.dvorak@firma.cz\r\n"
    "TEL;TYPE=HOME:+420 222 333 444\r\nTEL;TYPE=CELL:+420 777 888 999\r\n"
    "ADR;TYPE=HOME:;;Dlouhá 12;Praha;;110 00;Česko\r\nURL:www.dvorak.cz\r\nNOTE:soused\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Říha;Květa;;;\r\nFN:Květa Říha\r\n"
    "EMAIL;TYPE=INTERNET:kveta@riha.cz\r\nADR;TYPE=HOME:;;Na Příkopě 1234/12a;;;11000;\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Žluťoučký;Petr;;Mgr.;\r\nFN:Mgr. Petr Žluťoučký\r\n"
    "TEL;TYPE=CELL:603 123 456\r\nEND:VCARD\r\n")
DVORAK = ["Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000", "jan@dvorak.cz", "www.dvorak.cz",
          "+420 222 333 444", "+420 777 888 999"]
# The house number does not fit CP. (5 characters): it stays with its street.
RIHA = ["", "Květa", "Říha", "Na Příkopě 1234/12a", "", "11000", "kveta@riha.cz", "", "", ""]
ZLUTOUCKY = ["Mgr.", "Petr", "Žluťoučký", "", "", "", "", "", "", "603 123 456"]

# Headers as the programs write them, column for column:
# - Google CSV as published with scripts that write it for Google Contacts' import
#   (gist.github.com/janoamaral/30b3dac7961609715872e8c065406de3, and for the Organization
#   columns gist.github.com/mitcdh/234b437cd75bbe27c300ea7f44b4849a);
# - Outlook's, as an export published whole at pastebin.com/Qg2jhuXJ, the fields named as in the
#   table of Outlook's import and export fields at www.spstechnical.com/outlook_contacts_schema.htm;
# - Thunderbird's, as its own import tests hold it (comm-central,
#   mailnews/import/test/unit/resources/basic_addressbook.csv, trailing comma and all).
GOOGLE = ("Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,"
          "Additional Name Yomi,Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,"
          "Short Name,Maiden Name,Birthday,Gender,Location,Billing Information,Directory Server,"
          "Mileage,Occupation,Hobby,Sensitivity,Priority,Subject,Notes,Language,Photo,"
          "Group Membership,E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,"
          "Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Phone 3 - Type,"
          "Phone 3 - Value,Address 1 - Type,Address 1 - Formatted,Address 1 - Street,"
          "Address 1 - City,Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,"
          "Address 1 - Country,Address 1 - Extended Address,Organization 1 - Type,"
          "Organization 1 - Name,Organization 1 - Yomi Name,Organization 1 - Title,"
          "Organization 1 - Department,Organization 1 - Symbol,Organization 1 - Location,"
          "Organization 1 - Job Description").split(",")
OUTLOOK = ("First Name,Middle Name,Last Name,Title,Suffix,Initials,Web Page,Gender,Birthday,"
           "Anniversary,Location,Language,Internet Free Busy,Notes,E-mail Address,"
           "E-mail 2 Address,E-mail 3 Address,Primary Phone,Home Phone,Home Phone 2,Mobile Phone,"
           "Pager,Home Fax,Home Address,Home Street,Home Street 2,Home Street 3,"
           "Home Address PO Box,Home City,Home State,Home Postal Code,Home Country,Spouse,Children,"
           "Manager's Name,Assistant's Name,Referred By,Company Main Phone,Business Phone,"
           "Business Phone 2,Business Fax,Assistant's Phone,Company,Job Title,Department,"
           "Office Location,Organizational ID Number,Profession,Account,Business Address,"
           "Business Street,Business Street 2,Business Street 3,Business Address PO Box,"
           "Business City,Business State,Business Postal Code,Business Country,Other Phone,"
           "Other Fax,Other Address,Other Street,Other Street 2,Other Street 3,"
           "Other Address PO Box,Other City,Other State,Other Postal Code,Other Country,Callback,"
           "Car Phone,ISDN,Radio Phone,TTY/TDD Phone,Telex,User 1,User 2,User 3,User 4,Keywords,"
           "Mileage,Hobby,Billing Information,Directory Server,Sensitivity,Priority,Private,"
           "Categories").split(",")
# Outlook in Czech: its columns as a published table of Outlook's CSV headers in each language
# names them, in the order of the English export.
OUTLOOK_CZ = ("Titul,Jméno,2. křestní jméno,Příjmení,Za příjmením,Společnost,Oddělení,Funkce,"
              "Ulice (zam.),Město (zam.),PSČ (zam.),Země (zaměstnání),Ulice (dom.),Ulice 2 (dom.),"
              "Město (dom.),Země (dom.),PSČ (dom.),Země (domů),Telefon (zam.),Fax domů,"
              "Telefon domů,Mobilní telefon,Jiný telefon,Narozeniny,Kategorie,E-mailová adresa,"
              "Typ e-mailu,Zobrazované jméno e-mailu,E-mailová adresa 2,Poznámky,Pohlaví,Priorita,"
              "Utajení,Webová stránka").split(",")
THUNDERBIRD = ("First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,"
               "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,"
               "Home Address 2,Home City,Home State,Home ZipCode,Home Country,Work Address,"
               "Work Address 2,Work City,Work State,Work ZipCode,Work Country,Job Title,"
               "Department,Organization,Web Page 1,Web Page 2,Birth Year,Birth Month,Birth Day,"
               "Custom 1,Custom 2,Custom 3,Custom 4,Notes,Screen Name,").split(",")

GOOGLE_ROWS = [
    {"Name": "Ing. Jan Dvořák", "Given Name": "Jan", "Family Name": "Dvořák",
     "Name Prefix": "Ing.", "Group Membership": "* myContacts", "E-mail 1 - Type": "* Home",
     "E-mail 1 - Value": "jan@dvorak.cz ::: jan.dvorak@firma.cz", "Phone 1 - Type": "Home",
     "Phone 1 - Value": "+420 222 333 444", "Phone 2 - Type": "Mobile",
     "Phone 2 - Value": "+420 777 888 999", "Address 1 - Type": "Home",
     "Address 1 - Formatted": "Dlouhá 12\nPraha\n110 00\nČesko",
     "Address 1 - Street": "Dlouhá 12", "Address 1 - City": "Praha",
     "Address 1 - Postal Code": "110 00", "Address 1 - Country": "Česko",
     "Organization 1 - Name": "Firma s.r.o."},
    # A number under a label of its own: a Czech mobile number is a mobile.
    {"Name": "Květa Říha", "Given Name": "Květa", "Family Name": "Říha",
     "Group Membership": "* myContacts", "E-mail 1 - Type": "* Other",
     "E-mail 1 - Value": "kveta@riha.cz", "Phone 1 - Type": "Chata", "Phone 1 - Value": "603 123 456",
     "Address 1 - Type": "Home", "Address 1 - Street": "Na Příkopě 1234/12a",
     "Address 1 - Postal Code": "11000"},
]
OUTLOOK_ROWS = [
    {"First Name": "Jan", "Last Name": "Dvořák", "Title": "Ing.", "Web Page": "www.dvorak.cz",
     "E-mail Address": "jan@dvorak.cz", "E-mail 2 Address": "jan.dvorak@firma.cz",
     "Home Phone": "+420 222 333 444", "Mobile Phone": "+420 777 888 999",
     "Home Address": "Dlouhá 12\r\nPraha 110 00\r\nČesko", "Home Street": "Dlouhá 12",
     "Home City": "Praha", "Home Postal Code": "110 00", "Home Country": "Česko",
     "Company": "Firma s.r.o.", "Gender": "Unspecified", "Sensitivity": "Normal",
     "Priority": "Normal", "Private": "False", "Categories": "My Contacts", "Initials": "J.D."},
    {"First Name": "Květa", "Last Name": "Říha", "E-mail Address": "kveta@riha.cz",
     "Mobile Phone": "603 123 456", "Home Street": "Na Příkopě 1234/12a",
     "Home Postal Code": "11000", "Gender": "Unspecified", "Sensitivity": "Normal",
     "Priority": "Normal", "Private": "False"},
]
OUTLOOK_CZ_ROWS = [
    {"Titul": "Ing.", "Jméno": "Jan", "Příjmení": "Dvořák", "Společnost": "Firma s.r.o.",
     "Ulice (dom.)": "Dlouhá 12", "Město (dom.)": "Praha", "PSČ (dom.)": "110 00",
     "Země (domů)": "Česko", "Telefon domů": "+420 222 333 444",
     "Mobilní telefon": "+420 777 888 999", "E-mailová adresa": "jan@dvorak.cz",
     "Typ e-mailu": "SMTP", "Zobrazované jméno e-mailu": "Jan Dvořák (jan@dvorak.cz)",
     "E-mailová adresa 2": "jan.dvorak@firma.cz", "Webová stránka": "www.dvorak.cz",
     "Pohlaví": "Neurčeno", "Priorita": "Normální", "Utajení": "Normální"},
    {"Jméno": "Květa", "Příjmení": "Říha", "E-mailová adresa": "kveta@riha.cz",
     "Mobilní telefon": "603 123 456", "Ulice (dom.)": "Na Příkopě 1234/12a",
     "PSČ (dom.)": "11000", "Pohlaví": "Neurčeno", "Priorita": "Normální", "Utajení": "Normální"},
]
THUNDERBIRD_ROWS = [
    {"First Name": "Jan", "Last Name": "Dvořák", "Display Name": "Ing. Jan Dvořák",
     "Primary Email": "jan@dvorak.cz", "Secondary Email": "jan.dvorak@firma.cz",
     "Home Phone": "+420 222 333 444", "Mobile Number": "+420 777 888 999",
     "Home Address": "Dlouhá 12", "Home City": "Praha", "Home ZipCode": "110 00",
     "Home Country": "Česko", "Organization": "Firma s.r.o.", "Web Page 1": "www.dvorak.cz"},
    {"First Name": "Květa", "Last Name": "Říha", "Display Name": "Květa Říha",
     "Primary Email": "kveta@riha.cz", "Mobile Number": "603 123 456",
     "Home Address": "Na Příkopě 1234/12a", "Home ZipCode": "11000"},
]
RIHA_MOBILE = RIHA[:9] + ["603 123 456"]


def spreadsheet(header, rows, separator=","):
    """CSV as the program writes it: every column in the header, CRLF after each row."""
    out = io.StringIO()
    writer = csv.writer(out, delimiter=separator, lineterminator="\r\n")
    writer.writerow(header)
    for row in rows:
        writer.writerow([row.get(name, "") for name in header])
    return out.getvalue()


CSV_SAMPLES = [
    # what, file name, bytes, the texts of the entries, warnings that must be among those told
    ("Google CSV, UTF-8", "contacts.csv", spreadsheet(GOOGLE, GOOGLE_ROWS).encode(),
     [DVORAK[:7] + [""] + DVORAK[8:], RIHA_MOBILE],
     ["další e-mail vynechán (adresář má pro e-mail jedno pole): jan.dvorak@firma.cz",
      "vynecháno, adresář to nemá: Organization 1 - Name"]),
    ("Outlook CSV in windows-1250, as Czech Windows writes it", "kontakty.CSV",
     spreadsheet(OUTLOOK, OUTLOOK_ROWS).encode("cp1250"), [DVORAK, RIHA_MOBILE],
     ["text není UTF-8, čten jako windows-1250",
      "z adresy vynecháno (adresář má jen ulici, číslo a PSČ): obec Praha, země Česko",
      "vynecháno, adresář to nemá: Company"]),
    ("Outlook in Czech, windows-1250", "kontakty.CSV",
     spreadsheet(OUTLOOK_CZ, OUTLOOK_CZ_ROWS).encode("cp1250"), [DVORAK, RIHA_MOBILE],
     ["z adresy vynecháno (adresář má jen ulici, číslo a PSČ): obec Praha, země Česko",
      "vynecháno, adresář to nemá: Společnost"]),
    ("Thunderbird CSV, UTF-8", "adresar.csv", spreadsheet(THUNDERBIRD, THUNDERBIRD_ROWS).encode(),
     [DVORAK, RIHA_MOBILE], ["vynecháno, adresář to nemá: Organization"]),
    ("Thunderbird's Unicode CSV: UTF-16 with its byte order mark, no telling name", "export",
     spreadsheet(THUNDERBIRD, THUNDERBIRD_ROWS).encode("utf-16"), [DVORAK, RIHA_MOBILE], []),
    ("Thunderbird's tab-separated export", "adresar.tab",
     spreadsheet(THUNDERBIRD, THUNDERBIRD_ROWS, "\t").encode(), [DVORAK, RIHA_MOBILE], []),
]


class Samples(ToolTest):
    def fresh(self):
        for name in ("adresar.dat", "adresar.bak"):
            if os.path.exists(os.path.join(self.dir, name)):
                os.remove(os.path.join(self.dir, name))

    def imported(self, *args, data=None):
        """Imports into an empty book: the entries' texts and the warnings told."""
        self.fresh()
        code, out, err = self.tool("import", *args, data=data)
        self.assertEqual(code, 0, err.decode())
        told = [line.split(": ", 3)[-1] for line in err.decode().splitlines()]
        return [texts(r) for r in entries(self.dat)], told

    def assert_told(self, warnings, told):
        for w in warnings:
            self.assertTrue(any(t.startswith(w) for t in told), (w, told))

    def abook(self, outformat, name):
        abook = shutil.which("abook")
        self.assertIsNotNone(abook, "abook is not installed (tools/install-deps installs it)")
        home = os.path.join(self.tmp, "home")
        os.makedirs(home, exist_ok=True)
        rc = self.path("abookrc", "")
        source = self.path("source.vcf", SOURCE_VCARD)
        target = os.path.join(self.tmp, name)
        made = subprocess.run([abook, "-C", rc, "--convert", "--informat", "vcard", "--infile",
                               source, "--outformat", outformat, "--outfile", target],
                              env=dict(ENV, HOME=home, LC_ALL="C.UTF-8"), capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(made.returncode, 0, made.stderr)
        return target

    def test_what_abook_writes(self):
        # Named as the files are found (no telling extension): the content tells the format.
        cases = [
            ("ldif", "export", [DVORAK, RIHA, ZLUTOUCKY],
             ["další e-mail vynechán (adresář má pro e-mail jedno pole): jan.dvorak@firma.cz",
              "z adresy vynecháno (adresář má jen ulici, číslo a PSČ): obec Praha, země Česko"]),
            ("abook", "addressbook", [DVORAK, RIHA, ZLUTOUCKY],
             ["další e-mail vynechán (adresář má pro e-mail jedno pole): jan.dvorak@firma.cz",
              "vynecháno, adresář to nemá: notes"]),
            # One alias an address, as abook writes them; the entry without one has none.
            ("mutt", "aliases", [["Ing.", "Jan", "Dvořák"] + [""] * 3 + ["jan@dvorak.cz"] +
                                 [""] * 3,
                                 ["Ing.", "Jan", "Dvořák"] + [""] * 3 + ["jan.dvorak@firma.cz"] +
                                 [""] * 3,
                                 ["", "Květa", "Říha"] + [""] * 3 + ["kveta@riha.cz"] + [""] * 3],
             []),
        ]
        for outformat, name, expected, warnings in cases:
            with self.subTest(outformat):
                path = self.abook(outformat, name)
                got, told = self.imported(path)
                self.assertEqual(got, expected)
                self.assert_told(warnings, told)
                # The same through standard input, and with the format named.
                flag = {"ldif": "ldif", "abook": "abook", "mutt": "mutt"}[outformat]
                self.assertEqual(self.imported("-", data=read(path))[0], expected)
                self.assertEqual(self.imported("--format", flag, path)[0], expected)

    def test_spreadsheets_of_other_programs(self):
        for what, name, content, expected, warnings in CSV_SAMPLES:
            with self.subTest(what):
                got, told = self.imported(self.path(name, content))
                self.assertEqual(got, expected)
                self.assert_told(warnings, told)

    def test_a_character_set_named(self):
        # ISO 8859-2, which no guess would take: named, it is read as it is.
        content = spreadsheet(THUNDERBIRD, THUNDERBIRD_ROWS[1:]).encode("iso-8859-2")
        got, told = self.imported("--charset", "ISO-8859-2", self.path("latin2.csv", content))
        self.assertEqual(got, [RIHA_MOBILE])
        self.assertEqual(told, [])
        aliases = 'alias k "Říha, Květa" <kveta@riha.cz>\n'.encode("iso-8859-2")
        got, _ = self.imported("--charset", "iso-8859-2", "--format", "mutt",
                               self.path("aliases", aliases))
        self.assertEqual(got[0][:3], ["", "Květa", "Říha"])


class Spreadsheet(ToolTest):
    """The book to a spreadsheet of Czech Windows and back."""

    def test_export_with_a_separator_and_a_character_set_then_import(self):
        records = CZECH + [CZECH[1]]
        self.book(records)
        before = read(self.dat)
        for separator, name in ((";", "semicolons"), ("tab", "tabs")):
            with self.subTest(separator=separator):
                out_file = self.path(f"{name}.csv")
                code, _, err = self.tool("export", "--format", "csv", "--separator", separator,
                                         "--charset", "windows-1250", "--output", out_file)
                self.assertEqual(code, 0, err)
                content = read(out_file)
                sep = b";" if separator == ";" else b"\t"
                self.assertTrue(content.startswith(sep.join(
                    b"titul jmeno prijmeni adresa cp psc email url telefon mobil".split()) + b"\r\n"))
                self.assertIn(sep.join(w.encode("cp1250") for w in ["Ing.", "Jan", "Dvořák"]), content)
                other = os.path.join(self.tmp, "other-" + name)
                os.mkdir(other)
                code, out, err = self.tool("-C", other, "import", out_file)
                self.assertEqual(code, 0, err)
                self.assertEqual(out.decode(), "Importováno: 5 položek\n" + TWICE)
                self.assertEqual(read(os.path.join(other, "adresar.dat")), before)

    def test_what_the_character_set_lacks_is_told(self):
        self.book([czech("", "Jan", "Rám╬", "", "", "", "", "", "", "")])
        code, out, err = self.tool("export", "--format", "csv", "--charset", "windows-1250")
        self.assertEqual(code, 0, err)
        self.assertEqual(out.split(b"\r\n")[1], b",Jan,R\xe1m?,,,,,,,")
        self.assertEqual(err.decode(), "adresar-tool: varování: položka 1: Prijmeni: znaky, které "
                                       "windows-1250 nemá, nahrazeny „?“: ╬\n")


class Refused(ToolTest):
    """What cannot be imported: a clear message, and the book as it was."""

    def setUp(self):
        super().setUp()
        self.book(CZECH[:2])
        self.before = self.snapshot()

    def refused(self, args, message):
        code, out, err = self.tool(*args)
        self.assertEqual(code, 2, err)
        self.assertIn(message.encode(), err)
        self.assertEqual(self.snapshot(), self.before)
        return err.decode()

    def test_a_header_it_cannot_place_says_what_it_looked_for(self):
        path = self.path("tabulka.csv", "Poznámka;Firma\r\nx;y\r\n")
        err = self.refused(["import", path], path + ":1: záhlaví nemá žádný ze sloupců, které "
                                                    "adresář zná; hledány sloupce: titul, jmeno")
        for program in ("(Google)", "(Outlook)", "(Thunderbird)", "First Name, Last Name"):
            self.assertIn(program, err)
        self.assertTrue(err.endswith("adresar-tool: nic nebylo importováno\n"))

    def test_broken_files_of_every_format_import_nothing(self):
        good = spreadsheet(THUNDERBIRD, THUNDERBIRD_ROWS)
        cases = [
            ("an LDIF of changes", "zmeny.ldif", "dn: cn=A\nchangetype: modify\nreplace: mail\n",
             ":2: záznam změn adresáře (changetype: modify) nemá položky k importu"),
            ("an LDIF whose second record is broken", "dva.ldif",
             "version: 1\ndn: cn=Jan\ncn: Jan\n\ndn: cn=Eva\njen text\n",
             ":6: řádek bez dvojtečky, nejde o LDIF"),
            ("abook's file with a line of another kind", "addressbook",
             "# abook addressbook file\n[format]\nprogram=abook\n[0]\nname=Jan\nto je vše\n",
             ":6: řádek bez „=“, nejde o soubor abooku"),
            # A row shorter than its header is taken (ForeignFiles); a longer one is not.
            ("a CSV whose row has a field too many", "radky.csv", good + "Eva,Nová" + "," * 38 + "\r\n",
             ":4: řádek má víc polí (40) než záhlaví (38)"),
            ("binary data after good rows", "binarni.csv", good.encode() + b"\0" * 1024,
             ":4: binární data (bajt 0)"),
        ]
        for what, name, content, message in cases:
            with self.subTest(what):
                path = self.path(name, content)
                self.refused(["import", path], path + message)

    def test_usage(self):
        path = self.path("a.csv", "jmeno\r\nJan\r\n")
        self.refused(["import", "--format", "xml", path],
                     "neznámý formát xml (vcard, csv, ldif, abook, mutt)")
        self.refused(["import", "--charset", "no-such-charset", path],
                     "neznámá znaková sada no-such-charset")
        self.refused(["export", "--format", "csv", "--charset", "no-such-charset"],
                     "neznámá znaková sada no-such-charset")
        self.refused(["export", "--separator", ";"], "--separator a --charset jsou jen pro --format csv")
        self.refused(["export", "--format", "csv", "--separator", "|"], "neznámý oddělovač |")

    def test_a_file_of_another_format_than_the_one_named_is_refused_in_one_line(self):
        files = {
            "vcard": ("kontakty.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nový;Jan;;;\r\n"
                                      "FN:Jan Nový\r\nEMAIL:jan@novy.cz\r\nEND:VCARD\r\n" * 9),
            "ldif": ("kontakty.ldif", "version: 1\n\ndn: cn=Jan Nový\ncn: Jan Nový\n"
                                      "mail: jan@novy.cz\n"),
            "abook": ("addressbook", "# abook addressbook file\n\n[format]\nprogram=abook\n"
                                     "version=0.6.1\n\n[0]\nname=Jan Nový\nemail=jan@novy.cz\n"),
            "mutt": ("aliases", "alias jan Jan Nový <jan@novy.cz>\nalias eva Eva <eva@x.cz>\n"),
            "csv": ("kontakty.csv", "jmeno,prijmeni,email\r\nJan,Nový,jan@novy.cz\r\n"),
        }
        named = {"vcard": "vCard", "ldif": "LDIF", "abook": "soubor abooku",
                 "mutt": "aliasy muttu", "csv": "CSV"}
        for given, (name, content) in files.items():
            path = self.path(name, content)
            for asked in files:
                if asked == given:
                    continue
                with self.subTest(file=given, format=asked):
                    if asked == "mutt":
                        told = f"{path}: nejde o aliasy muttu, žádný řádek nezačíná „alias“; " \
                               f"vypadá to na {named[given]}"
                    elif asked == "csv" and given == "mutt":
                        # A header may start with the word alias: the CSV reader's own words.
                        told = f"{path}:1: záhlaví nemá žádný ze sloupců, které adresář zná"
                    else:
                        told = f"{path}: nejde o {named[asked]}; vypadá to na {named[given]}"
                    err = self.refused(["import", "--format", asked, path], told)
                    self.assertEqual(len(err.splitlines()), 2, err)
                    self.assertEqual(err.splitlines()[1], "adresar-tool: nic nebylo importováno")
        # Commands of a muttrc and not one alias: no alias file, though it looks like no other.
        path = self.path("muttrc", 'set realname="Já"\nunset wait_key\n')
        self.refused(["import", "--format", "mutt", path],
                     f"{path}: nejde o aliasy muttu, žádný řádek nezačíná „alias“\n")
        # A file named by its end as another format, for which the reader says what is wrong.
        path = self.path("vcard.csv", files["vcard"][1])
        self.refused(["import", path], f"{path}: nejde o CSV; vypadá to na vCard\n")

    def test_other_commands_of_a_muttrc_are_told(self):
        path = self.path("muttrc", 'alias jan Jan Nový <jan@novy.cz>\nset realname="Já"\n')
        code, out, err = self.tool("import", "--format", "mutt", path)
        self.assertEqual(code, 0, err)
        self.assertIn(f"{path}:2: příkaz „set“ vynechán, čtou se jen aliasy".encode(), err)
        self.assertEqual(texts(entries(self.dat)[-1])[1:3], ["Jan", "Nový"])


if __name__ == "__main__":
    unittest.main()
