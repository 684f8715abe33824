"""adresar-tool duplicates on books of 500 and of 32,766 entries, each beside `adresar-tool list`
of the same book in the same run (a pass that reads every entry and prints a line for each): the
figure that counts is the ratio of the two. The books are made here: the distinct Czech entries of
tool_bench.py, and among them, one in twelve, a second entry of someone already there as another
program would bring it in (the e-mail in other case, the telephone without +420 and spaces, the
name without diacritics or with given name and surname swapped, a title dropped, fields missing).
Everything runs in a temporary folder; nothing here is part of make test.

    python3 bench/duplicates_bench.py --tool build/adresar-tool [--runs 15]
    python3 bench/duplicates_bench.py --book FOLDER --entries 32766   # only write the book
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from tool_bench import PLAIN, person, write_book  # noqa: E402

SIZES = (500, 32766)


def variant(rng, e):
    """The same person as another program would have them."""
    title, first, last, street, number, postcode, email, url, phone, mobile = e
    kind = rng.randrange(5)
    if kind == 0:
        email = email.upper() if email else email
    elif kind == 1:
        mobile = mobile.replace("+420", "").replace(" ", "")[:20]
    elif kind == 2:
        first, last = first.translate(PLAIN), last.translate(PLAIN)
    elif kind == 3:
        first, last = last, first
    title = "" if rng.random() < 0.5 else title
    if rng.random() < 0.5:
        street, number, postcode, url = "", "", "", ""
    return (title, first, last, street, number, postcode, email, url, phone, mobile)


def make_book(count, seed=25):
    rng = random.Random(seed * 7919 + count)
    entries, seen = [], set()
    while len(entries) < count:
        if entries and rng.random() < 1 / 12:
            e = variant(rng, rng.choice(entries))
        else:
            e = person(rng)
        if e not in seen:
            seen.add(e)
            entries.append(e)
    return entries


def median_ms(argv, cwd, runs, expect):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append((time.perf_counter() - start) * 1000)
        if proc.returncode not in expect:
            raise SystemExit(f"{' '.join(argv)}: exit {proc.returncode}: {proc.stderr!r}")
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--book", help="write a book of --entries entries into this folder")
    parser.add_argument("--entries", type=int, default=SIZES[-1])
    args = parser.parse_args()
    if args.book:
        os.makedirs(args.book, exist_ok=True)
        write_book(args.book, make_book(args.entries))
        return
    if not args.tool:
        parser.error("--tool or --book")
    tool = os.path.abspath(args.tool)
    with tempfile.TemporaryDirectory() as tmp:
        for n in SIZES:
            folder = os.path.join(tmp, str(n))
            os.mkdir(folder)
            write_book(folder, make_book(n))
            groups = subprocess.run([tool, "duplicates"], cwd=folder, capture_output=True)
            found = len(groups.stdout.splitlines())
            # Alternating, so that both see the machine alike.
            dup, lst = [], []
            for _ in range(args.runs):
                dup.append(median_ms([tool, "duplicates"], folder, 1, (0, 1)))
                lst.append(median_ms([tool, "list"], folder, 1, (0,)))
            d, l_ = statistics.median(dup), statistics.median(lst)
            print(f"{n:6} entries: duplicates {d:7.1f} ms ({found} groups), list {l_:6.1f} ms, "
                  f"ratio {d / l_:.2f}")


if __name__ == "__main__":
    main()
