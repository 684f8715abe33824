#include "platform/terminal_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/input_posix.h"

namespace platform::posix {
namespace {

enum class Mode { own, key, line };

// The one record of what the program did to its terminal. The signal handlers read it, so its
// fields are written before the handlers are installed and never torn down.
struct Terminal {
    int fd = -1;
    bool opened = false;
    bool saved = false;
    termios original{};
    termios keys{};
    volatile sig_atomic_t mode = static_cast<int>(Mode::own);
};

Terminal terminal;

// True while the fields of an entry are typed: line mode then lasts from the first field to the
// last, so that what is typed ahead of the next read is echoed and edited as a line too.
bool line_span = false;

void apply(Mode mode) {
    if (!terminal.saved) {
        return;
    }
    const termios& settings = mode == Mode::key ? terminal.keys : terminal.original;
    // TCSANOW keeps keys typed ahead: TCSAFLUSH would throw them away.
    tcsetattr(terminal.fd, TCSANOW, &settings);
    terminal.mode = static_cast<int>(mode);
}

void restore_at_exit() {
    apply(Mode::own);
}

const int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};

void on_fatal_signal(int sig) {
    if (terminal.saved) {
        tcsetattr(terminal.fd, TCSANOW, &terminal.original);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// Ctrl+Z while a line is read (the only time the terminal makes signals from keys): give the
// terminal back, stop, and on `fg` take up the mode that was in force.
void on_stop_signal(int) {
    const Mode mode = static_cast<Mode>(static_cast<int>(terminal.mode));
    if (terminal.saved) {
        tcsetattr(terminal.fd, TCSANOW, &terminal.original);
    }
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    if (terminal.saved && mode != Mode::own) {
        tcsetattr(terminal.fd, TCSANOW, mode == Mode::key ? &terminal.keys : &terminal.original);
    }
}

void install_restore() {
    std::atexit(restore_at_exit);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_fatal_signal;
    for (const int sig : fatal_signals) {
        struct sigaction old {};
        // A signal the parent set to be ignored stays ignored.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(sig, &action, nullptr);
    }
    action.sa_handler = on_stop_signal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
}

termios key_settings(const termios& original) {
    termios keys = original;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    keys.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    return keys;
}

}  // namespace

int terminal_fd() {
    if (!terminal.opened) {
        terminal.opened = true;
        terminal.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    return terminal.fd;
}

bool enter_key_mode() {
    if (terminal_fd() < 0) {
        return false;
    }
    if (!terminal.saved) {
        if (tcgetattr(terminal.fd, &terminal.original) != 0) {
            return false;
        }
        terminal.keys = key_settings(terminal.original);
        terminal.saved = true;
        install_restore();
    }
    if (static_cast<Mode>(static_cast<int>(terminal.mode)) != Mode::key) {
        apply(Mode::key);
    }
    return true;
}

void enter_line_mode() {
    if (static_cast<Mode>(static_cast<int>(terminal.mode)) == Mode::key) {
        apply(Mode::line);
    }
}

void leave_line_mode() {
    if (!line_span && static_cast<Mode>(static_cast<int>(terminal.mode)) == Mode::line) {
        apply(Mode::key);
    }
}

bool is_terminal(int fd) {
    // /dev/tty is a device of its own, so the controlling terminal is recognised by its session.
    return terminal_fd() >= 0 && isatty(fd) && tcgetsid(fd) == getsid(0);
}

}  // namespace platform::posix

namespace platform {

void console_line_input(bool on) {
    if (on) {
        posix::resume_after_typed_end();
    }
    posix::line_span = on && posix::is_terminal(0);
    if (posix::line_span) {
        posix::enter_line_mode();
    } else {
        posix::leave_line_mode();
    }
}

}  // namespace platform
