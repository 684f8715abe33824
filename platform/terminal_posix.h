// The controlling terminal on POSIX systems, shared by the key reader, the line reader and the
// screen functions of the console layer. Nothing outside platform/ sees a descriptor.
#pragma once

namespace platform::posix {

// The controlling terminal, opened on first use; -1 when the process has none.
int terminal_fd();

// Key mode: no echo, no line editing, no signals from keys, no flow control, Enter as CR.
// Output processing stays on so that a line break still returns to the line's start. The first
// call saves the terminal's own settings and arranges for them to come back however the
// program ends. False when there is no terminal to set.
bool enter_key_mode();

// The terminal's own settings, while a line is read from it; key mode comes back after.
void enter_line_mode();
void leave_line_mode();

// True when the descriptor refers to the controlling terminal.
bool is_terminal(int fd);

}  // namespace platform::posix

namespace platform::posix {

// Asks the terminal where its cursor is (0-based) and waits up to wait_ms for the answer.
bool query_cursor(int& column, int& row, int wait_ms);

}  // namespace platform::posix
