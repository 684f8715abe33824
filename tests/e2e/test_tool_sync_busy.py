"""A sync while other programs keep changing the book: a mail filter's add-email and add, and
edits, one after another as fast as they go, or deletions of the last entries, in the background while
syncs that change both sides run. Each sync finishes (exit 0: it used to give up after its
replans, and to abort when the book shrank between its two reads), each change waits for the
sync's hold of the book rather than failing, and in the end every entry is in the book once and
has one card: nothing lost, nothing doubled."""

import collections
import os
import re
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import entry, record  # noqa: E402
from tool import ToolTest, entries, read, texts  # noqa: E402

ENTRIES = 1500  # at the start: a sync takes long enough that adds come between its steps
ROUNDS = 3
PHONE_CARDS = 40  # new cards a round, which each sync adds to the book
EMAIL = re.compile(rb"^EMAIL[^:\r\n]*:([^\r\n]*)", re.M)


def phone_card(n):
    return (f"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-{n}\r\nFN:Telefon{n} Karta\r\n"
            f"N:Karta;Telefon{n};;;\r\nEMAIL:phone{n}@tel.cz\r\nEND:VCARD\r\n").encode()


class Busy(ToolTest):
    def setUp(self):
        super().setUp()
        self.cards = os.path.join(self.tmp, "cards")
        self.stop = threading.Event()
        self.added = []     # the e-mail of each entry the filter added
        self.failed = []    # what each change that failed said

    def mail_filter(self):
        n = 0
        while not self.stop.is_set():
            n += 1
            address = f"filtr{n}@posta.cz"
            if n % 2:
                message = f"From: Odesilatel{n} Posta <{address}>\nSubject: x\n\ntext\n"
                code, _, err = self.tool("add-email", data=message.encode())
            else:
                code, _, err = self.tool("add", "--jmeno", f"Pridany{n}", "--email", address)
            if code != 0:
                self.failed.append((address, code, err.decode()))
            else:
                self.added.append(address)

    def editor(self):
        """Edits entries one after another: an edit takes the sync's lock, then the book's, as
        the sync does, and waits for a sync to end."""
        n = 0
        while not self.stop.is_set():
            n += 1
            code, _, err = self.tool("edit", str(n % ENTRIES + 1), "--set", f"telefon={n}")
            if code != 0:
                self.failed.append(("edit", code, err.decode()))

    def deleter(self, keep):
        """Deletes the book's last entry, again and again, down to keep entries."""
        while not self.stop.is_set() and len(entries(self.dat)) > keep:
            code, _, err = self.tool("delete", str(len(entries(self.dat))))
            if code != 0:
                self.failed.append(("delete", code, err.decode()))

    def book_emails(self):
        return collections.Counter(texts(e)[6] for e in entries(self.dat))

    def card_emails(self):
        found = collections.Counter()
        for name in os.listdir(self.cards):
            if name.endswith(".vcf"):
                found.update(m.decode() for m in EMAIL.findall(read(os.path.join(self.cards, name))))
        return found

    def test_syncs_finish_while_the_book_keeps_changing(self):
        self.book([record(*entry(n)) for n in range(1, ENTRIES + 1)])
        self.assertEqual(self.tool("sync", self.cards)[0], 0)
        writer = threading.Thread(target=self.mail_filter)
        editing = threading.Thread(target=self.editor)
        writer.start()
        editing.start()
        synced = []
        try:
            while not self.added and not self.failed and writer.is_alive():
                self.stop.wait(0.01)  # the filter is at work
            for r in range(ROUNDS):
                for k in range(PHONE_CARDS):
                    n = r * PHONE_CARDS + k
                    with open(os.path.join(self.cards, f"phone-{n}.vcf"), "wb") as f:
                        f.write(phone_card(n))
                synced.append(self.tool("sync", self.cards))
        finally:
            self.stop.set()
            writer.join()
            editing.join()
        for code, out, err in synced:
            self.assertEqual(code, 0, err.decode())
            self.assertIn(f"adresář: {PHONE_CARDS} položek přidáno", out.decode())
        self.assertEqual(self.failed, [])
        self.assertGreater(len(self.added), ROUNDS)
        # Once the filter has stopped, a sync takes its last entries, and then has nothing to do.
        self.assertEqual(self.tool("sync", self.cards)[0], 0)
        expected = collections.Counter(
            [f"m{n}@x.cz" for n in range(1, ENTRIES + 1)] + self.added +
            [f"phone{n}@tel.cz" for n in range(ROUNDS * PHONE_CARDS)])
        self.assertEqual(self.book_emails(), expected)
        self.assertEqual(self.card_emails(), expected)
        code, out, err = self.tool("sync", self.cards)
        self.assertEqual(code, 0, err.decode())
        self.assertIn(f"0 karet zapsáno, 0 odstraněno, {sum(expected.values())} beze změny",
                      out.decode())

    def test_syncs_finish_while_the_last_entries_go(self):
        self.book([record(*entry(n)) for n in range(1, ENTRIES + 1)])
        self.assertEqual(self.tool("sync", self.cards)[0], 0)
        for r in range(ROUNDS + 1):
            # The last entries edited: the sync merges them into their cards, and needs their
            # records, which the deletions take away between its reads.
            count = len(entries(self.dat))
            for slot in range(count - 9, count + 1):
                self.assertEqual(self.tool("edit", str(slot), "--set", f"titul=K{r}")[0], 0)
            self.stop.clear()
            deleting = threading.Thread(target=self.deleter, args=(count - 30,))
            deleting.start()
            try:
                code, _, err = self.tool("sync", self.cards)
            finally:
                self.stop.set()
                deleting.join()
            self.assertEqual(code, 0, err.decode())
        self.assertEqual(self.failed, [])
        self.assertEqual(self.tool("sync", self.cards)[0], 0)
        left = len(entries(self.dat))
        self.assertLess(left, ENTRIES)
        expected = collections.Counter(f"m{n}@x.cz" for n in range(1, left + 1))
        self.assertEqual(self.book_emails(), expected)
        self.assertEqual(self.card_emails(), expected)


if __name__ == "__main__":
    unittest.main()
