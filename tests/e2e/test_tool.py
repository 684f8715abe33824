"""The companion tool end to end: each command through the real executable, on real files."""

import os
import stat
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tool import (CZECH, ENV, PLACEHOLDER, TOOL, TWICE, ToolTest, czech, entries,  # noqa: E402
                  read, texts, write_book)


class Searching(ToolTest):
    def setUp(self):
        super().setUp()
        self.book(CZECH[:3] + [czech("", "Bez", "Emailu", "", "", "", "", "", "1", "")])

    def test_list_is_one_line_an_entry(self):
        code, out, err = self.tool("list")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode().splitlines(), [
            "1\tIng. Jan Dvořák\tjan@dvorak.cz\t+420222333444\t+420777888999",
            "2\tKvěta Říha\tkveta@riha.cz\t\t",
            "3\tMgr. Petr Žluťoučký\t\t\t603123456",
            "4\tBez Emailu\t\t1\t",
        ])

    def test_find_ignores_case_and_diacritics(self):
        cases = [
            (["dvorak"], [1]), (["ŘÍHA"], [2]), (["zlutoucky"], [3]), (["11000"], [1, 2]),
            (["jan", "dlouha"], [1]),          # every word, each in some field
            (["jan", "riha"], []),             # not both in one entry
            (["kveta", "riha"], [2]), (["ř"], [1, 2, 3]), (["nikdo"], []),
        ]
        for words, slots in cases:
            with self.subTest(words=words):
                code, out, err = self.tool("find", *words)
                shown = [int(line.split()[1]) for line in out.decode().splitlines()
                         if line.startswith("Položka ")]
                self.assertEqual(shown, slots)
                self.assertEqual(code, 0 if slots else 1)
                if not slots:
                    self.assertEqual(err, b"adresar-tool: nic nenalezeno\n")
        # Each entry whole: its ten fields with their labels.
        code, out, _ = self.tool("find", "Petr")
        self.assertEqual(out.decode(), "Položka 3\n  Titul:    Mgr.\n  Jmeno:    Petr\n"
                         "  Prijmeni: Žluťoučký\n  Adresa:   Třída28\n  CP.:      \n"
                         "  PSC:      60200\n  E-mail:   \n  URL:      \n  Telefon:  \n"
                         "  Mobil:    603123456\n")

    def test_mutt_query(self):
        code, out, _ = self.tool("mutt-query", "cz")  # every e-mail; entries without one left out
        self.assertEqual(code, 0)
        self.assertEqual(out.decode().split("\n"), [
            "Nalezeno v adresáři:",
            "jan@dvorak.cz\tIng. Jan Dvořák\t+420222333444, +420777888999",
            "kveta@riha.cz\tKvěta Říha\t", ""])
        code, out, _ = self.tool("mutt-query", "emailu")  # found, but without an e-mail
        self.assertEqual((code, out), (1, "V adresáři nic nenalezeno\n".encode()))

    def test_text_for_people_is_in_the_locale_character_set(self):
        # The character type is LC_ALL's, else LC_CTYPE's, else LANG's, as setlocale takes it.
        for env, charset in (({"LANG": "cs_CZ.ISO-8859-2"}, "iso-8859-2"), ({"LANG": "C"}, "utf-8"),
                             ({"LANG": "POSIX"}, "utf-8"), ({"LANG": "cs_CZ.UTF-8"}, "utf-8"),
                             ({"LANG": "cs_CZ.CP852"}, "cp852"),
                             ({"LANG": "cs_CZ.ISO-8859-2", "LC_CTYPE": "cs_CZ.UTF-8"}, "utf-8"),
                             ({"LANG": "C.UTF-8", "LC_CTYPE": "cs_CZ.ISO-8859-2"}, "iso-8859-2"),
                             ({"LC_CTYPE": "C.UTF-8", "LC_ALL": "cs_CZ.ISO-8859-2"}, "iso-8859-2"),
                             ({"LC_ALL": "C.UTF-8", "LANG": "cs_CZ.CP852"}, "utf-8")):
            with self.subTest(env=env):
                code, out, _ = self.tool("find", "ŘÍHA".encode(charset), env=env)
                self.assertEqual(code, 0)
                self.assertIn("Prijmeni: Říha\n".encode(charset), out)
                code, _, err = self.tool("find", "Ďábel", env=env)
                self.assertEqual(err, "adresar-tool: nic nenalezeno\n".encode(charset))
                # vCard and CSV stay UTF-8.
                code, out, _ = self.tool("export", env=env)
                self.assertIn("N:Říha;Květa;;;".encode(), out)

    def test_a_field_cannot_send_the_terminal_a_command(self):
        self.book([czech("", "Zlý\x1b[2J", "\x07", "", "", "", "", "", "", "")])
        code, out, _ = self.tool("list")
        self.assertEqual(out.decode(), "1\tZlý?[2J ?\t\t\t\n")


