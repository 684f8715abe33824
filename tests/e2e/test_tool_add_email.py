"""add-email end to end: a mail message on standard input, its sender into the book; and as
neomutt runs it, from the macro the README gives, in tmux."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxpane import Pane  # noqa: E402
from tool import CZECH, TOOL, ToolTest, entries, read, texts  # noqa: E402

NEOMUTT = shutil.which("neomutt") or "neomutt"  # tools/install-deps installs it

# (header lines, titul, jmeno, prijmeni, e-mail): each form of From: a sender comes in.
FORMS = [
    (b'From: "Ji\xc5\x99\xc3\xad Dvo\xc5\x99\xc3\xa1k" <jd@firma.cz>', "", "Jiří", "Dvořák", "jd@firma.cz"),
    (b"From: Jiri Dvorak <jd@firma.cz>", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b"From: jd@firma.cz", "", "", "", "jd@firma.cz"),
    (b"From: <jd@firma.cz>", "", "", "", "jd@firma.cz"),
    (b"From: jd@firma.cz (Jiri Dvorak)", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b"From: Jiri (nickname (nested)) Dvorak <jd(comment)@firma.cz>", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b'From: "Dvo\xc5\x99\xc3\xa1k, Ji\xc5\x99\xc3\xad" <jd@firma.cz>', "", "Jiří", "Dvořák", "jd@firma.cz"),
    (b"From: Dvorak, Jiri <jd@firma.cz>", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b"FROM: Jiri\r\n Dvorak\r\n\t<jd@firma.cz>", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b"from:Jiri Dvorak <jd@firma.cz>", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b"From: =?UTF-8?Q?Ji=C5=99=C3=AD_Dvo=C5=99=C3=A1k?= <jd@firma.cz>", "", "Jiří", "Dvořák", "jd@firma.cz"),
    (b"From: =?utf-8?b?SmnFmcOtIER2b8WZw6Fr?= <jd@firma.cz>", "", "Jiří", "Dvořák", "jd@firma.cz"),
    (b"From: =?ISO-8859-2?Q?Ji=F8=ED?= =?ISO-8859-2?Q?_Dvo=F8=E1k?= <jd@firma.cz>", "", "Jiří", "Dvořák",
     "jd@firma.cz"),
    (b"From: =?windows-1250?Q?Ing=2E_Ji=F8=ED_Dvo=F8=E1k?= <jd@firma.cz>", "Ing.", "Jiří", "Dvořák",
     "jd@firma.cz"),
    (b"From: =?ISO-8859-1?Q?Ren=E9_M=FCller?= <rm@firma.de>", "", "René", "Müller", "rm@firma.de"),
    (b"From: =?US-ASCII?Q?Jiri_Dvorak?= <jd@firma.cz>", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b"From: =?UTF-8?Q?Mgr=2E_Jana?=\r\n =?UTF-8?Q?_Nov=C3=A1kov=C3=A1?= <jana@x.cz>", "Mgr.", "Jana", "Nováková",
     "jana@x.cz"),
    (b'From: "MUDr. Petr Svoboda, Ph.D." <ps@nemocnice.cz>', "MUDr.", "Petr", "Svoboda", "ps@nemocnice.cz"),
    (b"From: Team: Jiri Dvorak <jd@firma.cz>, b@firma.cz;", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b"From: Jiri Dvorak <jd@firma.cz>, Other <o@x.cz>", "", "Jiri", "Dvorak", "jd@firma.cz"),
    (b'From: "jd@firma.cz" <jd@firma.cz>', "", "", "", "jd@firma.cz"),
    (b"From: Ji\xc5\x99\xc3\xad Dvo\xc5\x99\xc3\xa1k <jd@firma.cz>", "", "Jiří", "Dvořák", "jd@firma.cz"),
]


def message(header, body=b"Dobry den.\r\n"):
    return (b"Return-Path: <bounce@lists.example>\r\nReceived: from mx by x\r\n" + header +
            b"\r\nTo: me@example.cz\r\nSubject: Pozdrav\r\n\r\n" + body)


class AddEmail(ToolTest):
    def add_email(self, data, *args):
        return self.tool("add-email", *args, data=data)

    def test_each_form_of_from_gives_its_sender(self):
        for header, *expected in FORMS:
            with self.subTest(header=header):
                if os.path.exists(self.dat):
                    os.remove(self.dat)
                code, out, err = self.add_email(message(header))
                self.assertEqual((code, err), (0, b""))
                self.assertTrue(out.decode().startswith("Přidáno: "), out)
                self.assertEqual(out.count(b"\n"), 1, "one line")
                added = entries(self.dat)
                self.assertEqual(len(added), 1)
                self.assertEqual(texts(added[0]), [*expected[:3], "", "", "", expected[3], "", "", ""])

    def test_what_it_prints(self):
        code, out, _ = self.add_email(message(FORMS[0][0]))
        self.assertEqual((code, out.decode()), (0, "Přidáno: Jiří Dvořák <jd@firma.cz>\n"))
        # The same address in another case is there already.
        code, out, _ = self.add_email(message(b"From: JD@Firma.CZ"))
        self.assertEqual((code, out.decode()), (0, "Už v adresáři (položka 1): <JD@Firma.CZ>\n"))
        self.assertEqual(len(entries(self.dat)), 1)
        code, out, _ = self.add_email(message(b"From: a@b.cz"), "--dry-run")
        self.assertEqual((code, out.decode()), (0, "Zkouška nanečisto, nic nezměněno: přidáno by bylo: <a@b.cz>\n"))
        self.assertEqual(len(entries(self.dat)), 1)
        # Too long for its field: cut on a character, said in the same line.
        code, out, _ = self.add_email(message(b"From: Jan Dlouh\xc3\xa1\xc5\x88" + "ř".encode() * 30 + b" <j@x.cz>"))
        self.assertEqual(code, 0)
        self.assertEqual(out.count(b"\n"), 1)
        self.assertIn("; varování: Prijmeni: zkráceno na 20 znaků", out.decode())
        self.assertEqual(texts(entries(self.dat)[1])[2], "Dlouháň" + "ř" * 13)

    def test_a_message_without_a_sender_writes_nothing(self):
        self.book(CZECH[:2])
        before = self.snapshot()
        for data, why in ((message(b"X-From: a@b.cz"), "nemá pole From:"),
                          (b"To: a@b.cz\r\n\r\nFrom: a@b.cz\r\n", "nemá pole From:"),  # in the body
                          (message(b"From: Jiri Dvorak"), ""),
                          (message(b"From: Team: ;"), ""),
                          (message(b"From: root"), ""),
                          (b"", "nemá pole From:")):
            with self.subTest(data=data):
                code, out, err = self.add_email(data)
                self.assertEqual((code, out), (1, b""))
                self.assertIn(why, err.decode())
                self.assertTrue(err.decode().endswith("nic nebylo přidáno\n"), err)
                self.assertEqual(self.snapshot(), before)

    def test_the_whole_input_is_read(self):
        # A mail program writes the whole message into the pipe: it must never break.
        body = b"x" * 100 + b"\r\n"
        data = message(FORMS[1][0], body * 200000)  # 20 MB
        proc = subprocess.Popen([TOOL, "add-email"], cwd=self.dir, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        broken = []

        def write():
            try:
                proc.stdin.write(data)
                proc.stdin.close()
            except BrokenPipeError:
                broken.append(True)
        writer = threading.Thread(target=write)
        writer.start()
        out = proc.stdout.read()
        proc.stderr.close()
        proc.stdout.close()
        proc.wait(timeout=60)
        writer.join()
        self.assertEqual((proc.returncode, broken), (0, []))
        self.assertTrue(out.startswith("Přidáno: ".encode()))

    def test_messages_piped_at_once_add_the_sender_once(self):
        procs = [subprocess.Popen([TOOL, "add-email"], cwd=self.dir, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(8)]
        for p in procs:
            p.stdin.write(message(FORMS[1][0]))
            p.stdin.close()
        codes = []
        for p in procs:
            codes.append(p.wait(timeout=60))
            p.stdout.close()
            p.stderr.close()
        self.assertEqual(codes, [0] * 8)
        self.assertEqual(len(entries(self.dat)), 1)


def after(lines, start, address):
    """True when the screen's last lines are the tool's line for that address and the mail
    program's prompt."""
    shown = [line for line in lines if line.strip()]
    return (len(shown) >= 2 and "Press any key" in shown[-1] and shown[-2].startswith(start)
            and address in shown[-2])


