"""Data files of hundreds of megabytes for the end-to-end tests: made sparse, compared a chunk
at a time."""

from book import RECORD, entry, record


def sparse_book(path, count, marks, trailing=0):
    """A data file of count slots, all zero bytes but for entry(n) at each slot n in marks, and
    trailing bytes of a record cut off at its end. Written sparse: it takes no disk space."""
    with open(path, "wb") as f:
        f.truncate(count * RECORD + trailing)
        for n in marks:
            f.seek(n * RECORD)
            f.write(record(*entry(n)))


def copy_equal(path, pieces):
    """True when the file at path is the concatenation of pieces, each (file, start, end)."""
    with open(path, "rb") as got:
        for source, start, end in pieces:
            with open(source, "rb") as src:
                src.seek(start)
                left = end - start
                while left > 0:
                    n = min(left, 1 << 22)
                    if got.read(n) != src.read(n):
                        return False
                    left -= n
        return got.read(1) == b""