class RoundTrips(ToolTest):
    def test_export_then_import_gives_every_text_back(self):
        # Czech letters, fields filled to their last character, and two identical entries.
        records = CZECH + [CZECH[1]]
        self.book(records)
        before = read(self.dat)
        for fmt in ("vcard", "vcard4", "csv"):
            with self.subTest(format=fmt):
                out_file = self.path("export." + fmt)
                code, _, err = self.tool("export", "--format", fmt, "--output", out_file)
                self.assertEqual(code, 0, err)
                other = os.path.join(self.tmp, "other-" + fmt)
                os.mkdir(other)
                code, out, err = self.tool("-C", other, "import", out_file)
                self.assertEqual((code, err), (0, b""))
                # The identical entry is told as likely the same as the first of them.
                self.assertEqual(out.decode(), "Importováno: 5 položek\n" + TWICE)
                self.assertEqual(read(os.path.join(other, "adresar.dat")), before)

    def test_vcards_have_stable_distinct_uids_and_fold_long_lines(self):
        self.book(CZECH + [CZECH[0]])
        _, first, _ = self.tool("export")
        _, again, _ = self.tool("export")
        self.assertEqual(first, again)
        uids = [line for line in first.split(b"\r\n") if line.startswith(b"UID:")]
        self.assertEqual(len(set(uids)), 5)
        for line in first.split(b"\r\n"):
            self.assertLessEqual(len(line), 75)
            line.decode()  # whole characters on every line
        self.assertTrue(first.endswith(b"END:VCARD\r\n"))
        self.assertNotIn(b"\n", first.replace(b"\r\n", b""))

    def test_a_pipe_named_as_the_output_is_written_into_not_replaced(self):
        self.book(CZECH[:2])
        cases = [
            (["export"], lambda out: out.count(b"BEGIN:VCARD") == 2),
            (["qr", "1"], lambda out: out.startswith(b"\x89PNG")),
        ]
        for args, written in cases:
            with self.subTest(args=args):
                fifo = self.path("pipe")
                os.mkfifo(fifo)
                got = []
                reader = threading.Thread(target=lambda: got.append(read(fifo)), daemon=True)
                reader.start()
                code, _, err = self.tool(*args, "--output", fifo)
                reader.join(timeout=10)
                self.assertEqual(code, 0, err)
                self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
                self.assertTrue(got and written(got[0]), got and got[0][:80])
                self.assertEqual([n for n in os.listdir(self.tmp) if n.endswith(".tmp")], [])
                os.remove(fifo)

    def test_standard_output_named_as_the_output_is_written_through(self):
        # /dev/stdout with the output appended to a file names that file: a file renamed over
        # it, or the file opened anew, lost what the file held before the command.
        self.book(CZECH[:2])
        cases = [
            (["export", "--output", "/dev/stdout"], lambda out: out.count(b"BEGIN:VCARD") == 2),
            (["qr", "1", "--output", "/dev/stdout"], lambda out: out.startswith(b"\x89PNG")),
        ]
        for args, written in cases:
            with self.subTest(args=args):
                target = self.path("out.txt", "before\n")
                inode = os.stat(target).st_ino
                with open(target, "ab") as out:
                    proc = subprocess.run([TOOL, *args], cwd=self.dir, env=ENV, stdout=out,
                                          stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                data = read(target)
                self.assertTrue(data.startswith(b"before\n"), data[:40])
                self.assertTrue(written(data[len(b"before\n"):]), data[:80])
                self.assertEqual(os.stat(target).st_ino, inode)
                self.assertEqual([n for n in os.listdir(self.tmp) if n.endswith(".tmp")], [])
            with self.subTest(args=args, into="a pipe"):
                code, out, err = self.tool(*args)
                self.assertEqual(code, 0, err)
                self.assertTrue(written(out), out[:80])
            # "-" is standard output, as import reads "-" as standard input; no file "-".
            with self.subTest(args=args, named="-"):
                code, out, err = self.tool(*args[:-1], "-")
                self.assertEqual(code, 0, err)
                self.assertTrue(written(out), out[:80])
                self.assertFalse(os.path.exists(os.path.join(self.dir, "-")))

    def test_a_write_that_fails_is_told(self):
        self.book(CZECH[:2])
        code, out, err = self.tool("export", "--output", "/dev/full")
        self.assertEqual((code, out), (2, b""))
        self.assertIn("nelze zapsat /dev/full: No space left on device", err.decode())

    def test_importing_twice_does_not_double_the_book(self):
        self.book(CZECH[:2])
        out_file = self.path("two.vcf")
        self.tool("export", "--output", out_file)
        code, out, _ = self.tool("import", out_file)
        self.assertEqual((code, out.decode()),
                         (0, "Importováno: 0 položek; 2 přeskočeny, už v adresáři\n"))
        self.assertEqual(entries(self.dat), CZECH[:2])
        # A file with one entry more brings just that one.
        self.book(CZECH[:1])
        code, out, _ = self.tool("import", out_file)
        self.assertEqual(out.decode(), "Importováno: 1 položka; 1 přeskočena, už v adresáři\n")
        self.assertEqual(entries(self.dat), CZECH[:2])

    def test_dry_run_changes_nothing(self):
        self.book(CZECH[:1])
        card = self.path("c.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nový;Karel;;;\r\nEND:VCARD\r\n")
        before = self.snapshot()
        code, out, err = self.tool("import", "--dry-run", card)
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode(), "Zkouška nanečisto, nic nezměněno: přibyla by 1 položka\n")
        self.assertEqual(self.snapshot(), before)  # no backup made either

    def test_standard_input_and_several_files(self):
        card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:{};;;;\r\nEND:VCARD\r\n"
        one = self.path("one.vcf", card.format("Jedna"))
        code, out, err = self.tool("import", one, "-", data=card.format("Dva").encode())
        self.assertEqual((code, err), (0, b""))
        self.assertEqual([texts(r)[2] for r in entries(self.dat)], ["Jedna", "Dva"])
        self.assertEqual(stat.S_IMODE(os.stat(self.dat).st_mode), 0o600)


