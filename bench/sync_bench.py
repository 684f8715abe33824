"""adresar-tool sync beside vdirsyncer's own sync, in one run: a book of 1,000 to 32,766
distinct Czech entries synced with a folder of as many cards, and vdirsyncer syncing that folder
with a second local folder. Each round, for each size:

- an edit on each side, untimed: an entry changed with `adresar-tool edit` (its telephone), the
  card of another entry changed as a phone changes it (its e-mail, and a note the book has no
  field for);
- our sync of those two edits, timed (the entry takes the card's e-mail, the card the entry's
  telephone: the book rewritten and a card written);
- vdirsyncer carrying the two changed cards to the second folder, untimed;
- our sync with nothing to do, timed, then vdirsyncer's with nothing to do, timed.

What counts is ours / vdirsyncer's with nothing to do, within each round, for both of our cases
(the target: at most 0.1), and the peak resident memory of our sync at each size (the target: it
grows by at most 8 MiB from 1,000 to 32,766 entries). Each run's summary is checked, so that a
timed sync did the work it is timed for. Everything runs in a temporary folder.

    python3 bench/sync_bench.py --tool build/adresar-tool --out bench/results

Writes OUT/sync_bench.csv, OUT/sync_memory.csv and OUT/sync_bench.svg (gnuplot) and prints a
summary."""

import argparse
import csv
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tool_bench import Runner, load, make_entries, write_book  # noqa: E402

SIZES = [1000, 5000, 32766]
RUNS = 5
MEMORY_RUNS = 3
TARGET = 0.1
MEMORY_GROWTH_KIB = 8 * 1024
VDIRSYNCER = shutil.which("vdirsyncer", path="/usr/bin:/bin") or "/usr/bin/vdirsyncer"
# What vdirsyncer says when it changes an item; a sync with nothing to do says none of it.
THEIR_CHANGES = re.compile(r"Copying|Deleting|Syncing .* conflict", re.I)
EMAIL_LINE = re.compile(rb"^EMAIL[^:\r\n]*:([^\r\n]*)", re.M)


def summary_numbers(text):
    """Our sync's two summary lines as ([added, changed, deleted], [written, removed, same])."""
    book = folder = None
    for line in text.splitlines():
        counts = [int(n) for n in re.findall(r"\d+", line.rsplit(": ", 1)[-1])]
        if line.startswith("adresář: "):
            book = counts
        elif line.startswith("složka "):
            folder = counts
    return book, folder


