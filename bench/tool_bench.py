"""adresar-tool against abook, a console address book in C, on the same entries: export to
vCard, a mutt query and an import of the exported cards, for books of 1,000 to 32,766 entries;
on the books people have, of 1 and 500 entries, export, the mutt query and find (beside abook's
query), where start-up is most of the time; and the start-up itself, `adresar-tool --version`
beside a C program that only starts and exits (built here with cc). Each figure is the median
of several runs, ours and abook's alternating, and what counts is the ratio ours/abook within
the same run (at the small sizes, the median of the pairs' own ratios). Our import syncs what
it writes (the backup, the data file and the folder), abook's conversions do not; both exports
write a file that is not there yet. Also the peak resident memory of export, list, find,
mutt-query and import at 1,000 and at 32,766 entries. Everything runs in a temporary folder;
abook gets a HOME and an empty configuration file there, so that ~/.abook is never touched
(without --datafile and ~/.abook it only says that it cannot open the database).

    python3 bench/tool_bench.py --tool build/adresar-tool --out bench/results

Writes OUT/tool_bench.csv, OUT/tool_startup.csv, OUT/tool_memory.csv and OUT/tool_bench.svg
(drawn with gnuplot) and prints a summary.
"""

import argparse
import csv
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SMALL_SIZES = [1, 500]
SIZES = SMALL_SIZES + [1000, 2000, 4000, 8000, 16000, 32766]
MEMORY_SIZES = [1000, 32766]
RUNS = 7
# At the small sizes a run takes a few milliseconds, so more of them.
SMALL_RUNS = 41
STARTUP_RUNS = 101
# What we want to know about at the full size: ours/abook at most this.
TARGETS = {"export": 0.5, "mutt-query": 0.5, "import": 1.0}
OPERATIONS = ["export", "mutt-query", "import"]
# On the small books, each at most this (the median of the pairs' ratios).
SMALL_TARGET = 0.8
SMALL_OPERATIONS = ["export", "mutt-query", "find"]
# adresar-tool --version at most this much slower than a C program that only starts and exits.
STARTUP_TARGET_MS = 1.0

# The surname asked for by mutt-query and find: six entries carry it, five of them with an
# e-mail (the answers), one without (no answer for a mail program, in either program). A book
# of fewer entries has as many carriers as entries, each with an e-mail.
QUERY = "Žluťoučký"
QUERY_CARRIERS = 6
QUERY_ANSWERS = 5


def carriers(n):
    return min(QUERY_CARRIERS, n)


def answers(n):
    return min(QUERY_ANSWERS, carriers(n))


def is_small(n):
    return n in SMALL_SIZES


def operations(n):
    return SMALL_OPERATIONS if is_small(n) else OPERATIONS


def target(n, op):
    return SMALL_TARGET if is_small(n) else TARGETS[op]

# Field sizes of a record, each including the terminator: titul, jmeno, prijmeni, adresa, cp,
# psc, email, url, telefon, mobil; 323 bytes in all.
FIELD_SIZES = [6, 21, 21, 31, 6, 6, 31, 31, 21, 149]
RECORD_SIZE = 323
assert sum(FIELD_SIZES) == RECORD_SIZE

MEN = ["Jiří", "Petr", "Tomáš", "Jan", "Lukáš", "Martin", "Zdeněk", "Antonín", "Václav",
       "Miroslav", "Ondřej", "František", "Radek", "Josef", "Karel", "Michal", "Jaroslav",
       "Stanislav", "Vojtěch", "Matěj", "Jakub", "Dušan", "Bořivoj", "Přemysl", "Luboš",
       "Vít", "Jindřich", "Oldřich", "Bohumil", "Ladislav"]
WOMEN = ["Jana", "Marie", "Eva", "Hana", "Anna", "Lenka", "Kateřina", "Lucie", "Věra", "Alena",
         "Petra", "Jitka", "Zuzana", "Markéta", "Šárka", "Dagmar", "Božena", "Libuše", "Radka",
         "Ivana", "Jarmila", "Zdeňka", "Růžena", "Květa", "Ludmila", "Blažena", "Dana",
         "Michaela", "Veronika", "Tereza"]