class ForeignCards(ToolTest):
    """Cards as other programs write them, made by hand from the formats' rules."""

    CARDS = [
        ("2.1 from an old phone: quoted-printable with soft line breaks, a charset, bare types",
         "BEGIN:VCARD\r\nVERSION:2.1\r\n"
         "N;CHARSET=ISO-8859-2;ENCODING=QUOTED-PRINTABLE:=AErout;Ji=F8=ED=\r\n;;Ing.\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ing. Ji=C5=99=C3=AD =C5=BDrout\r\n"
         "TEL;CELL;PREF:+420777000111\r\nTEL;HOME;VOICE:+420222000111\r\n"
         "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hlavn=C3=AD 7;Brno;;60200;\r\n"
         "EMAIL;INTERNET:jiri@zrout.cz\r\n"
         "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD\r\n"
         "AQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQE\r\n\r\n"
         "END:VCARD\r\n",
         ["Ing.", "Jiří", "Žrout", "Hlavní", "7", "60200", "jiri@zrout.cz", "", "+420222000111",
          "+420777000111"],
         ["z adresy vynecháno (adresář má jen ulici, číslo a PSČ): obec Brno",
          "vynecháno, adresář to nemá: PHOTO"]),
        ("3.0 from a mail program: folded lines, escapes, groups, two e-mails",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Some//Program//EN\r\nN:Nováková;Jana;;;\r\n"
         "FN:Jana Nováková\r\nitem1.EMAIL;type=INTERNET;type=pref:jana@\r\n novakova.cz\r\n"
         "EMAIL;TYPE=INTERNET,WORK:jana@firma.cz\r\nORG:Firma\\, s.r.o.\r\n"
         "TEL;TYPE=WORK,VOICE:+420 222 111 000\r\nURL:https://novakova.cz/\r\n"
         "REV:2024-01-01T00:00:00Z\r\nEND:VCARD\r\n",
         ["", "Jana", "Nováková", "", "", "", "jana@novakova.cz", "https://novakova.cz/",
          "+420 222 111 000", ""],
         ["další e-mail vynechán (adresář má pro e-mail jedno pole): jana@firma.cz",
          "vynecháno, adresář to nemá: ORG"]),
        ("4.0 from a server: FN only, tel: URIs, a long name cut on a character",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
         "FN:Bohuslava Přemyslovna Žďárská\r\nTEL;VALUE=uri;TYPE=\"cell,voice\":tel:+420-604-123-456\r\n"
         "TEL;VALUE=uri;TYPE=home:tel:+420-555-000-111\r\nKIND:individual\r\nEND:VCARD\r\n",
         ["", "Bohuslava Přemyslovn", "Žďárská", "", "", "", "", "", "+420-555-000-111",
          "+420-604-123-456"],
         ["Jmeno: zkráceno na 20 znaků: Bohuslava Přemyslovn"]),
    ]

    def test_a_table_of_foreign_cards(self):
        for what, card, fields, warnings in self.CARDS:
            with self.subTest(what):
                for name in ("adresar.dat", "adresar.bak"):
                    if os.path.exists(os.path.join(self.dir, name)):
                        os.remove(os.path.join(self.dir, name))
                path = self.path("card.vcf", card)
                code, out, err = self.tool("import", path)
                self.assertEqual(code, 0, err)
                self.assertEqual([texts(r) for r in entries(self.dat)], [fields])
                told = [line.split(": ", 3)[-1] for line in err.decode().splitlines()]
                self.assertEqual(told, warnings)

    def test_several_cards_in_a_file_and_a_vdir_given_as_the_file(self):
        folder = os.path.join(self.tmp, "vdir")
        os.mkdir(folder)
        for i, (_, card, _, _) in enumerate(self.CARDS):
            with open(os.path.join(folder, f"{i}.vcf"), "w") as f:
                f.write(card)
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("not a card")
        code, out, err = self.tool("import", folder)
        self.assertEqual(code, 0, err)
        both = self.path("all.vcf", "".join(card for _, card, _, _ in self.CARDS))
        other = os.path.join(self.tmp, "other")
        os.mkdir(other)
        self.tool("-C", other, "import", both)
        self.assertEqual(read(self.dat), read(os.path.join(other, "adresar.dat")))
        self.assertEqual([texts(r) for r in entries(self.dat)], [c[2] for c in self.CARDS])


