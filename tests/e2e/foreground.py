"""Runs a program the way an interactive shell runs a foreground job, so that Ctrl+Z stops it.

    python3 foreground.py PIDFILE PROGRAM [ARG...]

Started as the leader of a session whose controlling terminal is the test's pseudo-terminal, it
puts the program in a process group of its own, gives that group the terminal and waits for it,
as a shell does. A program that is itself the session's leader (as ptyrun starts it) is in an
orphaned process group, whose stop signals the system drops; here its group has a parent in the
session, so a stop signal stops it. The program's pid is written to PIDFILE; the exit status is
the program's, or 128 + n when signal n ended it. A stopped program is left stopped until
someone sends it SIGCONT, as `fg` would.
"""

import os
import signal
import sys


def main():
    pidfile, argv = sys.argv[1], sys.argv[2:]
    tty = os.open("/dev/tty", os.O_RDWR)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # to take the terminal back at the end
    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(tty, os.getpid())
        os.close(tty)
        for sig in (signal.SIGTTOU, signal.SIGPIPE):
            signal.signal(sig, signal.SIG_DFL)
        os.execv(argv[0], argv)
    try:
        os.setpgid(pid, pid)
    except PermissionError:
        pass  # the child has already made its group and run exec
    with open(pidfile + ".new", "w") as f:
        f.write(str(pid))
    os.rename(pidfile + ".new", pidfile)
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            break
    os.tcsetpgrp(tty, os.getpgrp())
    sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))


if __name__ == "__main__":
    main()
