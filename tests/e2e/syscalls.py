"""System calls of a run on named files, from strace: a trace of the calls, and one call made to
fail (or the program killed at it) by strace's fault injection. Shared by the tests that sweep
every call of a change."""

import errno
import os
import re
import shutil

STRACE = shutil.which("strace") or "strace"  # tools/install-deps installs it
POSITION_CALLS = ("lseek", "_llseek")

CALL_RE = re.compile(r"^\d+\s+(\w+)\((.*)$")
FD_RE = re.compile(r"^-?\d+<([^>]*)>(\(deleted\))?")
STRING_RE = re.compile(r'"((?:[^"\\]|\\.)*)"')


class Calls:
    """The calls a program makes on a few files of one folder. names maps a key to a file's name
    as the program gives it ("dat": "adresar.dat"); a call that names two of them (a rename) is
    counted for the first."""

    def __init__(self, folder, names, log):
        self.folder = folder
        self.names = names
        self.log = log

    def paths(self, key):
        """The names by which strace may see the file: as the program names it, and in full."""
        name = self.names[key]
        return name, os.path.normpath(os.path.join(self.folder, name))

    def acts_on(self, args, key):
        """Whether a call's arguments name the file, as a path or as the descriptor open on it
        that they start with: what strace's path filter (-P) lets through."""
        paths = self.paths(key)
        m = FD_RE.match(args)
        on_fd = bool(m) and not m.group(2) and m.group(1) in paths
        return on_fd or any(s in paths for s in STRING_RE.findall(args))

    def trace_argv(self, argv):
        return [STRACE, "-f", "-y", "-o", self.log, "-e", "trace=%file,%desc", "--", *argv]

    def traced(self):
        """The calls of the traced run on the files, in order: (name, keys, args), keys being
        the files the call acts on."""
        calls = []
        with open(self.log, errors="replace") as f:
            for line in f:
                m = CALL_RE.match(line)
                if m and m.group(1) != "execve":
                    keys = [key for key in self.names if self.acts_on(m.group(2), key)]
                    if keys:
                        calls.append((m.group(1), keys, m.group(2)))
        return calls

    @staticmethod
    def ordinal(calls, index):
        """The number that strace's when= gives calls[index] among the calls of its name on its
        first file."""
        name, keys, _ = calls[index]
        return sum(1 for n, k, _ in calls[: index + 1] if n == name and keys[0] in k)

    @staticmethod
    def occurrences(name, count):
        """Which of a call's occurrences to fail: every seek, else the first, middle and last."""
        if name in POSITION_CALLS:
            return list(range(1, count + 1))
        return sorted({1, (count + 1) // 2, count})

    def by_call(self, calls):
        """{(name, key): [(when, args), ...]} for the calls of a trace."""
        found = {}
        for index, (name, keys, args) in enumerate(calls):
            found.setdefault((name, keys[0]), []).append((self.ordinal(calls, index), args))
        return found

    def inject_argv(self, name, key, when, argv, action=None):
        """argv with the when-th call of name on the file failed with EIO (or another action,
        such as "signal=KILL")."""
        action = action or f"error={errno.errorcode[errno.EIO]}"
        filters = [arg for path in self.paths(key) for arg in ("-P", path)]
        return [STRACE, "-f", "-y", "-o", self.log, *filters, "-e", f"trace={name}",
                "-e", f"inject={name}:{action}:when={when}", "--", *argv]

    def injected(self):
        """The lines of the log that strace marked as injected."""
        with open(self.log, errors="replace") as f:
            return [line for line in f if "(INJECTED)" in line]

    @staticmethod
    def identity(name, args):
        """What tells a call from its neighbours whether it failed or not: the descriptor or
        path it acts on and, for a seek, where to."""
        if name in POSITION_CALLS:
            return args.split(")")[0]
        strings = STRING_RE.findall(args) if name not in ("read", "write") else []
        return re.split(r"[,)]", args)[0], strings[:2]

    def hit(self, name, expected_args):
        """True when exactly one call was injected and it is the one meant: its identity is the
        expected call's."""
        hit = self.injected()
        if len(hit) != 1:
            return False
        m = CALL_RE.match(hit[0])
        return bool(m) and self.identity(m.group(1), m.group(2)) == self.identity(name,
                                                                                 expected_args)