class UntrustedInput(ToolTest):
    """Inputs from anywhere: a clear message and an unchanged book, or the documented result."""

    def setUp(self):
        super().setUp()
        self.book(CZECH[:2])
        self.before = self.snapshot()

    def refused(self, path, message, *options):
        code, out, err = self.tool("import", *options, path)
        self.assertEqual(code, 2, err)
        self.assertIn(message.encode(), err)
        self.assertTrue(err.endswith("adresar-tool: nic nebylo importováno\n".encode()), err)
        self.assertEqual(self.snapshot(), self.before)

    def test_broken_vcards_import_nothing(self):
        good = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dobrý;;;;\r\nEND:VCARD\r\n"
        cases = [
            ("a card without END", good + "BEGIN:VCARD\r\nN:X;;;;\r\n",
             ":5: karta nemá END:VCARD"),
            ("a BEGIN inside a card", "BEGIN:VCARD\r\nN:X;;;;\r\nBEGIN:VCARD\r\nEND:VCARD\r\n",
             ":3: BEGIN:VCARD uvnitř karty, která začala na řádku 1"),
            ("binary garbage", bytes(range(256)) * 4, ":1: binární data"),
            ("text, not cards", "Dear friend,\nhere are the addresses.\n",
             ":1: řádek bez dvojtečky"),
        ]
        for what, content, message in cases:
            with self.subTest(what):
                path = self.path("in.vcf", content)
                self.refused(path, path + message)

    def test_a_line_of_a_gigabyte_in_a_sparse_file(self):
        path = self.path("huge.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:")
        os.truncate(path, 1 << 30)
        started = time.monotonic()
        self.refused(path, path + ":3: binární data (bajt 0)")
        self.assertLess(time.monotonic() - started, 60)  # stops at the first zero byte

    def test_a_value_of_hundreds_of_megabytes_keeps_memory_bounded(self):
        # 300 MB of NOTE through standard input: the value is not kept, and the card comes in.
        head = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dlouhý;;;;\r\nNOTE:".encode()
        r, w = os.pipe()
        writer = os.fork()
        if writer == 0:
            os.close(r)
            chunk = b"x" * (1 << 20)
            os.write(w, head)
            for _ in range(300):
                os.write(w, chunk)
            os.write(w, b"\r\nEND:VCARD\r\n")
            os._exit(0)
        os.close(w)
        with open(self.path("err.txt", ""), "r+b") as err:
            proc = subprocess.Popen([TOOL, "import", "-"], cwd=self.dir, env=ENV, stdin=r,
                                    stdout=subprocess.DEVNULL, stderr=err)
            os.close(r)
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
            os.waitpid(writer, 0)
            err.seek(0)
            told = err.read()
        self.assertEqual(proc.returncode, 0, told)
        self.assertEqual(texts(entries(self.dat)[-1])[2], "Dlouhý")
        self.assertIn("vynecháno, adresář to nemá: NOTE".encode(), told)
        self.assertLess(usage.ru_maxrss, 64 * 1024, "KiB of peak memory for 300 MB of input")

    def test_photos_boms_and_invalid_utf8_come_in_with_a_word(self):
        photo = "".join("A" * 74 + "\r\n " for _ in range(80000))  # 6 MB
        cases = [
            ("a PHOTO of megabytes, skipped",
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fotka;;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + photo +
             "\r\nEND:VCARD\r\n", "Fotka", "vynecháno, adresář to nemá: PHOTO"),
            ("a byte order mark", "\ufeffBEGIN:VCARD\r\nVERSION:3.0\r\nN:Bom;;;;\r\nEND:VCARD\r\n",
             "Bom", None),
            ("invalid UTF-8", b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zl\xff\xfe;;;;\r\nEND:VCARD\r\n",
             "Zl??", "Prijmeni: bajty, které nejsou UTF-8, nahrazeny „?“"),
            # What is told of a value left out sends the terminal no command.
            ("an escape sequence in an e-mail left out",
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Esc;;;;\r\nEMAIL:a@b.cz\r\n"
             "EMAIL:x\x1b[31m@c.cz\r\nEND:VCARD\r\n", "Esc",
             "další e-mail vynechán (adresář má pro e-mail jedno pole): x?[31m@c.cz"),
        ]
        for what, content, surname, warning in cases:
            with self.subTest(what):
                self.book(CZECH[:2])
                code, out, err = self.tool("import", self.path("in.vcf", content))
                self.assertEqual(code, 0, err)
                self.assertEqual(texts(entries(self.dat)[-1])[2], surname)
                if warning:
                    self.assertIn(warning.encode(), err)
                else:
                    self.assertEqual(err, b"")
                self.assertNotIn(b"\x1b", err)

    def test_csv_quoted_newlines_and_broken_columns(self):
        header = "titul,jmeno,prijmeni,adresa,cp,psc,email,url,telefon,mobil\r\n"
        ok = self.path("ok.csv", "\ufeffprijmeni,Poznámka,jmeno\r\n\"Dvě\r\nřádky\",x,\"a \"\"b\"\"\"\r\n")
        code, out, err = self.tool("import", ok)
        self.assertEqual(code, 0, err)
        self.assertEqual(texts(entries(self.dat)[-1])[1:3], ['a "b"', "Dvě řádky"])
        self.assertIn("neznámé sloupce vynechány: Poznámka".encode(), err)
        self.assertIn("konce řádků a tabulátory nahrazeny mezerami".encode(), err)
        os.remove(self.bak)
        os.remove(os.path.join(self.dir, "adresar.history"))
        self.book(CZECH[:2])
        cases = [
            # A row shorter than the header is taken (import's tests); a longer one is not.
            ("a column too many", header + "a,b,c,d,e,f,g,h,i,j,k\r\n",
             ":2: řádek má víc polí (11) než záhlaví (10)"),
            ("a doubled column", "jmeno,prijmeni,jmeno\r\n", ":1: sloupec jmeno je v záhlaví dvakrát"),
            ("no known column", "Poznámka,Firma\r\nx,y\r\n", ":1: záhlaví nemá žádný ze sloupců"),
            ("an open quote", header + "\"a,b\r\n", ":2: pole v uvozovkách nemá konec"),
        ]
        for what, content, message in cases:
            with self.subTest(what):
                path = self.path("in.csv", content)
                self.refused(path, path + message)

    def test_more_than_the_book_can_address_imports_nothing(self):
        filler = [czech("", f"J{n}", "P", "", "", "", "", "", "", "") for n in range(32760)]
        write_book(self.dat, filler)
        self.before = self.snapshot()
        rows = "prijmeni\r\n" + "".join(f"Nový{n}\r\n" for n in range(7))
        self.refused(self.path("seven.csv", rows), "adresář by měl 32768 míst, víc než 32767")


