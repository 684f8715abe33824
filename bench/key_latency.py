"""How long a lone Esc takes to reach read_key(), and whether a key whose bytes arrive a few
milliseconds apart still decodes as one key. Runs the key-echo tool on a pseudo-terminal.

    python3 bench/key_latency.py [path/to/keyecho]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from ptyrun import Session  # noqa: E402

KEYECHO = sys.argv[1] if len(sys.argv) > 1 else "build/tests/keyecho"
ROUNDS = 40


def wait_line(s, count, timeout=2.0):
    deadline = time.monotonic() + timeout
    while s.output.count(b"\n") < count:
        if time.monotonic() > deadline:
            raise RuntimeError(f"no answer: {s.output!r}")
        s._pump(0.0005)
    return time.monotonic()


def measure(send, lines_expected):
    """Seconds from the first byte sent to the last expected line, per round."""
    times = []
    with Session([KEYECHO]) as s:
        s.expect(b"READY\n")
        seen = s.output.count(b"\n")
        for _ in range(ROUNDS):
            start = time.monotonic()
            send(s)
            seen += lines_expected
            times.append(wait_line(s, seen) - start)
            time.sleep(0.05)
        s.send(b"q")
        s.wait()
        return times, s.output


def split_arrow(s):
    for byte in (b"\x1b", b"[", b"A"):
        s.send(byte)
        time.sleep(0.005)


def main():
    letter, _ = measure(lambda s: s.send(b"x"), 1)
    esc, _ = measure(lambda s: s.send(b"\x1b"), 1)
    split, out = measure(split_arrow, 2)
    arrows_whole = out.count(b"224 1\n72 0\n")
    ms = lambda xs: f"median {statistics.median(xs) * 1000:.1f} ms, max {max(xs) * 1000:.1f} ms"
    print(f"letter (baseline): {ms(letter)}")
    print(f"lone Esc:          {ms(esc)}  "
          f"(ratio to letter {statistics.median(esc) / statistics.median(letter):.1f})")
    print(f"Up, bytes 5 ms apart: decoded as one key {arrows_whole}/{ROUNDS} times; {ms(split)}")


if __name__ == "__main__":
    main()