class AsNeomuttRunsIt(unittest.TestCase):
    """neomutt on an mbox, the macro from the README pressed on each message."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.home = tmp.name
        self.book = os.path.join(self.home, "adresar")
        os.mkdir(self.book)
        bin_dir = os.path.join(self.home, "bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(TOOL), os.path.join(bin_dir, "adresar-tool"))
        self.path = bin_dir + os.pathsep + os.environ.get("PATH", "")
        self.mbox = os.path.join(self.home, "inbox")
        with open(self.mbox, "wb") as f:
            for n, (header, *_) in enumerate(self.senders()):
                f.write(b"From sender@example Mon Dec 14 10:%02d:00 2026\n" % n)
                f.write(message(header.replace(b"\r\n", b"\n"),
                                b"Zprava %d.\n\n" % n).replace(b"\r\n", b"\n"))
        with open(os.path.join(self.home, ".neomuttrc"), "w") as f:
            f.write(f"set folder = \"{self.home}\"\nset spoolfile = \"{self.mbox}\"\n"
                    "set mbox_type = mbox\nset sort = date-sent\nset move = no\n"
                    "set header_cache = \"\"\nset message_cachedir = \"\"\nset wait_key = yes\n"
                    "set quit = yes\nset mark_old = no\n"
                    'macro index,pager A "<pipe-message>adresar-tool -C ~/adresar add-email<enter>" '
                    '"add the sender"\n')

    @staticmethod
    def senders():
        """The forms whose address stands in the header as it is, each with an address of its
        own, so that every message adds one entry."""
        out = []
        for n, (header, titul, jmeno, prijmeni, address) in enumerate(FORMS):
            if address.encode() in header:
                own = f"s{n}.{address}"
                out.append((header.replace(address.encode(), own.encode()), titul, jmeno, prijmeni,
                            own))
        return out

    def test_the_macro_adds_each_sender_once(self):
        senders = self.senders()
        env = {"HOME": self.home, "PATH": self.path, "LANG": "C.UTF-8", "TERM": "xterm",
               "MAIL": self.mbox}
        # Through env: tmux gives a pane its own PATH, whatever the session's environment says.
        command = shlex.join(["env", *(f"{k}={v}" for k, v in env.items()), NEOMUTT, "-n", "-F",
                              os.path.join(self.home, ".neomuttrc"), "-f", self.mbox])
        with Pane(command, self.home, timeout=30, size=(120, 40)) as pane:
            pane.wait_for(lambda lines: any("Pozdrav" in line for line in lines))
            for n, (*_, address) in enumerate(senders):
                # The piped command's output goes to the terminal's main screen, below what the
                # earlier ones left there: each time its own line is awaited.
                pane.keys("A")
                pane.wait_for(lambda lines: after(lines, "Přidáno: ", f"<{address}>"))
                pane.keys("Enter")
                pane.wait_for(lambda lines: not any("Press any key" in line for line in lines))
                if n + 1 < len(senders):
                    pane.keys("j")
            # Pressed again on the last message: in the book already.
            pane.keys("A")
            pane.wait_for(lambda lines: after(lines, "Už v adresáři", f"<{senders[-1][4]}>"))
            pane.keys("Enter")
            # q only once the index is back: a key sent before neomutt waits for one is taken
            # as the key that dismisses the command's output.
            pane.wait_for(lambda lines: not any("Press any key" in line for line in lines))
            pane.keys("q")
            self.assertEqual(pane.wait_exit(), 0)
        book = [texts(e) for e in entries(os.path.join(self.book, "adresar.dat"))]
        self.assertEqual(sorted(e[6] for e in book), sorted(s[4] for s in senders))
        for header, titul, jmeno, prijmeni, address in senders:
            self.assertIn([titul, jmeno, prijmeni, "", "", "", address, "", "", ""], book, header)


if __name__ == "__main__":
    unittest.main()
