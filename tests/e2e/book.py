"""Records, data files and typing helpers for the address book's end-to-end tests."""

import os
import re
import tempfile
import unittest

from ptyrun import ADRESAR, Session

RECORD = 323
# (label, size including the terminator), in record order.
FIELDS = [
    ("Titul:", 6), ("Jmeno:", 21), ("Prijmeni:", 21), ("Adresa:", 31), ("CP.:", 6),
    ("PSC:", 6), ("E-mail:", 31), ("URL:", 31), ("Telefon:", 21), ("Mobil:", 149),
]
LABELS = [label for label, _ in FIELDS]
PLACEHOLDER = bytes(RECORD)
SAVE_QUESTION = b"Ulo\xa7it?"


class Buffer:
    """The program's record buffer: a field takes a word and a terminator; the bytes after the
    terminator keep what the buffer held before."""

    def __init__(self):
        self.data = bytearray(RECORD)

    def fill(self, words):
        offset = 0
        for (_, size), word in zip(FIELDS, words):
            word = word[: size - 1]
            self.data[offset: offset + len(word)] = word
            self.data[offset + len(word)] = 0
            offset += size
        return bytes(self.data)


def record(*words):
    """A record as a fresh buffer would hold it after typing words (bytes or str)."""
    return Buffer().fill([w.encode("latin-1") if isinstance(w, str) else w for w in words])


def entry(n):
    """Ten distinct words for test entry n."""
    return [f"t{n % 1000}", f"Jmeno{n}", f"Prijmeni{n}", f"Ulice{n}", str(n % 10000),
            str(10000 + n % 90000), f"m{n}@x.cz", f"www.e{n}.cz", f"6{n:08d}", f"7{n:08d}"]


def write_book(path, records, placeholder=PLACEHOLDER, trailing=b""):
    with open(path, "wb") as f:
        f.write(placeholder)
        for r in records:
            f.write(r)
        f.write(trailing)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def slots(data):
    return [data[i: i + RECORD] for i in range(0, len(data) - len(data) % RECORD, RECORD)]


def display(rec):
    """The exact lines the program prints for a record."""
    out = b""
    for (label, size), offset in zip(FIELDS, offsets()):
        text = rec[offset: offset + size].split(b"\0", 1)[0]
        text = bytes(b if b >= 0x20 and b != 0x7F else ord("?") for b in text)
        out += label.encode() + text + b"\n"
    return out


def texts(rec):
    """The ten field texts of a record, each up to its terminator."""
    return [rec[offset: offset + size].split(b"\0", 1)[0]
            for (_, size), offset in zip(FIELDS, offsets())]


def offsets():
    result, at = [], 0
    for _, size in FIELDS:
        result.append(at)
        at += size
    return result


ENTRY_RE = re.compile(rb"Titul:.*?\nMobil:[^\n]*\n", re.S)


def shown_entries(output):
    """Every entry display in the output, in order."""
    return ENTRY_RE.findall(output)


def files(folder):
    dat = os.path.join(folder, "adresar.dat")
    bak = os.path.join(folder, "adresar.bak")
    return dat, bak


class FolderTest(unittest.TestCase):
    """A test with a folder of its own for the data files, and the address book started in it."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name
        self.dat, self.bak = files(self.dir)

    def session(self, **kw):
        return Session([ADRESAR], cwd=self.dir, **kw)
