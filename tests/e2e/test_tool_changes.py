"""Entries changed from the command line: edit (in an editor and with --set), add and delete,
each through the book's own rewrite."""

import json
import os
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ptyrun import Session  # noqa: E402
from tool import CZECH, PLACEHOLDER, TOOL, ToolTest, czech, entries, read, texts  # noqa: E402

FAKE_EDITOR = os.path.join(os.path.dirname(__file__), "..", "tools", "fake_editor.py")
DVORAK = CZECH[0]  # Ing. Jan Dvořák, Dlouhá 12, 11000, ...


class Changes(ToolTest):
    def setUp(self):
        super().setUp()
        self.book(CZECH[:3])
        self.before = read(self.dat)

    def unchanged(self):
        self.assertEqual(read(self.dat), self.before, "the book changed")

    def editor(self, *steps):
        """EDITOR for the fake editor taking these steps, one a start."""
        path = self.path("steps.json", json.dumps(list(steps)))
        return {"EDITOR": f"{sys.executable} {FAKE_EDITOR} {path}", "VISUAL": ""}

    def seen(self):
        """What the fake editor saw, a start a line."""
        with open(self.path("steps.json") + ".seen") as f:
            return [json.loads(line) for line in f]


class SetAndAdd(Changes):
    def test_set_changes_fields_in_place(self):
        code, out, err = self.tool("edit", "1", "--set", "email=jd@firma.cz", "--set", "titul=",
                                   "--set", "telefon=+420 222 333 444")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode(), "Položka 1 upravena (Jan Dvořák <jd@firma.cz>):\n"
                         "  Titul: „Ing.“ → „“\n"
                         "  E-mail: „jan@dvorak.cz“ → „jd@firma.cz“\n"
                         "  Telefon: „+420222333444“ → „+420 222 333 444“\n")
        after = entries(self.dat)
        self.assertEqual(len(after), 3)
        self.assertEqual(texts(after[0]), ["", "Jan", "Dvořák", "Dlouhá", "12", "11000",
                                           "jd@firma.cz", "www.dvorak.cz", "+420 222 333 444",
                                           "+420777888999"])
        self.assertEqual(after[1:], CZECH[1:3])
        self.assertEqual(read(self.bak), read(self.dat))

    def test_a_field_left_alone_keeps_its_bytes(self):
        # Bytes after a terminator are not the text, but an edit of another field keeps them.
        rec = bytearray(DVORAK)
        rec[6 + 4:6 + 21] = b"\xaa" * 17  # after "Jan\0"
        self.book([bytes(rec)])
        code, _, err = self.tool("edit", "1", "--set", "mobil=603")
        self.assertEqual(code, 0, err)
        self.assertEqual(entries(self.dat)[0][:174], bytes(rec)[:174])

    def test_what_cannot_be_stored_exactly_is_refused(self):
        cases = [
            (["--set", "jmeno=" + "ř" * 21], "Jmeno: „" + "ř" * 21 + "“ má 21 znaků, pole pojme nejvýš 20"),
            (["--set", "adresa=Straße 1 €"], "Adresa: znaky, které kódová stránka 852 adresáře nemá: €"),
            (["--set", "email=a\tb"], "E-mail: obsahuje řídicí znaky"),
            (["--set", "prezdivka=Honza"], "--set chce POLE=TEXT, POLE jedno z: titul, jmeno,"),
            (["--set", "jmeno"], "--set chce POLE=TEXT"),
            (["--set", "jmeno=A", "--set", "JMENO=B"], "pole jmeno je v --set dvakrát"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = self.tool("edit", "2", *args)
                self.assertEqual((code, out), (2, b""))
                self.assertIn(message, err.decode())
                self.assertTrue(err.decode().endswith("adresar-tool: nic nebylo změněno\n"), err)
                self.unchanged()

    def test_slots_that_hold_no_entry(self):
        for slot, message in (("0", "místo 0 je zástupný záznam"), ("4", "položka 4 v adresáři není (má 3 položky)"),
                              ("-1", "není číslo položky"), ("1x", "není číslo položky"),
                              ("99999999999", "není číslo položky")):
            for command in (["edit", slot, "--set", "jmeno=X"], ["delete", slot]):
                with self.subTest(command=command):
                    code, out, err = self.tool(*command)
                    self.assertEqual((code, out), (2, b""))
                    self.assertIn(message, err.decode())
                    self.unchanged()

    def test_set_with_the_texts_there_already_changes_nothing(self):
        code, out, _ = self.tool("edit", "2", "--set", "jmeno=Květa")
        self.assertEqual((code, out.decode()), (0, "beze změny\n"))
        self.unchanged()

    def test_add_appends_and_says_the_slot(self):
        code, out, err = self.tool("add", "--jmeno", "Jiří", "--prijmeni", "Novák", "--email",
                                   "jiri@novak.cz", "--psc", "60200")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode(), "Přidána položka 4: Jiří Novák <jiri@novak.cz>\n")
        after = entries(self.dat)
        self.assertEqual(after[:3], CZECH[:3])
        self.assertEqual(after[3], czech("", "Jiří", "Novák", "", "", "60200", "jiri@novak.cz", "", "", ""))
        # Into a folder without a book: the placeholder first.
        other = os.path.join(self.tmp, "new")
        os.mkdir(other)
        code, out, _ = self.tool("-C", other, "add", "--mobil", "603123456")
        self.assertEqual((code, out.decode()), (0, "Přidána položka 1: 603123456\n"))
        data = read(os.path.join(other, "adresar.dat"))
        self.assertEqual(data[:323], PLACEHOLDER)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(other, "adresar.dat")).st_mode), 0o600)

    def test_add_refuses_what_it_cannot_store(self):
        cases = [
            ([], "položka potřebuje aspoň jedno neprázdné pole"),
            (["--jmeno", ""], "položka potřebuje aspoň jedno neprázdné pole"),
            (["--titul", "Ing. Mgr.", "--jmeno", "Jan"], "Titul: „Ing. Mgr.“ má 9 znaků, pole pojme nejvýš 5"),
            (["--email", "ž" * 31], "E-mail: „" + "ž" * 31 + "“ má 31 znaků"),
            (["--jmeno", b"Jan\xff"], "Jmeno: bajty, které nejsou znaky znakové sady terminálu"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = self.tool("add", *args)
                self.assertEqual((code, out), (2, b""))
                self.assertIn(message, err.decode())
                self.unchanged()

    def test_a_full_book_refuses_an_add(self):
        with open(self.dat, "wb") as f:
            f.truncate(32767 * 323)
        before = os.stat(self.dat)
        code, out, err = self.tool("add", "--jmeno", "Jan")
        self.assertEqual((code, out), (2, b""))
        self.assertIn("je plný (32767 položek)", err.decode())
        self.assertEqual(os.stat(self.dat).st_size, before.st_size)

    def test_delete_says_what_it_deleted(self):
        code, out, err = self.tool("delete", "2")
        self.assertEqual((code, err), (0, b""))
        self.assertEqual(out.decode().splitlines()[:4], [
            "Vymazána (položky za ní se posunuly o jedno místo):", "Položka 2",
            "  Titul:    ", "  Jmeno:    Květa"])
        self.assertEqual(entries(self.dat), [CZECH[0], CZECH[2]])
        self.assertEqual(read(self.bak), read(self.dat))

    def test_dry_runs_say_what_would_happen_and_write_nothing(self):
        files = self.snapshot()
        for command, said in (
                (["add", "--jmeno", "Jan"], "Zkouška nanečisto, nic nezměněno: přibyla by položka 4: Jan"),
                (["delete", "3"], "Zkouška nanečisto, nic nezměněno; vymazána by byla:\nPoložka 3\n"),
                (["edit", "3", "--set", "psc=60201"], "Zkouška nanečisto, nic nezměněno; položka 3 "
                 "(Mgr. Petr Žluťoučký) by se změnila:\n  PSC: „60200“ → „60201“\n")):
            with self.subTest(command=command):
                code, out, err = self.tool(*command, "--dry-run")
                self.assertEqual((code, err), (0, b""))
                self.assertTrue(out.decode().startswith(said), out.decode())
                self.assertEqual(self.snapshot(), files)


class Editor(Changes):
    def test_the_entry_is_edited_in_a_private_file(self):
        env = self.editor({"sub": [["^E-mail: .*$", "E-mail: jd@firma.cz"],
                                   ["^Mobil: .*$", "Mobil:"]]})
        code, out, err = self.tool("edit", "1", env=env)
        self.assertEqual((code, err), (0, b""))
        self.assertIn("E-mail: „jan@dvorak.cz“ → „jd@firma.cz“", out.decode())
        self.assertEqual(texts(entries(self.dat)[0])[6:], ["jd@firma.cz", "www.dvorak.cz",
                                                           "+420222333444", ""])
        seen = self.seen()[0]
        self.assertEqual((seen["mode"], seen["folder_mode"]), (0o600, 0o700))
        self.assertFalse(os.path.exists(os.path.dirname(seen["path"])), "the folder was left")
        form = bytes.fromhex(seen["bytes"]).decode()
        self.assertTrue(form.startswith("# "))
        self.assertEqual([line for line in form.splitlines() if not line.startswith("#")], [
            "Titul: Ing.", "Jmeno: Jan", "Prijmeni: Dvořák", "Adresa: Dlouhá", "CP.: 12",
            "PSC: 11000", "E-mail: jan@dvorak.cz", "URL: www.dvorak.cz", "Telefon: +420222333444",
            "Mobil: +420777888999"])

    def test_the_form_is_in_the_terminal_character_set(self):
        env = self.editor({"encoding": "iso-8859-2", "sub": [["Dvořák", "Dvořáková"]]})
        env["LANG"] = "cs_CZ.ISO-8859-2"
        code, _, err = self.tool("edit", "1", env=env)
        self.assertEqual(code, 0, err)
        self.assertIn("Prijmeni: Dvořák\n".encode("iso-8859-2"), bytes.fromhex(self.seen()[0]["bytes"]))
        self.assertEqual(texts(entries(self.dat)[0])[2], "Dvořáková")

    def test_an_editor_value_with_arguments_works(self):
        env = {"EDITOR": "sed -i -e s/Dlouhá/Krátká/", "VISUAL": ""}
        code, _, err = self.tool("edit", "1", env=env)
        self.assertEqual(code, 0, err)
        self.assertEqual(texts(entries(self.dat)[0])[3], "Krátká")
        # VISUAL comes before EDITOR.
        env = {"VISUAL": "sed -i -e s/Krátká/Úzká/", "EDITOR": "false"}
        code, _, err = self.tool("edit", "1", env=env)
        self.assertEqual(code, 0, err)
        self.assertEqual(texts(entries(self.dat)[0])[3], "Úzká")

    def test_a_file_left_as_it_was_changes_nothing(self):
        for env in ({"EDITOR": "true", "VISUAL": ""}, self.editor({"sub": [["^# .*$", "# jen komentář"]]})):
            with self.subTest(env=env):
                code, out, err = self.tool("edit", "3", env=env)
                self.assertEqual((code, out, err), (0, "beze změny\n".encode(), b""))
                self.unchanged()

    def test_deleting_every_line_gives_up(self):
        code, out, _ = self.tool("edit", "3", env=self.editor({"content": ""}))
        self.assertEqual((code, out.decode()), (0, "Úprava zrušena, nic nezměněno.\n"))
        self.unchanged()

    def test_a_form_that_cannot_be_taken_says_each_reason_and_writes_nothing(self):
        env = self.editor({"sub": [["^Jmeno: .*$", "Jmeno: " + "x" * 21],
                                   ["^URL: .*$", "Web: x.cz\nCP.: 7"],
                                   ["^Mobil: .*\n", ""]]})
        code, out, err = self.tool("edit", "1", env=env, stdin=subprocess.DEVNULL)
        self.assertEqual((code, out), (2, b""))
        self.assertEqual(err.decode().splitlines(), [
            "adresar-tool: řádek 13: neznámé pole „Web“ (pole: Titul, Jmeno, Prijmeni, Adresa, CP., "
            "PSC, E-mail, URL, Telefon, Mobil)",
            "adresar-tool: řádek 14: pole CP. je tu podruhé (poprvé na řádku 10)",
            "adresar-tool: chybí řádek pole URL („URL: text“)",
            "adresar-tool: chybí řádek pole Mobil („Mobil: text“)",
            "adresar-tool: Jmeno: „" + "x" * 21 + "“ má 21 znaků, pole pojme nejvýš 20",
            "adresar-tool: nic nebylo změněno"])
        self.unchanged()

    def test_an_editor_that_fails_or_cannot_start_changes_nothing(self):
        for env, reason in (
                (self.editor({"sub": [["Jan", "Honza"]], "exit": 3}), "editor skončil s kódem 3"),
                ({"EDITOR": "/nonexistent/editor", "VISUAL": ""}, "editor nelze spustit"),
                ({"EDITOR": "kill -9 $$ #", "VISUAL": ""}, "editor byl ukončen signálem 9")):
            with self.subTest(reason=reason):
                code, out, err = self.tool("edit", "1", env=env)
                self.assertEqual((code, out), (2, b""))
                self.assertIn(reason, err.decode())
                self.assertTrue(err.decode().endswith("nic nebylo změněno\n"))
                self.unchanged()

    def test_another_window_changing_the_slot_meanwhile_stops_the_edit(self):
        # While the editor is open, another window deletes entry 1: slot 1 now holds Říha.
        other = [TOOL, "-C", self.dir, "delete", "1"]
        code, out, err = self.tool("edit", "1", env=self.editor({"run": other, "sub": [["Jan", "Honza"]]}))
        self.assertEqual((code, out), (2, b""))
        self.assertIn("mezitím změnila\nadresar-tool: nic nebylo změněno", err.decode())
        self.assertEqual(entries(self.dat), CZECH[1:3])  # the other window's change alone

    def test_at_a_terminal_the_form_can_be_edited_again(self):
        steps = ({"sub": [["^Jmeno: .*$", "Jmeno: " + "x" * 21]]},
                 {"sub": [["^Jmeno: x+$", "Jmeno: Honza"]]})
        for answer, code, name in ((b"a\r", 0, "Honza"), (b"n\r", 2, "Jan")):
            with self.subTest(answer=answer):
                self.book(CZECH[:3])
                env = self.editor(*steps)
                if os.path.exists(self.path("steps.json.n")):
                    os.remove(self.path("steps.json.n"))
                with Session([TOOL, "edit", "1"], cwd=self.dir, env={**env, "LANG": "C.UTF-8"}) as s:
                    s.expect("Upravit znovu? [A/n] ".encode())
                    s.send(answer)
                    self.assertEqual(s.wait(), code)
                self.assertIn("má 21 znaků".encode(), s.output)
                self.assertEqual(texts(entries(self.dat)[0])[1], name)
                if answer == b"a\r":
                    # The second start got the file as the first left it.
                    second = bytes.fromhex(self.seen()[-1]["bytes"]).decode()
                    self.assertIn("Jmeno: " + "x" * 21 + "\n", second)


if __name__ == "__main__":
    unittest.main()