# Surnames, the man's form and the woman's.
SURNAMES = [("Novák", "Nováková"), ("Svoboda", "Svobodová"), ("Novotný", "Novotná"),
            ("Dvořák", "Dvořáková"), ("Černý", "Černá"), ("Procházka", "Procházková"),
            ("Kučera", "Kučerová"), ("Veselý", "Veselá"), ("Horák", "Horáková"),
            ("Němec", "Němcová"), ("Marek", "Marková"), ("Pokorný", "Pokorná"),
            ("Pospíšil", "Pospíšilová"), ("Hájek", "Hájková"), ("Král", "Králová"),
            ("Jelínek", "Jelínková"), ("Růžička", "Růžičková"), ("Beneš", "Benešová"),
            ("Fiala", "Fialová"), ("Sedláček", "Sedláčková"), ("Doležal", "Doležalová"),
            ("Zeman", "Zemanová"), ("Kolář", "Kolářová"), ("Navrátil", "Navrátilová"),
            ("Čermák", "Čermáková"), ("Vaněk", "Vaňková"), ("Urban", "Urbanová"),
            ("Blažek", "Blažková"), ("Kříž", "Křížová"), ("Kovář", "Kovářová"),
            ("Bartoš", "Bartošová"), ("Vlček", "Vlčková"), ("Polák", "Poláková"),
            ("Musil", "Musilová"), ("Kopecký", "Kopecká"), ("Šimek", "Šimková"),
            ("Konečný", "Konečná"), ("Malý", "Malá"), ("Holub", "Holubová"),
            ("Štěpánek", "Štěpánková"), ("Kadlec", "Kadlecová"), ("Šťastný", "Šťastná"),
            ("Říha", "Říhová"), ("Toman", "Tomanová"), ("Kratochvíl", "Kratochvílová"),
            ("Vávra", "Vávrová"), ("Souček", "Součková"), ("Bureš", "Burešová"),
            ("Hrubý", "Hrubá"), ("Ševčík", "Ševčíková"), ("Kubíček", "Kubíčková"),
            ("Moravec", "Moravcová"), ("Staněk", "Staňková"), ("Ďurica", "Ďuricová"),
            ("Łukasik", "Łukasiková"), ("Müller", "Müllerová"), ("Šedivý", "Šedivá"),
            ("Řezníček", "Řezníčková"), ("Chalupa", "Chalupová"), ("Škoda", "Škodová")]
STREETS = ["Náměstí Míru", "Vinohradská", "Žitná", "Křižíkova", "Újezd", "Šafaříkova",
           "Bělehradská", "Karlovo náměstí", "Nádražní", "Husova", "Palackého", "Masarykova",
           "Komenského", "Tyršova", "Smetanova", "Jiráskova", "Havlíčkova", "Sokolovská",
           "třída Svobody", "Dlouhá", "Krátká", "Zahradní", "Školní", "Lidická",
           "Českobratrská", "Údolní", "Řeznická", "Čechova", "Štefánikova", "Nerudova",
           "U Vodárny", "Ke Hřišti", "Pod Vyšehradem", "Na Příkopě", "Bořivojova",
           "Dukelských hrdinů", "Třebízského", "Jana Žižky", "V Úžlabině", "Ořechová"]
TITLES = ["Ing.", "Mgr.", "MUDr.", "Bc.", "PhDr.", "JUDr.", "RNDr.", "doc.", "prof."]
MAIL_HOSTS = ["seznam.cz", "email.cz", "centrum.cz", "gmail.com", "volny.cz", "post.cz",
              "atlas.cz", "quick.cz", "tiscali.cz", "firma.cz"]
PLAIN = str.maketrans("áčďéěíňóřšťúůýžäöüłÁČĎÉĚÍŇÓŘŠŤÚŮÝŽÄÖÜŁ",
                      "acdeeinorstuuyzaoulACDEEINORSTUUYZAOUL")


def ascii_of(text):
    return text.translate(PLAIN).lower().replace(" ", "")


