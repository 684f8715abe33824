"""A command in a tmux pane of its own, as a person would run it in a terminal: keys sent,
the screen read back."""

import os
import signal
import subprocess
import tempfile
import time


class Pane:
    """A command in the one pane of a private tmux server, whose socket and configuration lie
    in a temporary folder of their own. The pane stays after the command ends, so that its last
    screen and its exit status can be read."""

    def __init__(self, command, cwd, env=None, timeout=20, size=(80, 25)):
        self.timeout = timeout
        self.home = tempfile.TemporaryDirectory(prefix="tmux-")
        self.socket = os.path.join(self.home.name, "socket")
        config = os.path.join(self.home.name, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g remain-on-exit on\nset -g remain-on-exit-format ''\n")
        env_args = [a for k, v in (env or {}).items() for a in ("-e", f"{k}={v}")]
        self.tmux("-f", config, "new-session", "-d", "-x", str(size[0]), "-y", str(size[1]),
                  "-c", cwd, *env_args, command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, *args], check=True,
                              capture_output=True, text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        self.home.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def screen(self, *args):
        """The screen's lines without trailing blanks and without the empty lines below."""
        lines = [line.rstrip() for line in self.tmux("capture-pane", "-p", *args).split("\n")]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def history(self):
        """Every line the pane has shown, the ones scrolled off the screen first."""
        return self.screen("-S", "-")

    def settled_history(self, quiet=0.3, timeout=None):
        """The history once it has stayed the same for `quiet` seconds: tmux may see a command
        end before it has drawn the last of what the command wrote."""
        deadline = time.monotonic() + (timeout or self.timeout)
        last, since = self.history(), time.monotonic()
        while time.monotonic() - since < quiet and time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.history()
            if now != last:
                last, since = now, time.monotonic()
        return last

    def colored(self):
        """The screen with its colours as escape sequences."""
        return self.tmux("capture-pane", "-p", "-e")

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def text(self, text):
        self.tmux("send-keys", "-l", text)

    def wait_for(self, done, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            lines = self.screen()
            if done(lines):
                return lines
            if time.monotonic() > deadline:
                raise AssertionError("the screen never showed what was awaited:\n"
                                     + "\n".join(lines))
            time.sleep(0.05)

    def status(self):
        """None while the command runs, its exit status once it has ended."""
        dead, status, killed_by = self.tmux(
            "display-message", "-p", "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}"
        ).strip().split(":")
        if dead != "1":
            return None
        if killed_by:
            return -int(killed_by)
        if not status:
            # The program has closed the terminal, but tmux has not collected its exit status.
            # Now and then tmux leaves a program that ended right after closing its terminal
            # as a zombie until the next SIGCHLD (Debian's tmux runs libutempter's helper when
            # a pane's terminal closes, and that takes SIGCHLD over for a moment). One more
            # SIGCHLD makes tmux look again.
            os.kill(int(self.tmux("display-message", "-p", "#{pid}")), signal.SIGCHLD)
            return None
        return int(status)

    def expect(self, expected, timeout=None, shown=None):
        """Waits until the screen (or what shown gives) holds exactly the lines expected."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while (lines := (shown or self.screen)()) != expected:
            if time.monotonic() > deadline:
                raise AssertionError("the screen shows\n" + "\n".join(lines)
                                     + "\ninstead of\n" + "\n".join(expected))
            time.sleep(0.05)

    def wait_exit(self, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while (status := self.status()) is None:
            if time.monotonic() > deadline:
                raise AssertionError("still running:\n" + "\n".join(self.screen()))
            time.sleep(0.05)
        return status

    def settle(self, quiet=0.5, timeout=None):
        """Waits until the screen has stayed the same for `quiet` seconds."""
        deadline = time.monotonic() + (timeout or self.timeout)
        last, since = self.screen(), time.monotonic()
        while time.monotonic() - since < quiet and time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.screen()
            if now != last:
                last, since = now, time.monotonic()
        return last
