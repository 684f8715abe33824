"""Runs a program on a pseudo-terminal of its own, as a person at a console would use it.

The program gets the terminal as its controlling terminal and, unless told otherwise, as its
standard input, output and error. The test types bytes and reads the screen's byte stream.
"""

import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time

ADRESAR = os.environ.get("ADRESAR_EXE", "build/adresar")
KEYECHO = os.environ.get("KEYECHO_EXE", "build/tests/keyecho")

MENU = (
    b"1 - Novou polozku\n"
    b"2 - Nahled do seznamu\n"
    b"3 - Vymazat\n"
    b"\n"
    b"0 - Konec\n"
)

UP = b"\x1b[A"
DOWN = b"\x1b[B"
ESC = b"\x1b"
ENTER = b"\r"
F7 = b"\x1b[18~"
CTRL_D = b"\x04"  # the terminal's end of input in its line mode

# A locale whose character set is code page 852, the program's own: nothing is converted. It
# need not be installed, its name says it.
CP852_LOCALE = "cs_CZ.IBM852"


class Session:
    def __init__(self, argv, cwd=None, env=None, stdin=None, rows=24, cols=80):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.original_mode = termios.tcgetattr(self.slave)
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        # A terminal that speaks code page 852 unless the test asks for another: the program's
        # bytes pass unchanged, both ways. A variable given as None is left out.
        full_env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        full_env["LANG"] = CP852_LOCALE
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        self.proc = subprocess.Popen(
            argv,
            cwd=cwd,
            env=full_env,
            stdin=stdin if stdin is not None else slave,
            stdout=slave,
            stderr=slave,
            preexec_fn=controlling_terminal,
        )
        self.raw = b""

    # ---- Reading -------------------------------------------------------------------------
    def _pump(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        self.raw += data
        return bool(data)

    @property
    def output(self):
        """What the program wrote, with the terminal's CR LF turned back into LF."""
        return self.raw.replace(b"\r\n", b"\n")

    def expect(self, pattern, timeout=5.0):
        """Waits until the output contains pattern (bytes, or a compiled regex)."""
        deadline = time.monotonic() + timeout
        while True:
            found = (pattern.search(self.output) if isinstance(pattern, re.Pattern)
                     else pattern in self.output)
            if found:
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"waited for {pattern!r}; screen so far: {self.output!r}")
            self._pump(min(left, 0.05))

    def expect_count(self, pattern, count, timeout=5.0):
        deadline = time.monotonic() + timeout
        while self.output.count(pattern) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(
                    f"waited for {count} x {pattern!r}; screen so far: {self.output!r}")
            self._pump(min(left, 0.05))

    def settle(self, quiet=0.3, timeout=5.0):
        """Reads until the program has written nothing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self._pump(quiet):
            pass

    # ---- Typing --------------------------------------------------------------------------
    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        os.write(self.master, data)

    def type_slowly(self, *keys, gap=0.05):
        for key in keys:
            self.send(key)
            time.sleep(gap)

    # ---- Ending --------------------------------------------------------------------------
    def wait(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                raise AssertionError(f"program did not end; screen: {self.output!r}")
            self._pump(0.02)
        while self._pump(0.05):
            pass
        return self.proc.returncode

    def terminal_mode(self):
        return termios.tcgetattr(self.slave)

    def wait_for_key_mode(self, timeout=5.0):
        """Waits until the program reads single keys (the terminal out of line mode): a key
        typed before that is taken by the line discipline, which turns Enter into a line feed."""
        deadline = time.monotonic() + timeout
        while self.terminal_mode()[3] & termios.ICANON:
            if time.monotonic() > deadline:
                raise AssertionError(f"the terminal stayed in line mode; screen: {self.output!r}")
            self._pump(0.02)

    def signal(self, sig):
        self.proc.send_signal(sig)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def run_without_terminal(argv, cwd=None, stdin=subprocess.DEVNULL, timeout=10):
    """Runs argv in a new session with no controlling terminal; returns (exit code, output)."""
    proc = subprocess.run(argv, cwd=cwd, stdin=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, start_new_session=True, timeout=timeout)
    return proc.returncode, proc.stdout


def key_codes(output):
    """The (code, key_pressed) pairs that the key-echo tool printed, one line each."""
    pairs = []
    for line in output.split(b"\n"):
        parts = line.split()
        if len(parts) == 2 and parts[0].isdigit():
            pairs.append((int(parts[0]), int(parts[1])))
    return pairs