def person(rng, surname=None):
    """One entry's ten fields, some of them empty; a man with `surname` if given."""
    woman = surname is None and rng.random() < 0.5
    first = rng.choice(WOMEN if woman else MEN)
    pair = rng.choice(SURNAMES)
    last = surname or (pair[1] if woman else pair[0])
    title = rng.choice(TITLES) if rng.random() < 0.2 else ""
    if rng.random() < 0.08:
        first = ""  # known by surname only
    street, number, postcode = "", "", ""
    if rng.random() < 0.75:
        street = rng.choice(STREETS)
        number = str(rng.randint(1, 2999))
        if rng.random() < 0.2:
            number = f"{rng.randint(1, 999)}/{rng.randint(1, 9)}"
        postcode = f"{rng.choice([1, 2, 3, 4, 5, 6, 7])}{rng.randint(0, 9999):04d}"
    email = ""
    if rng.random() < 0.8:
        user = ascii_of(f"{first}.{last}" if first else last)
        if rng.random() < 0.5:
            user += str(rng.randint(1, 999))
        host = rng.choice(MAIL_HOSTS)
        if len(user) + 1 + len(host) > 30:
            user = user[:29 - len(host)]
        email = f"{user}@{host}"
    url = ""
    if rng.random() < 0.1:
        url = f"www.{ascii_of(last)}{rng.randint(1, 99)}.cz"
    phone = ""
    if rng.random() < 0.45:
        phone = f"+420 {rng.choice([2, 3, 4, 5])}{rng.randint(10, 99)} " \
                f"{rng.randint(100, 999)} {rng.randint(100, 999)}"
    mobile = ""
    if rng.random() < 0.7:
        mobile = f"+420 {rng.choice([6, 7])}{rng.randint(10, 99)} " \
                 f"{rng.randint(100, 999)} {rng.randint(100, 999)}"
        if rng.random() < 0.05:
            mobile += f", +420 {rng.randint(600, 799)} {rng.randint(100, 999)} " \
                      f"{rng.randint(100, 999)} (práce)"
    return (title, first, last, street, number, postcode, email, url, phone, mobile)


