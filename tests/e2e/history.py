"""The history beside a book, as the end-to-end tests look at it: through the tool, which reads
it (check, undo), never by reading its records here."""

import os
import shutil
import subprocess
import tempfile

from book import read, write_book
from tool import ENV, TOOL

HISTORY = "adresar.history"
# What check says when the history does not describe the book: a change made from outside.
GAPS = ("není, jak ho nechala", "byl adresář změněn jinak")


def tool(folder, *args):
    proc = subprocess.run([TOOL, *args], cwd=folder, env=ENV, capture_output=True, timeout=120)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def history_of_one_delete(records, extra):
    """The bytes of a history whose one change deleted extra from the end of the book records
    (placeholder first): the book it leaves is records, the one an undo gives back records +
    extra."""
    folder = tempfile.mkdtemp()
    try:
        path = os.path.join(folder, "adresar.dat")
        write_book(path, records[1:], placeholder=records[0])
        with open(path, "ab") as f:
            f.write(extra)
        os.chmod(path, 0o600)
        code, _, err = tool(folder, "delete", str(len(records)))
        assert code == 0, err
        return read(os.path.join(folder, HISTORY))
    finally:
        shutil.rmtree(folder)


def gaps(folder):
    """check's findings that the history does not describe the book."""
    _, out, _ = tool(folder, "check")
    return [line for line in out.splitlines()
            if line.startswith(HISTORY + ":") and any(gap in line for gap in GAPS)]