class Size:
    """One size's book, folder and second folder, with vdirsyncer's configuration."""

    def __init__(self, r, work, n):
        self.r = r
        self.n = n
        self.work = work
        self.book = os.path.join(work, "book")
        self.cards = os.path.join(work, "cards")
        self.other = os.path.join(work, "other")
        self.out = os.path.join(work, "out.txt")
        os.mkdir(self.book)
        os.mkdir(self.other)
        write_book(self.book, make_entries(n))
        self.config = os.path.join(work, "vdirsyncer.conf")
        with open(self.config, "w") as f:
            f.write(f"""[general]
status_path = "{work}/status/"

[pair cards_other]
a = "cards"
b = "other"
collections = null

[storage cards]
type = "filesystem"
path = "{self.cards}/"
fileext = ".vcf"

[storage other]
type = "filesystem"
path = "{self.other}/"
fileext = ".vcf"
""")
        self.ours([0, 0, 0], [n, 0])  # the first sync: a card for each entry
        subprocess.run([VDIRSYNCER, "-c", self.config, "discover"], env=r.env, check=True,
                       capture_output=True, input=b"y\n" * 4)
        r.run(self.theirs())  # the second folder gets every card
        self.edits = 0

    def ours_argv(self):
        return self.r.ours("-C", self.book, "sync", self.cards)

    def theirs(self):
        return [VDIRSYNCER, "-c", self.config, "sync"]

    def ours(self, book, folder):
        """Our sync, timed; its summary must say what is expected: [added, changed, deleted]
        and [written, removed] (the cards left as they were are the rest)."""
        seconds = self.r.run(self.ours_argv(), self.out)
        with open(self.out, encoding="utf-8") as f:
            said = f.read()
        got_book, got_folder = summary_numbers(said)
        if got_book != book or got_folder is None or got_folder[:2] != folder[:2]:
            raise RuntimeError(f"{self.n} entries: our sync said\n{said}expected book {book}, "
                               f"folder {folder[:2]}")
        return seconds

    def theirs_nothing(self):
        seconds = self.r.run(self.theirs())
        said = self.r.last_messages()
        if THEIR_CHANGES.search(said):
            raise RuntimeError(f"{self.n} entries: vdirsyncer had something to do:\n{said}")
        return seconds

    def edit_both_sides(self):
        """An entry's telephone changed in the book; another entry's card changed in the folder:
        its e-mail, and a note the book keeps no field for."""
        self.edits += 1
        names = sorted(os.listdir(self.cards))
        path = os.path.join(self.cards, names[(self.edits * 104729) % len(names)])
        with open(path, "rb") as f:
            card = f.read()
        # The book's edit on another entry than the card's (both sides of one pair would be a
        # conflict, which is not what is timed): one whose line in the list differs from the
        # card's name and e-mail.
        fn = re.search(rb"^FN:([^\r\n]*)", card, re.M).group(1).decode()
        email = EMAIL_LINE.search(card)
        listed = self.r.output(self.r.ours("-C", self.book, "list")).splitlines()
        slot = 1 + (self.edits * 7919) % self.n
        mine = {fn, email.group(1).decode()} if email else {fn}
        while mine & set(listed[slot - 1].split("\t")[1:3]):
            slot = slot % self.n + 1
        self.r.run(self.r.ours("-C", self.book, "edit", str(slot), "--set",
                               f"telefon=+420 {self.edits:09d}"))
        new_email = b"telefon%d@example.cz" % self.edits
        if email is not None:
            card = card[:email.start(1)] + new_email + card[email.end(1):]
            new_email = b""
        else:
            new_email = b"EMAIL:" + new_email + b"\r\n"
        card = card.replace(b"END:VCARD", new_email + b"NOTE:pozn\xc3\xa1mka z telefonu %d\r\n"
                            b"END:VCARD" % self.edits)
        with open(path, "wb") as f:
            f.write(card)

    def sync_edits(self):
        return self.ours([0, 1, 0], [1, 0])

    def sync_nothing(self):
        return self.ours([0, 0, 0], [0, 0])


def measure(s, runs):
    """Each round's times: ours with the edits, ours with nothing to do, vdirsyncer's with
    nothing to do."""
    rounds = []
    for _ in range(runs):
        s.edit_both_sides()
        edits = s.sync_edits()
        s.r.run(s.theirs())  # the two changed cards to the second folder
        nothing = s.sync_nothing()
        theirs = s.theirs_nothing()
        rounds.append((edits, nothing, theirs))
    return rounds


def memory(s, runs):
    """Peak resident memory (KiB) of our sync with nothing to do and with an edit on each side,
    the median of runs each."""
    nothing = [s.r.max_rss_kib(s.ours_argv()) for _ in range(runs)]
    edits = []
    for _ in range(runs):
        s.edit_both_sides()
        edits.append(s.r.max_rss_kib(s.ours_argv()))
    return int(statistics.median(nothing)), int(statistics.median(edits))