def make_entries(count, seed=852):
    """`count` distinct entries; the ones that carry QUERY spread over the book."""
    rng = random.Random(seed * 100003 + count)
    asked = []
    while len(asked) < carriers(count):
        e = list(person(rng, QUERY))
        if len(asked) < answers(count):
            if not e[6]:
                e[6] = f"{ascii_of(e[1] or 'info')}.zlutoucky@seznam.cz"
        else:
            e[6] = ""
        asked.append(tuple(e))
    seen = set(asked)
    entries = []
    folded_query = ascii_of(QUERY)
    while len(entries) < count - len(asked):
        e = person(rng)
        if e in seen or any(folded_query in ascii_of(f) for f in e):
            continue
        seen.add(e)
        entries.append(e)
    for i, e in enumerate(asked):
        entries.insert((i * 2 + 1) * count // (2 * len(asked)), e)
    assert len(entries) == count and len(set(entries)) == count
    return entries


def write_book(folder, entries):
    """adresar.dat: the placeholder slot and the entries, code page 852."""
    with open(os.path.join(folder, "adresar.dat"), "wb") as f:
        f.write(bytes(RECORD_SIZE))
        for e in entries:
            record = b""
            for text, size in zip(e, FIELD_SIZES):
                raw = text.encode("cp852")
                if len(raw) >= size:
                    raise ValueError(f"{text!r} does not fit in {size} bytes")
                record += raw + bytes(size - len(raw))
            f.write(record)


def full_name(e):
    return " ".join(t for t in e[:3] if t)


def write_abook(path, entries):
    """abook's native file: a header, a [format] section, then one [n] section an entry with
    key=value lines, empty values left out."""
    with open(path, "w", encoding="utf-8") as f:
        f.write("# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n\n")
        for n, e in enumerate(entries):
            street, number, postcode, email, url, phone, mobile = e[3:]
            address = " ".join(t for t in (street, number) if t)
            f.write(f"[{n}]\n")
            for key, value in (("name", full_name(e)), ("email", email), ("address", address),
                               ("zip", postcode), ("phone", phone), ("mobile", mobile),
                               ("url", url)):
                if value:
                    f.write(f"{key}={value}\n")
            f.write("\n")


class Runner:
    """Starts the programs with a fixed environment and times them."""

    def __init__(self, tool, abook, work):
        self.tool = tool
        self.abook = abook
        self.work = work
        self.last_run_begun = 0  # where the last run's messages begin in stderr.txt
        home = os.path.join(work, "home")
        os.mkdir(home)
        self.abookrc = os.path.join(work, "abookrc")
        open(self.abookrc, "w").close()
        self.env = {"PATH": "/usr/bin:/bin", "HOME": home, "LC_ALL": "C.UTF-8",
                    "LANG": "C.UTF-8", "TERM": "dumb"}
        self.time_program = shutil.which("time", path="/usr/bin:/bin")

    def ours(self, *args):
        return [self.tool, *args]

    def theirs(self, *args):
        return [self.abook, "-C", self.abookrc, *args]

    def run(self, argv, stdout=os.devnull, expect=(0,)):
        """Seconds from start to exit. The output goes to `stdout`, the messages to a file that
        every run appends to: truncated for each run, it would make ext4 write out what a
        program left there at its close (the allocation it forces on a file truncated and
        written again), some 0.5 ms that only a program with a message pays, and no terminal
        or pipe costs."""
        err = os.path.join(self.work, "stderr.txt")
        begun = os.path.getsize(err) if os.path.exists(err) else 0
        self.last_run_begun = begun
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
                   (os.POSIX_SPAWN_OPEN, 2, err, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)]
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, self.env, file_actions=actions)
        _, status, _ = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code not in expect:
            raise RuntimeError(f"{' '.join(argv)}: exit {code}\n{self.last_messages()}")
        return seconds

    def last_messages(self):
        """What the last run wrote to the messages file."""
        err = os.path.join(self.work, "stderr.txt")
        with open(err, encoding="utf-8", errors="replace") as f:
            f.seek(self.last_run_begun)
            return f.read()

    def output(self, argv, expect=(0,)):
        out = os.path.join(self.work, "stdout.txt")
        self.run(argv, out, expect)
        with open(out, encoding="utf-8") as f:
            return f.read()

    def max_rss_kib(self, argv, stdout=os.devnull):
        """Peak resident memory of the program alone. The rusage a Python parent gets for its
        own child counts the parent's memory too (the child is the parent until it starts the
        program), so GNU time, a small parent, starts it and reports it."""
        if self.time_program is None:
            return None
        report = os.path.join(self.work, "rss.txt")
        self.run([self.time_program, "-f", "%M", "-o", report, *argv], stdout)
        with open(report) as f:
            return int(f.read().split()[-1])