class Failures(ToolTest):
    def test_usage_errors_and_help(self):
        cases = [
            (["frobnicate"], 2, "neznámý příkaz: frobnicate"),
            (["list", "extra"], 2, "nečekaný argument: extra"),
            ([], 2, "chybí příkaz"),
            (["find"], 2, "chybí argument SLOVO"),
            (["export", "--format", "xml"], 2, "neznámý formát xml"),
            (["export", "--output", "a", "--vdir", "b"], 2, "--output a --vdir nelze použít zároveň"),
            (["-C", "/nonexistent", "list"], 2, "nelze přejít do složky /nonexistent: No such file"),
            # Bytes that are no UTF-8 shown as "?".
            (["-C", b"/nonexistent\xff", "list"], 2, "nelze přejít do složky /nonexistent?: No such"),
            (["import", "/nonexistent.vcf"], 2, "nelze otevřít /nonexistent.vcf: No such file"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                got, out, err = self.tool(*args)
                self.assertEqual(got, code)
                self.assertIn(message.encode(), err)
        for args in (["--help"], ["import", "--help"], ["--version"]):
            with self.subTest(args=args):
                got, out, err = self.tool(*args)
                self.assertEqual((got, err), (0, b""))
        self.assertIn("--dry-run".encode(), self.tool("import", "--help")[1])
        self.assertRegex(self.tool("--version")[1].decode(), r"^adresar-tool \d+\.\d+\.\d+\n$")

    def test_a_usage_error_names_the_help_that_tells_what_is_wrong(self):
        cases = [
            (["add", "--bogus"], "neznámá volba: --bogus", "adresar-tool add --help"),
            (["export", "--format", "xml"],
             "neznámý formát xml (vcard, vcard4, csv, ldif, abook, mutt, google, outlook)",
             "adresar-tool export --help"),
            (["--bogus", "list"], "neznámá volba: --bogus", "adresar-tool --help"),
            (["frobnicate"], "neznámý příkaz: frobnicate", "adresar-tool --help"),
        ]
        for args, message, hint in cases:
            with self.subTest(args=args):
                code, out, err = self.tool(*args)
                self.assertEqual((code, out), (2, b""))
                self.assertEqual(err.decode(), f"adresar-tool: {message}\n"
                                               f"adresar-tool: nápovědu vypíše: {hint}\n")
                code, out, err = self.tool(*hint.split()[1:])
                self.assertEqual((code, err), (0, b""))

    def test_help_shows_every_command_and_each_command_its_options(self):
        # The tool's help lists every command (also where a command's name is the value of -C),
        # and a command's help its own options.
        fields = ["--titul", "--jmeno", "--prijmeni", "--adresa", "--cp", "--psc", "--email",
                  "--url", "--telefon", "--mobil"]
        options = {
            "list": ["--sort [POLE]"], "find": ["SLOVO"], "mutt-query": ["SLOVO"],
            "export": ["--format FORMÁT", "--output SOUBOR", "--vdir SLOŽKA", "--separator ZNAK",
                       "--charset NÁZEV"],
            "show": ["POLOŽKA", "--format FORMÁT"], "qr": ["POLOŽKA", "--output SOUBOR"],
            "import": ["--format FORMÁT", "--charset NÁZEV", "--dry-run", "SOUBOR"],
            "add": [f"{name} TEXT" for name in fields] + ["--dry-run"],
            "edit": ["POLOŽKA", "--set POLE=TEXT", "--dry-run"],
            "delete": ["POLOŽKA", "--dry-run"],
            "add-email": ["--dry-run"],
            "sync": ["SLOŽKA", "--prefer book|folder", "--force-delete", "--dry-run"],
            "check": [], "history": ["ZMĚNA", "--clear"], "undo": ["--force", "--dry-run"],
            "restore": ["ZMĚNA", "--force", "--dry-run"], "duplicates": [],
            "merge": ["POLOŽKA", "--prefer A|B", "--set POLE=TEXT", "--dry-run"]}
        for args in (["--help"], ["-C", "find", "--help"]):
            with self.subTest(args=args):
                code, out, err = self.tool(*args)
                self.assertEqual((code, err), (0, b""))
                listing = out.decode().split("Příkazy:\n")[1].split("\n\n")[0]
                names = [line.split()[0] for line in listing.splitlines()
                         if not line.startswith("   ")]  # a text's second line
                self.assertEqual(names, list(options))
                self.assertIn("-C SLOŽKA", out.decode())
        for command, names in options.items():
            with self.subTest(command=command):
                code, out, err = self.tool(command, "--help")
                self.assertEqual((code, err), (0, b""))
                text = out.decode()
                self.assertIn(f"Použití: adresar-tool {command} [VOLBY]", text)
                for name in names + ["-h,--help"]:
                    self.assertIn(name, text)
                self.assertNotIn("Příkazy:", text)

    def test_a_failed_rewrite_imports_nothing(self):
        prefix = []
        if os.geteuid() == 0:  # root writes into a read-only folder; nobody does not
            prefix = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
            os.chmod(self.tmp, 0o755)
        self.book(CZECH[:1])
        os.chmod(self.dat, 0o644)
        card = self.path("c.vcf", "BEGIN:VCARD\r\nN:X;;;;\r\nEND:VCARD\r\n")
        os.chmod(card, 0o644)
        os.chmod(self.dir, 0o555)
        self.addCleanup(os.chmod, self.dir, 0o755)
        before = self.snapshot()
        proc = subprocess.run(prefix + [TOOL, "import", card], cwd=self.dir, env=ENV,
                              capture_output=True, timeout=60)
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(proc.stderr.decode().splitlines(), [
            "adresar-tool: nelze otevřít adresar.bak: Permission denied",
            "adresar-tool: nic nebylo importováno"])
        self.assertEqual(self.snapshot(), before)


class Check(ToolTest):
    def test_a_sound_book(self):
        self.book(CZECH)
        os.chmod(self.dat, 0o600)
        code, out, _ = self.tool("check")
        self.assertEqual((code, out.decode()), (0, "V pořádku.\n"))
        os.remove(self.dat)
        code, out, _ = self.tool("check")
        self.assertEqual((code, out.decode()), (0, "adresar.dat neexistuje: prázdný adresář\nV pořádku.\n"))

    def test_findings_on_damaged_files(self):
        good = CZECH[0]
        no_end = bytearray(good)
        no_end[6:27] = b"x" * 21  # jmeno without its terminator
        control = bytearray(good)
        control[48:52] = b"a\x1bb\0"
        cases = [
            ("trailing bytes", PLACEHOLDER + good + b"xyz", None,
             ["adresar.dat: velikost 649 bajtů není celý počet záznamů po 323 bajtech (3 bajty na konci adresář nečte)"]),
            ("a placeholder that is not zero", b"\1" + PLACEHOLDER[1:] + good, None,
             ["adresar.dat: místo 0 (zástupný záznam) není samé nuly"]),
            ("fields without a terminator or with control characters",
             PLACEHOLDER + bytes(no_end) + bytes(control), None,
             ["adresar.dat: položka 1: pole Jmeno nemá ukončovací nulu",
              "adresar.dat: položka 2: pole Adresa obsahuje řídicí znaky"]),
            ("a stale backup", PLACEHOLDER + good, PLACEHOLDER,
             ["adresar.bak: 1 záznam, adresar.dat 2: záloha se liší od dat (přerušená změna, "
              "nebo soubory změněné jinak než adresářem)"]),
            ("a backup with another record", PLACEHOLDER + good, PLACEHOLDER + CZECH[1],
             ["adresar.bak: místo 1 se liší od adresar.dat (přerušená změna, nebo soubory "
              "změněné jinak než adresářem)"]),
        ]
        for what, dat, bak, findings in cases:
            with self.subTest(what):
                for p in (self.dat, self.bak):
                    if os.path.exists(p):
                        os.remove(p)
                with open(self.dat, "wb") as f:
                    f.write(dat)
                os.chmod(self.dat, 0o600)
                if bak is not None:
                    with open(self.bak, "wb") as f:
                        f.write(bak)
                    os.chmod(self.bak, 0o600)
                before = self.snapshot()
                code, out, _ = self.tool("check")
                self.assertEqual(code, 1)
                self.assertEqual(out.decode().splitlines(), findings)
                self.assertEqual(self.snapshot(), before)

    def test_leftovers_and_files_others_may_read(self):
        self.book([CZECH[0]])
        os.chmod(self.dat, 0o640)
        with open(self.bak, "wb") as f:
            f.write(read(self.dat))
        os.chmod(self.bak, 0o644)
        with open(self.dat + ".tmp", "wb") as f:
            f.write(b"half")
        os.chmod(self.dat + ".tmp", 0o600)
        code, out, _ = self.tool("check")
        self.assertEqual(code, 1)
        self.assertEqual(out.decode().splitlines(), [
            "adresar.bak: práva 0644, soubor mohou číst všichni uživatelé počítače (chmod o-rwx adresar.bak)",
            "adresar.bak: práva 0644 jsou širší než u adresar.dat (0640); příští změna je srovná",
            "adresar.dat.tmp: zbytek přerušené změny (příští změna ho smaže)",
        ])

    def test_a_data_file_that_is_a_folder_is_told_once(self):
        os.mkdir(self.dat)
        code, out, err = self.tool("check")
        self.assertEqual((code, out.decode(), err), (1, "adresar.dat: není obyčejný soubor\n", b""))


class FilesNamed(ToolTest):
    """Under -C DIR the file names after it are taken from DIR: each message that names a file
    names it there, DIR/name, the path that finds it from where the command was typed."""

    def test_each_message_names_a_file_where_it_was_looked_for(self):
        self.book(CZECH[:3])
        os.chmod(self.dat, 0o644)
        os.mkdir(os.path.join(self.dir, "karty"))
        with open(os.path.join(self.dir, "karty", "a.vcf"), "w") as f:
            f.write("jen text\n")
        with open(os.path.join(self.dir, "aliasy.vcf"), "w") as f:
            f.write("BEGIN:VCARD\r\nFN:Jan\r\nEND:VCARD\r\n")
        self.assertEqual(self.tool("-C", "book", "sync", "synced", cwd=self.tmp)[0], 0)
        [state] = [n for n in os.listdir(self.dir)
                   if n.startswith("adresar.sync-") and n != "adresar.sync-lock"]
        with open(os.path.join(self.dir, state), "w") as f:
            f.write("poškozený\n")
        cases = [
            (["import", "google-new.csv"], 2, "nelze otevřít book/google-new.csv: No such file"),
            (["import", "karty"], 2, "book/karty/a.vcf:1: "),
            (["import", "--format", "mutt", "aliasy.vcf"], 2, "book/aliasy.vcf: nejde o aliasy muttu"),
            (["export", "--output", "chybí/s.csv"], 2, "nelze zapsat book/chybí/s.csv"),
            (["export", "--output", "s.csv"], 0, "zapsány 3 položky do book/s.csv"),
            (["export", "--vdir", "chybí/karty"], 2, "nelze vytvořit složku book/chybí/karty"),
            (["sync", "chybí/karty"], 2, "nelze vytvořit složku book/chybí/karty"),
            (["sync", "synced"], 2, f"stav synchronizace book/{state} je poškozený"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                code, out, err = self.tool("-C", "book", *args, cwd=self.tmp)
                self.assertEqual(code, status, err)
                self.assertIn(f"adresar-tool: {message}".encode(), err)
        # The findings of check, and a failure of the book layer on the book's own file.
        code, out, _ = self.tool("-C", "book", "check", cwd=self.tmp)
        self.assertIn("book/adresar.dat: práva 0644, soubor mohou číst všichni uživatelé počítače "
                      "(chmod o-rwx book/adresar.dat)", out.decode())
        self.assertIn(f"book/{state}: stav synchronizace je poškozený", out.decode())
        os.mkdir(self.bak)
        code, out, err = self.tool("-C", self.dir + "/", "add", "--jmeno", "Eva", cwd=self.tmp)
        self.assertEqual((code, err.decode().splitlines()[0]),
                         (2, f"adresar-tool: nelze otevřít {self.bak}: Is a directory"))
        # Without -C, a file is named as it was given.
        code, out, err = self.tool("import", "google-new.csv")
        self.assertIn("adresar-tool: nelze otevřít google-new.csv: No such file".encode(), err)


class Vdir(ToolTest):
    def files(self, folder):
        return {n: os.stat(os.path.join(folder, n)) for n in sorted(os.listdir(folder))}

    def test_one_file_a_card_rewritten_only_when_it_changes(self):
        self.book(CZECH + [CZECH[0]])
        folder = os.path.join(self.tmp, "vdir")
        os.mkdir(folder)
        with open(os.path.join(folder, "someone-else.vcf"), "w") as f:
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cizí;;;;\r\nEND:VCARD\r\n")
        code, _, err = self.tool("export", "--vdir", folder)
        self.assertEqual(code, 0, err)
        self.assertIn("5 karet zapsáno, 0 beze změny, 0 odstraněno".encode(), err)
        first = self.files(folder)
        self.assertEqual(len(first), 6)
        for name, st in first.items():
            if name != "someone-else.vcf":
                self.assertRegex(name, r"^adresar-[0-9a-f]{16}(-2)?\.vcf$")
                self.assertEqual(stat.S_IMODE(st.st_mode), 0o600)
                with open(os.path.join(folder, name), "rb") as f:
                    card = f.read()
                self.assertIn(b"UID:" + name[:-4].encode() + b"\r\n", card)
        # Again: nothing is written, so that a sync program sees no change.
        code, _, err = self.tool("export", "--vdir", folder)
        self.assertIn("0 karet zapsáno, 5 beze změny, 0 odstraněno".encode(), err)
        self.assertEqual({n: (s.st_ino, s.st_mtime_ns) for n, s in self.files(folder).items()},
                         {n: (s.st_ino, s.st_mtime_ns) for n, s in first.items()})
        # An entry deleted in the book: its card goes, the others and foreign files stay.
        write_book(self.dat, CZECH[1:] + [CZECH[0]])
        code, _, err = self.tool("export", "--vdir", folder)
        self.assertIn("0 karet zapsáno, 4 beze změny, 1 odstraněna".encode(), err)
        self.assertEqual(len(os.listdir(folder)), 5)
        self.assertIn("someone-else.vcf", os.listdir(folder))
        # And back: the vdir is a book's worth of cards.
        other = os.path.join(self.tmp, "other")
        os.mkdir(other)
        code, _, err = self.tool("-C", other, "import", folder)
        self.assertEqual(code, 0, err)
        self.assertEqual(sorted(texts(r)[2] for r in entries(os.path.join(other, "adresar.dat"))),
                         sorted([texts(r)[2] for r in CZECH[1:] + [CZECH[0]]] + ["Cizí"]))

    def test_a_leftover_temporary_file_is_removed(self):
        self.book([CZECH[0]])
        folder = os.path.join(self.tmp, "vdir")
        os.mkdir(folder)
        self.tool("export", "--vdir", folder)
        name = os.listdir(folder)[0]
        with open(os.path.join(folder, name + ".tmp"), "w") as f:
            f.write("BEGIN:VCARD\r\nhalf")
        self.tool("export", "--vdir", folder)
        self.assertEqual(os.listdir(folder), [name])


if __name__ == "__main__":
    unittest.main()