GNUPLOT = """
set terminal svg size 1500,450 dynamic enhanced font "sans,12" background "white"
set output OUT
set key top left
set logscale x
set xrange [800:40000]
set xlabel "entries"
set grid
set multiplot layout 1,3 title "adresar-tool sync beside vdirsyncer 0.19 (median of RUNS rounds)"
set title "time"
set logscale y
set ylabel "milliseconds"
plot $t using 1:2 with linespoints lw 2 pt 7 title "adresar-tool, an edit on each side", \\
     $t using 1:3 with linespoints lw 2 pt 5 title "adresar-tool, nothing to do", \\
     $t using 1:4 with linespoints lw 2 pt 9 title "vdirsyncer, nothing to do"
set title "ratio adresar-tool / vdirsyncer, per round (dashed: the target)"
unset logscale y
set yrange [0:*]
set offsets 0, 0, 0.03, 0
set key bottom right
set ylabel "ratio"
plot $t using 1:5 with linespoints lw 2 pt 7 title "an edit on each side", \\
     $t using 1:6 with linespoints lw 2 pt 5 title "nothing to do", \\
     0.1 with lines dt 2 title "target"
set title "peak resident memory of adresar-tool sync"
set offsets 0, 0, 1, 0
set key top left
set ylabel "MiB"
plot $t using 1:($7/1024) with linespoints lw 2 pt 7 title "an edit on each side", \\
     $t using 1:($8/1024) with linespoints lw 2 pt 5 title "nothing to do"
unset multiplot
"""


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--tool", required=True, help="path to adresar-tool")
    p.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "results"))
    p.add_argument("--runs", type=int, default=RUNS)
    p.add_argument("--sizes", default=",".join(map(str, SIZES)))
    p.add_argument("--gnuplot", default=shutil.which("gnuplot") or "/usr/bin/gnuplot")
    args = p.parse_args()
    sizes = [int(n) for n in args.sizes.split(",")]
    os.makedirs(args.out, exist_ok=True)
    version = subprocess.run([VDIRSYNCER, "--version"], capture_output=True, text=True).stdout
    print(f"{version.strip()}; load average before: {load()}; {os.cpu_count()} processors",
          flush=True)
    results = []
    with tempfile.TemporaryDirectory(prefix="sync_bench.") as work:
        r = Runner(os.path.abspath(args.tool), None, work)
        for n in sizes:
            size_work = os.path.join(work, str(n))
            os.mkdir(size_work)
            s = Size(r, size_work, n)
            rounds = measure(s, args.runs)
            edits, nothing, theirs = (statistics.median(x) * 1000 for x in zip(*rounds))
            ratio_edits = statistics.median(e / t for e, _, t in rounds)
            ratio_nothing = statistics.median(o / t for _, o, t in rounds)
            rss_nothing, rss_edits = memory(s, MEMORY_RUNS)
            results.append((n, edits, nothing, theirs, ratio_edits, ratio_nothing, rss_edits,
                            rss_nothing))
            print(f"{n:6} entries: ours {edits:7.1f} ms with an edit on each side, {nothing:7.1f} "
                  f"ms with nothing to do; vdirsyncer {theirs:8.1f} ms; ratios {ratio_edits:.4f} "
                  f"and {ratio_nothing:.4f}; peak memory {rss_edits} and {rss_nothing} KiB "
                  f"(load {load()})", flush=True)
            shutil.rmtree(size_work)
    print(f"load average after: {load()}")

    with open(os.path.join(args.out, "sync_bench.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["entries", "ours_edits_ms", "ours_nothing_ms", "vdirsyncer_nothing_ms",
                    "ratio_edits", "ratio_nothing", "target"])
        for n, e, o, t, re_, ro, _, _ in results:
            w.writerow([n, f"{e:.2f}", f"{o:.2f}", f"{t:.2f}", f"{re_:.4f}", f"{ro:.4f}", TARGET])
    with open(os.path.join(args.out, "sync_memory.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["entries", "ours_edits_max_rss_kib", "ours_nothing_max_rss_kib"])
        for n, *_, me, mo in results:
            w.writerow([n, me, mo])
    script = "$t << EOD\n"
    for n, e, o, t, re_, ro, me, mo in results:
        script += f"{n} {e:.3f} {o:.3f} {t:.3f} {re_:.4f} {ro:.4f} {me} {mo}\n"
    script += "EOD\n" + GNUPLOT.replace("RUNS", str(args.runs))
    subprocess.run([args.gnuplot, "-e", f"OUT='{os.path.join(args.out, 'sync_bench.svg')}'",
                    "-"], input=script, text=True, check=True)

    print()
    for n, e, o, t, re_, ro, _, _ in results:
        met = "met" if max(re_, ro) <= TARGET else "NOT met"
        print(f"{n:6} entries: ours/vdirsyncer {re_:.4f} (edits), {ro:.4f} (nothing to do); "
              f"target at most {TARGET}: {met}")
    small, large = results[0], results[-1]
    for case, column in (("an edit on each side", 6), ("nothing to do", 7)):
        grew = large[column] - small[column]
        met = "met" if grew <= MEMORY_GROWTH_KIB else "NOT met"
        print(f"peak memory, {case}: {small[column]} KiB at {small[0]} entries, "
              f"{large[column]} KiB at {large[0]}: grew {grew} KiB (target at most "
              f"{MEMORY_GROWTH_KIB}): {met}")


if __name__ == "__main__":
    main()