def fresh(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def prepare(r, size_dir, n):
    """Both books of n entries; checks that they hold the same entries. Returns the paths."""
    entries = make_entries(n)
    book = os.path.join(size_dir, "book")
    os.makedirs(book)
    write_book(book, entries)
    abookfile = os.path.join(size_dir, "addressbook")
    write_abook(abookfile, entries)

    # The same entries, in the same order: name, e-mail, phone, mobile of each.
    ours = [line.split("\t", 1)[1] for line in r.output(r.ours("-C", book, "list")).splitlines()]
    theirs = r.output(r.theirs("--convert", "--informat", "abook", "--infile", abookfile,
                               "--outformat", "custom", "--outformatstr",
                               "{name}\t{email}\t{phone}\t{mobile}")).splitlines()
    if ours != theirs or len(ours) != n:
        raise RuntimeError(f"{n} entries: the books differ ({len(ours)} and {len(theirs)} lines)")
    # The mutt query gives the same answers: address and name.
    found = mutt_answers(r, book, abookfile, n)
    # find shows each entry that carries the surname, with an e-mail or without.
    listed = [line for line in r.output(r.ours("-C", book, "find", QUERY)).splitlines()
              if line.startswith("Položka ")]
    if len(listed) != carriers(n):
        raise RuntimeError(f"find of {n}: {len(listed)} entries, not {carriers(n)}")
    return book, abookfile, found


def mutt_answers(r, book, abookfile, n):
    ours = r.output(r.ours("-C", book, "mutt-query", QUERY)).splitlines()[1:]
    theirs = [line for line in r.output(r.theirs("--datafile", abookfile, "--mutt-query", QUERY))
              .splitlines() if line]
    ours = sorted(tuple(line.split("\t")[:2]) for line in ours)
    theirs = sorted(tuple(line.split("\t")[:2]) for line in theirs)
    if ours != theirs or len(ours) != answers(n):
        raise RuntimeError(f"mutt query answers differ: {ours} and {theirs}")
    return len(ours)


def cards(path):
    with open(path, encoding="utf-8") as f:
        return sum(1 for line in f if line.strip().upper() == "BEGIN:VCARD")


def abook_entries(path):
    with open(path, encoding="utf-8") as f:
        return sum(1 for line in f if line.startswith("[") and line.strip()[1:-1].isdigit())


def measure(r, size_dir, n, book, abookfile, runs):
    """Per operation, the lists of ours and abook's times."""
    ours_vcf = os.path.join(size_dir, "ours.vcf")
    theirs_vcf = os.path.join(size_dir, "abook.vcf")
    theirs_book = os.path.join(size_dir, "imported.abook")
    imported = os.path.join(size_dir, "imported")

    # Both write a file that is not there yet: abook appends to an existing output file, and
    # ours, replacing one, would wait for ext4 to write the new file out before the rename
    # (about 0.5 ms on the development machine), which abook's fresh file is spared.
    def export_ours():
        fresh(ours_vcf)
        return r.run(r.ours("-C", book, "export", "--output", ours_vcf))

    def export_theirs():
        fresh(theirs_vcf)
        return r.run(r.theirs("--convert", "--informat", "abook", "--infile", abookfile,
                              "--outformat", "vcard", "--outfile", theirs_vcf))

    def query_ours():
        return r.run(r.ours("-C", book, "mutt-query", QUERY))

    def query_theirs():
        return r.run(r.theirs("--datafile", abookfile, "--mutt-query", QUERY))

    def find_ours():
        return r.run(r.ours("-C", book, "find", QUERY))

    def import_ours():
        fresh(imported)
        os.mkdir(imported)
        return r.run(r.ours("-C", imported, "import", ours_vcf))

    def import_theirs():
        fresh(theirs_book)
        return r.run(r.theirs("--convert", "--informat", "vcard", "--infile", ours_vcf,
                              "--outformat", "abook", "--outfile", theirs_book))

    # abook has no search of its own beside the mutt query: find is set beside that.
    pairs = {"export": (export_ours, export_theirs), "mutt-query": (query_ours, query_theirs),
             "find": (find_ours, query_theirs), "import": (import_ours, import_theirs)}
    times = {}
    for op in operations(n):
        times[op] = interleaved(*pairs[op], runs)
        check_outputs(r, op, n, book, ours_vcf, theirs_vcf, imported, theirs_book)
    return times


def interleaved(ours, theirs, runs):
    """Lists of ours and their times, the two alternating which goes first."""
    ours()  # once each untimed, so that both start with the files in the page cache
    theirs()
    times = ([], [])
    for i in range(runs):
        if i % 2 == 0:
            times[0].append(ours())
            times[1].append(theirs())
        else:
            times[1].append(theirs())
            times[0].append(ours())
    return times


C_PROGRAM = "int main(void) { return 0; }\n"


def startup(r, work, runs):
    """adresar-tool --version beside a C program that only starts and exits, built with cc:
    (ours ms, C ms, median of the pairs' differences in ms)."""
    source = os.path.join(work, "true.c")
    with open(source, "w") as f:
        f.write(C_PROGRAM)
    program = os.path.join(work, "true")
    subprocess.run([shutil.which("cc") or "cc", "-O2", "-o", program, source], check=True)
    if r.output(r.ours("--version")) == "":
        raise RuntimeError("adresar-tool --version wrote nothing")
    ours, theirs = interleaved(lambda: r.run(r.ours("--version")), lambda: r.run([program]),
                               runs)
    difference = statistics.median(a - b for a, b in zip(ours, theirs))
    return statistics.median(ours) * 1000, statistics.median(theirs) * 1000, difference * 1000


def check_outputs(r, op, n, book, ours_vcf, theirs_vcf, imported, theirs_book):
    """After the runs: every entry made it through, in both programs."""
    if op == "export":
        if cards(ours_vcf) != n or cards(theirs_vcf) != n:
            raise RuntimeError(f"export of {n}: {cards(ours_vcf)} and {cards(theirs_vcf)} cards")
    elif op == "import":
        before = r.output(r.ours("-C", book, "list"))
        after = r.output(r.ours("-C", imported, "list"))
        if before != after:
            lost = len(before.splitlines()) - len(after.splitlines())
            raise RuntimeError(f"import of {n}: the imported book differs ({lost} entries fewer)")
        r.run(r.ours("-C", imported, "check"))
        if abook_entries(theirs_book) != n:
            raise RuntimeError(f"abook's import of {n}: {abook_entries(theirs_book)} entries")


def memory(r, size_dir, n, book, abookfile):
    """Rows of peak memory for one size; none without GNU time."""
    if r.time_program is None:
        print("no /usr/bin/time (Debian package time): peak memory not measured")
        return []
    ours_vcf = os.path.join(size_dir, "ours.vcf")
    rows = []

    def peak(argv, before=None):
        values = []
        for _ in range(3):
            if before:
                before()
            values.append(r.max_rss_kib(argv))
        return int(statistics.median(values))

    out = os.path.join(size_dir, "memory.vcf")
    rows.append(("export", n, os.path.getsize(os.path.join(book, "adresar.dat")),
                 peak(r.ours("-C", book, "export", "--output", out)),
                 peak(r.theirs("--convert", "--informat", "abook", "--infile", abookfile,
                               "--outformat", "vcard", "--outfile", out),
                      lambda: fresh(out))))
    rows.append(("list", n, os.path.getsize(os.path.join(book, "adresar.dat")),
                 peak(r.ours("-C", book, "list")), None))
    rows.append(("find", n, os.path.getsize(os.path.join(book, "adresar.dat")),
                 peak(r.ours("-C", book, "find", QUERY)), None))
    rows.append(("mutt-query", n, os.path.getsize(os.path.join(book, "adresar.dat")),
                 peak(r.ours("-C", book, "mutt-query", QUERY)),
                 peak(r.theirs("--datafile", abookfile, "--mutt-query", QUERY))))
    imported = os.path.join(size_dir, "memory-import")
    theirs_book = os.path.join(size_dir, "memory.abook")

    def empty_book():
        fresh(imported)
        os.mkdir(imported)

    rows.append(("import", n, os.path.getsize(ours_vcf),
                 peak(r.ours("-C", imported, "import", ours_vcf), empty_book),
                 peak(r.theirs("--convert", "--informat", "vcard", "--infile", ours_vcf,
                               "--outformat", "abook", "--outfile", theirs_book),
                      lambda: fresh(theirs_book))))
    fresh(out)
    fresh(imported)
    fresh(theirs_book)
    return rows


GNUPLOT_HEAD = """
set terminal svg size 1200,900 dynamic enhanced font "sans,12" background "white"
set output OUT
set key top left
set logscale xy
set xrange [0.7:50000]
set xlabel "entries"
set grid
set multiplot layout 2,2 title \
  "adresar-tool against abook 0.6.1 (medians of RUNS runs each, SMALL_RUNS at 1 and 500 entries)"
"""
# Columns of each operation's block: entries, ours ms, abook's ms, ratio.
GNUPLOT_PANEL = """
set title "TITLE"
set ylabel "milliseconds"
plot $OP using 1:2 with linespoints lw 2 pt 7 title "adresar-tool", \\
     $OP using 1:3 with linespoints lw 2 pt 5 title "abook"
"""
GNUPLOT_RATIOS_HEAD = """
set title "ratio adresar-tool / abook (dashed: the targets)"
set ylabel "ratio"
"""
# Each operation's curve in the ratio panel, and the dashed lines of the targets.
RATIO_CURVES = {
    "export": '$export using 1:4 with linespoints lw 2 lc 1 pt 7 title "export"',
    "mutt-query": '$mutt using 1:4 with linespoints lw 2 lc 2 pt 5 title "mutt query"',
    "find": '$find using 1:4 with points lw 2 lc 4 pt 13 title "find (beside abook\'s query)"',
    "import": '$import using 1:4 with linespoints lw 2 lc 3 pt 9 title "import"'}
TARGET_LINES = ['0.5 with lines dt 2 lc 1 title "target export, mutt query at 32,766"',
                '0.8 with lines dt 2 lc 4 title "target at 1 and 500"',
                '1.0 with lines dt 2 lc 3 title "target import"']
PANEL_TITLES = {"export": "export to vCard",
                "mutt-query": "mutt query for one surname (5 answers, 1 in the book of 1)",
                "import": "import of the exported vCard file into an empty book"}


def block_name(op):
    return op.split("-")[0]  # a gnuplot name: no hyphen


def draw(gnuplot, results, svg, runs, small_runs):
    """A panel of times for each operation in PANEL_TITLES that was run, and one of the ratios
    (at 1 and 500 entries the median of the pairs' ratios)."""
    ran = [op for op in RATIO_CURVES if any(o == op for _, o, *_ in results)]
    script = ""
    for op in ran:
        script += f"${block_name(op)} << EOD\n"
        for n, o, _, mo, mt, ratio, paired in results:
            if o == op:
                script += f"{n} {mo:.3f} {mt:.3f} {paired if is_small(n) else ratio:.4f}\n"
        script += "EOD\n"
    script += GNUPLOT_HEAD.replace("SMALL_RUNS", str(small_runs)).replace("RUNS", str(runs))
    for op in ran:
        if op in PANEL_TITLES:
            script += GNUPLOT_PANEL.replace("TITLE", PANEL_TITLES[op]).replace("OP",
                                                                               block_name(op))
    curves = [RATIO_CURVES[op] for op in ran] + TARGET_LINES
    script += GNUPLOT_RATIOS_HEAD + "plot " + ", \\\n     ".join(curves) + "\nunset multiplot\n"
    subprocess.run([gnuplot, "-e", f"OUT='{svg}'", "-"], input=script, text=True, check=True)


def load():
    """The load average over 1, 5 and 15 minutes: how busy the machine was."""
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--tool", required=True, help="path to adresar-tool")
    p.add_argument("--abook", default=shutil.which("abook") or "/usr/bin/abook")
    p.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "results"))
    p.add_argument("--runs", type=int, default=RUNS, help="timed runs of each, at least 5")
    p.add_argument("--small-runs", type=int, default=SMALL_RUNS,
                   help="timed runs of each at 1 and 500 entries")
    p.add_argument("--startup-runs", type=int, default=STARTUP_RUNS,
                   help="timed runs of --version and of the C program; 0: not measured")
    p.add_argument("--sizes", default=",".join(map(str, SIZES)))
    p.add_argument("--gnuplot", default=shutil.which("gnuplot") or "/usr/bin/gnuplot")
    p.add_argument("--tmp", default=None, help="where the temporary folder goes")
    args = p.parse_args()
    if args.runs < 5 or args.small_runs < 5:
        p.error("--runs and --small-runs must be at least 5")
    sizes = [int(s) for s in args.sizes.split(",")]
    tool = os.path.abspath(args.tool)
    os.makedirs(args.out, exist_ok=True)

    load_before = load()
    print(f"load average before: {load_before}; {os.cpu_count()} processors", flush=True)
    results = []
    mem_rows = []
    start = None
    with tempfile.TemporaryDirectory(prefix="tool_bench.", dir=args.tmp) as work:
        r = Runner(tool, args.abook, work)
        if args.startup_runs > 0:
            start = startup(r, work, args.startup_runs)
            print(f"start-up: --version {start[0]:.2f} ms, a C program {start[1]:.2f} ms, "
                  f"paired difference {start[2]:+.2f} ms", flush=True)
        for n in sizes:
            size_dir = os.path.join(work, str(n))
            os.mkdir(size_dir)
            book, abookfile, _ = prepare(r, size_dir, n)
            runs = args.small_runs if is_small(n) else args.runs
            times = measure(r, size_dir, n, book, abookfile, runs)
            for op in operations(n):
                ours, theirs = times[op]
                mo, mt = statistics.median(ours), statistics.median(theirs)
                paired = statistics.median(a / b for a, b in zip(ours, theirs))
                results.append((n, op, len(ours), mo * 1000, mt * 1000, mo / mt, paired))
                print(f"{n:6} {op:10} ours {mo * 1000:8.2f} ms  abook {mt * 1000:8.2f} ms  "
                      f"ratio {mo / mt:5.2f}  paired {paired:5.2f}", flush=True)
            if n in MEMORY_SIZES:
                mem_rows += memory(r, size_dir, n, book, abookfile)
            shutil.rmtree(size_dir)
    load_after = load()

    data = os.path.join(args.out, "tool_bench.csv")
    with open(data, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["entries", "operation", "runs", "ours_median_ms", "abook_median_ms",
                    "ratio", "paired_ratio_median", "target"])
        for n, op, runs, mo, mt, ratio, paired in results:
            w.writerow([n, op, runs, f"{mo:.2f}", f"{mt:.2f}", f"{ratio:.3f}", f"{paired:.3f}",
                        target(n, op)])
    start_path = os.path.join(args.out, "tool_startup.csv")
    if start is not None:
        with open(start_path, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["runs", "version_median_ms", "c_program_median_ms",
                        "paired_difference_median_ms", "target_ms"])
            w.writerow([args.startup_runs, f"{start[0]:.3f}", f"{start[1]:.3f}",
                        f"{start[2]:.3f}", STARTUP_TARGET_MS])
    mem_path = os.path.join(args.out, "tool_memory.csv")
    with open(mem_path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["operation", "entries", "input_bytes", "ours_max_rss_kib",
                    "abook_max_rss_kib"])
        for row in mem_rows:
            w.writerow(["" if v is None else v for v in row])
    svg = os.path.join(args.out, "tool_bench.svg")
    draw(args.gnuplot, results, svg, args.runs, args.small_runs)

    print()
    print(f"{'entries':>7} {'operation':10} {'ours ms':>9} {'abook ms':>9} {'ratio':>6} "
          f"{'paired':>6}")
    for n, op, _, mo, mt, ratio, paired in results:
        print(f"{n:7} {op:10} {mo:9.2f} {mt:9.2f} {ratio:6.2f} {paired:6.2f}")
    if mem_rows:
        print()
        print(f"{'operation':10} {'entries':>7} {'input KiB':>10} {'ours KiB':>9} {'abook KiB':>9}")
        for op, n, size, ours, theirs in mem_rows:
            print(f"{op:10} {n:7} {size / 1024:10.0f} {ours if ours else '-':>9} "
                  f"{theirs if theirs else '-':>9}")
        low, high = min(MEMORY_SIZES), max(MEMORY_SIZES)
        small = {row[0]: row for row in mem_rows if row[1] == low}
        large = {row[0]: row for row in mem_rows if row[1] == high}
        for op in large:
            if op in small:
                grew = large[op][3] - small[op][3]
                extra = ""
                if op == "import":
                    per_kib = grew / ((large[op][2] - small[op][2]) / 1024)
                    per_entry = grew * 1024 / (high - low)
                    extra = (f" ({per_kib:.2f} KiB a KiB of input, {per_entry:.0f} bytes an "
                             f"entry)")
                print(f"{op}: {small[op][3]} KiB at {low} entries, {large[op][3]} KiB at {high}: "
                      f"{grew:+d} KiB{extra}")
    full = max(sizes)
    print()
    for n, op, _, _, _, ratio, paired in results:
        if is_small(n):
            met = "met" if paired <= SMALL_TARGET else "NOT met"
            print(f"target {op} <= {SMALL_TARGET} x abook at {n} entries (paired): "
                  f"{paired:.2f}, {met}")
        elif n == full:
            met = "met" if ratio <= TARGETS[op] else "NOT met"
            print(f"target {op} <= {TARGETS[op]} x abook at {n} entries: {ratio:.2f}, {met}")
    if start is not None:
        met = "met" if start[2] <= STARTUP_TARGET_MS else "NOT met"
        print(f"target --version within {STARTUP_TARGET_MS} ms of a C program: "
              f"{start[2]:+.2f} ms, {met}")
    print(f"load average before: {load_before}, after: {load_after}")
    written = [data] + ([start_path] if start is not None else []) + [mem_path, svg]
    print(f"wrote {', '.join(written)}")


if __name__ == "__main__":
    sys.exit(main())
