"""Contacts as other programs write them, end to end, through import and through sync alike: a
fax or a pager is never a telephone, a group or a mailing list is no entry, UTF-16 and UTF-32
cards come in, 8-bit text of a 2.1 card is read as windows-1250, a given name only in the whole
name is kept, and an address the book would cut is never stored cut. Each card is imported into
an empty book and synced from a folder into an empty book: the same entries, the same words.
The fixtures are small and made here, in the shapes the programs write."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tool import ToolTest, czech, entries, read, texts  # noqa: E402

LONG = "jaroslav.novy-kontakt@mestskyurad-praha.cz"  # 42 characters; the field holds 30


def entry(titul="", jmeno="", prijmeni="", email="", telefon="", mobil="", url=""):
    return [titul, jmeno, prijmeni, "", "", "", email, url, telefon, mobil]


def card(*lines, version="3.0"):
    return "\r\n".join(["BEGIN:VCARD", "VERSION:" + version, *lines, "END:VCARD", ""])


# What, the card's bytes, the entries it gives, what must be told of it (the words after the
# card's label).
CARDS = [
    ("a fax in any spelling is no telephone",
     card("N:Nový;Jan;;;", "TEL;TYPE=WORK,FAX:+420 222 000 111", "TEL;type=HOME;type=FAX:111",
          "TEL;TYPE=VOICE:+420 222 333 444").encode(),
     [entry("", "Jan", "Nový", telefon="+420 222 333 444")],
     ["fax vynechán (adresář nemá pole pro fax): +420 222 000 111",
      "fax vynechán (adresář nemá pole pro fax): 111"]),
    ("2.1's bare FAX, a pager and a modem",
     card("N:Nový;Jan", "TEL;WORK;FAX:+420 222 000 111", "TEL;PAGER:222", "TEL;MODEM:333",
          version="2.1").encode(),
     [entry("", "Jan", "Nový")],
     ["fax vynechán (adresář nemá pole pro fax): +420 222 000 111",
      "pager vynechán (adresář nemá pole pro pager): 222",
      "číslo druhu MODEM vynecháno (adresář pro ně nemá pole): 333"]),
    ("UTF-16 without a byte order mark, as Apple's Address Book writes it",
     card("N:Růžička;Honza;;;", "FN:Honza Růžička").encode("utf-16-le"),
     [entry("", "Honza", "Růžička")], []),
    ("UTF-16 with its byte order mark", card("N:Růžička;Honza;;;").encode("utf-16"),
     [entry("", "Honza", "Růžička")], []),
    ("UTF-32BE", card("N:Růžička;Honza;;;").encode("utf-32-be"), [entry("", "Honza", "Růžička")],
     []),
    ("2.1 in windows-1250 without CHARSET, as old phones and Windows programs write it",
     card("N:Růžička;Honza", "N;ENCODING=QUOTED-PRINTABLE:R=F9=9Ei=E8ka;Honza",
          version="2.1").encode("cp1250"),
     [entry("", "Honza", "Růžička")], ["text není UTF-8, čten jako windows-1250"]),
    ("a given name only in FN", card("N:Růžička;;;;", "FN:Honza Růžička").encode(),
     [entry("", "Honza", "Růžička")], []),
    ("an e-mail too long for the book, a Cyrillic name",
     card("N:Новый;Ян;;;", "EMAIL:" + LONG).encode(), [entry("", "??", "?????")],
     ["Jmeno: znaky, které kódová stránka 852 nemá, nahrazeny „?“: Ян",
      "Prijmeni: znaky, které kódová stránka 852 nemá, nahrazeny „?“: Новый",
      f"E-mail: adresa „{LONG}“ vynechána: má 42 znaků, pole pojme nejvýš 30, a zkrácená "
      "adresa by byla chybná"]),
]

GROUPS = [
    ("4.0's KIND:group", card("KIND:group", "FN:Rodina", "MEMBER:urn:uuid:1", version="4.0"),
     "„Rodina“: skupina kontaktů nebo seznam adres (KIND:group), ne osoba, přeskočeno"),
    ("Apple's group", card("N:Kolegové;;;;", "X-ADDRESSBOOKSERVER-KIND:group"),
     "„Kolegové“: skupina kontaktů nebo seznam adres (X-ADDRESSBOOKSERVER-KIND:group), ne osoba, "
     "přeskočeno"),
]


class Foreign(ToolTest):
    def fresh(self):
        for name in os.listdir(self.dir):
            os.remove(os.path.join(self.dir, name))

    def imported(self, path, *options):
        """Into an empty book: the entries, and the warnings told without their label."""
        self.fresh()
        code, out, err = self.tool("import", *options, path)
        self.assertEqual(code, 0, err.decode())
        told = [line.split(": ", 3)[-1] for line in err.decode().splitlines()]
        return [texts(e) for e in entries(self.dat)], told, out.decode()

    def synced(self, name, content):
        """A folder of one card synced into an empty book: the entries, the warnings told."""
        self.fresh()
        folder = os.path.join(self.tmp, "karty-" + str(len(os.listdir(self.tmp))))
        os.mkdir(folder)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
        code, out, err = self.tool("sync", folder)
        self.assertEqual(code, 0, err.decode())
        prefix = f"adresar-tool: varování: karta {name}: "
        told = [line[len(prefix):] for line in err.decode().splitlines() if line.startswith(prefix)]
        got = [texts(e) for e in entries(self.dat)] if os.path.exists(self.dat) else []
        return got, told, folder

    def test_each_kind_through_import_and_sync_alike(self):
        for what, content, expected, warnings in CARDS:
            with self.subTest(what):
                got, told, _ = self.imported(self.path("karta.vcf", content))
                self.assertEqual(got, expected)
                # Import, which takes --charset, says it names another character set.
                self.assertEqual(told, [w + " (jinou znakovou sadu určí --charset)"
                                        if w.startswith("text není UTF-8") else w
                                        for w in warnings])
                got, told, folder = self.synced("karta.vcf", content)
                self.assertEqual(got, expected)
                self.assertEqual(told, warnings)
                self.assertEqual(read(os.path.join(folder, "karta.vcf")), content)

    def test_groups_are_told_and_skipped_both_ways(self):
        for what, content, warning in GROUPS:
            with self.subTest(what):
                path = self.path("skupina.vcf", card("N:Nový;Jan;;;") + content)
                got, told, out = self.imported(path)
                self.assertEqual(got, [entry("", "Jan", "Nový")])
                self.assertEqual(told, [warning])
                self.assertEqual(out, "Importováno: 1 položka; 1 skupina kontaktů přeskočena\n")
                # The sync leaves the group's card alone, and is in step: exit status 0.
                got, told, folder = self.synced("skupina.vcf", content.encode())
                self.assertEqual(got, [])
                self.assertEqual(told, [warning])
                self.assertEqual(os.listdir(folder), ["skupina.vcf"])

    def test_lists_of_other_formats_are_no_entries(self):
        thunderbird_list = ("dn: cn=Jan Nový,mail=jan@novy.cz\nobjectclass: top\n"
                            "objectclass: person\nobjectclass: inetOrgPerson\n"
                            "objectclass: mozillaAbPersonAlpha\ngivenName: Jan\nsn: Nový\n"
                            "cn: Jan Nový\nmail: jan@novy.cz\n\n"
                            "dn: cn=new list\nobjectclass: top\nobjectclass: groupOfNames\n"
                            "cn: new list\nmember: cn=Jan Nový,mail=jan@novy.cz\n\n")
        got, told, out = self.imported(self.path("export.ldif", thunderbird_list))
        self.assertEqual(got, [entry("", "Jan", "Nový", "jan@novy.cz")])
        self.assertEqual(told, ["„new list“: skupina kontaktů nebo seznam adres (objectClass: "
                                "groupOfNames), ne osoba, přeskočeno"])
        rows = "Type,First Name,Last Name,Display Name\r\ncontact,Jan,Nový,\r\ngroup,,,Výbor\r\n"
        got, told, out = self.imported(self.path("export.csv", rows))
        self.assertEqual(got, [entry("", "Jan", "Nový")])
        self.assertEqual(told, ["„Výbor“: skupina kontaktů nebo seznam adres (Type: group), ne "
                                "osoba, přeskočeno"])

    def test_spreadsheets_in_other_languages_and_rows_cut_short(self):
        # German Outlook, its trailing empty fields left off; Thunderbird's Display Name.
        german = ("Anrede,Vorname,Nachname,E-Mail-Adresse,Mobiltelefon,Fax geschäftlich,Notizen,"
                  "Kategorien\r\nIng.,Jan,Nový,jan@novy.de,+49 170 1234567,+49 30 765\r\n")
        got, told, _ = self.imported(self.path("outlook.csv", german.encode("cp1252")),
                                     "--charset", "cp1252")
        self.assertEqual(got, [entry("Ing.", "Jan", "Nový", "jan@novy.de",
                                     mobil="+49 170 1234567")])
        self.assertEqual(told, ["fax vynechán (adresář nemá pole pro fax): +49 30 765"])
        thunderbird = ("First Name,Last Name,Display Name,Primary Email\r\n"
                       ",Růžička,Honza Růžička,honza@ruzicka.cz\r\n")
        got, _, _ = self.imported(self.path("tb.csv", thunderbird))
        self.assertEqual(got, [entry("", "Honza", "Růžička", "honza@ruzicka.cz")])

    def test_charset_names_the_text_of_a_21_card(self):
        content = card("N:Růžička;Honza", version="2.1").encode("iso-8859-2")
        got, told, _ = self.imported(self.path("latin2.vcf", content), "--charset", "ISO-8859-2")
        self.assertEqual(got, [entry("", "Honza", "Růžička")])
        self.assertEqual(told, [])


class ChangedOnThePhone(ToolTest):
    """A card synced once, then changed elsewhere: what the book cannot keep is told again, and
    an address too long for it never comes in cut."""

    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.tmp, "karty")
        self.book([czech("", "Jan", "Nový", "", "", "", "jan@novy.cz", "", "", "")])
        code, _, err = self.tool("sync", self.folder)
        self.assertEqual(code, 0, err)
        [self.name] = os.listdir(self.folder)
        self.file = os.path.join(self.folder, self.name)

    def sync(self):
        code, out, err = self.tool("sync", self.folder)
        self.assertEqual(code, 0, err.decode())
        return err.decode()

    def change_card(self, old, new):
        content = read(self.file).replace(old.encode(), new.encode())
        with open(self.file, "wb") as f:
            f.write(content)
        os.utime(self.file, (1, 1))

    def test_a_long_e_mail_and_a_cyrillic_name_are_told_the_entry_keeps_its_e_mail(self):
        self.change_card("jan@novy.cz", LONG)
        self.change_card("N:Nový;Jan;;;", "N:Новый;Ян;;;")
        err = self.sync()
        prefix = f"adresar-tool: varování: karta {self.name}: "
        self.assertIn(prefix + "Prijmeni: znaky, které kódová stránka 852 nemá, nahrazeny „?“: "
                               "Новый\n", err)
        self.assertIn(prefix + f"E-mail: adresa „{LONG}“ vynechána", err)
        self.assertIn(prefix + "položka ponechává dosavadní E-mail: jan@novy.cz\n", err)
        self.assertEqual(texts(entries(self.dat)[0]), entry("", "??", "?????", "jan@novy.cz"))
        card_before = read(self.file)
        self.assertIn(LONG.encode(), card_before)
        # The entry changes: the card takes its telephone, and keeps its whole address.
        code, _, err = self.tool("edit", "1", "--set", "telefon=222 333 444")
        self.assertEqual(code, 0, err)
        err = self.sync()
        self.assertIn(f"E-mail karty adresář celý a beze změny neuloží, a tak na kartě zůstává; "
                      f"E-mail položky „jan@novy.cz“ se na kartu nezapíše", err)
        after = read(self.file)
        self.assertIn(b"EMAIL;TYPE=INTERNET:" + LONG.encode() + b"\r\n", after)
        self.assertIn(b"TEL;TYPE=VOICE:222 333 444\r\n", after)
        self.assertNotIn(b"jan@novy.cz", after)
        # In step since: nothing more is said or written.
        self.assertEqual(self.sync(), "")
        self.assertEqual(read(self.file), after)

    def test_a_utf16_card_is_written_back_in_utf16(self):
        text = read(self.file).decode().replace("N:Nový;Jan;;;", "N:Nový;Honza;;;")
        with open(self.file, "wb") as f:
            f.write(text.encode("utf-16"))
        os.utime(self.file, (1, 1))
        self.assertEqual(self.sync(), "")
        self.assertEqual(texts(entries(self.dat)[0])[1], "Honza")
        code, _, err = self.tool("edit", "1", "--set", "telefon=222")
        self.assertEqual(code, 0, err)
        self.assertEqual(self.sync(), "")
        written = read(self.file)
        self.assertTrue(written.startswith(b"\xff\xfe"), written[:8])
        self.assertIn("TEL;TYPE=VOICE:222\r\n", written.decode("utf-16"))
        self.assertIn("N:Nový;Honza;;;\r\n", written.decode("utf-16"))


class Addresses(ToolTest):
    """add-email stores no address cut; mutt-query offers none that may be."""

    def test_add_email_refuses_an_address_it_would_cut(self):
        self.book([])
        before = self.snapshot()
        message = f"From: Jaroslav Nový <{LONG}>\nSubject: x\n\nText.\n".encode()
        code, out, err = self.tool("add-email", data=message)
        self.assertEqual(code, 2, err)
        self.assertEqual(err.decode(), f"adresar-tool: E-mail: „{LONG}“ má 42 znaků, pole pojme "
                                       "nejvýš 30\nadresar-tool: zkrácená nebo pozměněná adresa by "
                                       "byla chybná; nic nebylo přidáno\n")
        self.assertEqual(self.snapshot(), before)

    def test_mutt_query_leaves_out_an_e_mail_that_may_have_been_cut(self):
        # The first 30 characters of longer addresses, as a book kept them before addresses
        # were stored whole or not at all, beside an address of exactly 30 characters.
        cut = ["jaroslav.novy-kontakt@mestskyu", "jaroslav.novy-kontakt@seznam.c",
               "jaroslav.novy-kontakt-prazsky-"]
        whole = "jaroslav.zlutoucky9@centrum.cz"
        self.assertEqual({len(e) for e in cut + [whole]}, {30})
        self.book([czech("", "Jaroslav", "Nový", "", "", "", e, "", "", "") for e in cut] +
                  [czech("", "Jaroslav", "Žluťoučký", "", "", "", whole, "", "", ""),
                   czech("", "Jana", "Nová", "", "", "", "jana@nova.cz", "", "", "")])
        code, out, _ = self.tool("mutt-query", "nov")
        self.assertEqual(code, 0)
        self.assertEqual(out.decode(), "Nalezeno v adresáři (vynecháno e-mailů, které vyplňují "
                                       "celé pole a vypadají zkrácené: 3):\n"
                                       "jana@nova.cz\tJana Nová\t\n")
        code, out, _ = self.tool("mutt-query", "nový")
        self.assertEqual(code, 1)
        self.assertEqual(out.decode(), "V adresáři nic nenalezeno (vynecháno e-mailů, které "
                                       "vyplňují celé pole a vypadají zkrácené: 3)\n")
        code, out, _ = self.tool("mutt-query", "zlutoucky")
        self.assertEqual((code, out.decode()),
                         (0, f"Nalezeno v adresáři:\n{whole}\tJaroslav Žluťoučký\t\n"))

if __name__ == "__main__":
    unittest.main()
