"""Running the companion tool in the end-to-end tests, and books to run it on."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from book import FIELDS, PLACEHOLDER, read, record, write_book  # noqa: E402

TOOL = os.environ.get("ADRESAR_TOOL_EXE", "build/adresar-tool")
ENV = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
ENV["LANG"] = "C.UTF-8"


def czech(*words):
    """A record as the address book stores it, from UTF-8 words (code page 852 inside)."""
    return record(*[w.encode("cp852") for w in words])


# Entries with Czech letters, and one that fills every field to the last character.
CZECH = [
    czech("Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000", "jan@dvorak.cz", "www.dvorak.cz",
          "+420222333444", "+420777888999"),
    czech("", "Květa", "Říha", "Na_Příkopě", "5", "11000", "kveta@riha.cz", "", "", ""),
    czech("Mgr.", "Petr", "Žluťoučký", "Třída28", "", "60200", "", "", "", "603123456"),
    czech("ABCDE", "Ďáblice" + "ž" * 13, "Úžlabina" + "ů" * 12, "Ěšč" * 10, "12345", "67890",
          "a" * 25 + "@x.cz", "http://" + "ř" * 23, "+" + "9" * 19, "Ň" * 148),
]

# What import says when it adds CZECH and CZECH[1] again: the second is likely the first.
TWICE = ("Květa Říha <kveta@riha.cz> (položka 5): možná totéž co položka 2\n"
         "(sloučí je adresar-tool merge A B; všechny takové ukáže adresar-tool duplicates)\n")


def run(args, cwd, env=None, stdin=None, data=None):
    """Runs the tool; (exit code, standard output, standard error)."""
    full_env = dict(ENV)
    if env:
        full_env.update(env)
    proc = subprocess.run([TOOL, *args], cwd=cwd, env=full_env, input=data, stdin=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return proc.returncode, proc.stdout, proc.stderr


def texts(rec):
    """The ten texts of a record, in UTF-8."""
    out, at = [], 0
    for _, size in FIELDS:
        out.append(rec[at: at + size].split(b"\0", 1)[0].decode("cp852"))
        at += size
    return out


def entries(path):
    """The entries of a data file (slot 0 left out)."""
    data = read(path)
    return [data[i: i + 323] for i in range(323, len(data) - len(data) % 323, 323)]


class ToolTest(unittest.TestCase):
    """A test with a folder of its own for a book."""

    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        self.dir = os.path.join(self.tmp, "book")
        os.mkdir(self.dir)
        self.dat = os.path.join(self.dir, "adresar.dat")
        self.bak = os.path.join(self.dir, "adresar.bak")

    def book(self, records, folder=None):
        folder = folder or self.dir
        path = os.path.join(folder, "adresar.dat")
        write_book(path, records)
        return path

    def tool(self, *args, **kw):
        return run(list(args), cwd=kw.pop("cwd", self.dir), **kw)

    def path(self, name, content=None):
        p = os.path.join(self.tmp, name)
        if content is not None:
            with open(p, "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)
        return p

    def snapshot(self, folder=None):
        """Every file of a folder with its bytes: what must stay as it was."""
        folder = folder or self.dir
        return {name: read(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}


__all__ = ["CZECH", "ENV", "TWICE", "PLACEHOLDER", "TOOL", "ToolTest", "czech", "entries", "read", "run", "texts",
           "write_book"]
