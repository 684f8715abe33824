// The console layer: what the helper module and the address book need of the console, behind
// one interface with one implementation per platform. Key input behaves like the console
// runtime's single-key input: no echo, no line editing, keys without a character as two codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// ---- Keys ---------------------------------------------------------------------------------
// The next key code (0-255), waiting for a key press; -1 when the console cannot be read.
int console_getch();
// True when console_getch() would return without waiting for a new key press.
bool console_kbhit();
// True when the last console_getch() failed (a key with code 255 is a real key).
bool console_read_failed();
// Takes the console for key input now rather than at the first key read, so that keys typed
// from the program's start are neither echoed nor lost.
void console_keys_begin();

// ---- Standard input -----------------------------------------------------------------------
// The next byte of standard input, or -1 at its end or on an error. While it waits on a
// terminal, the terminal is in its own line mode: the user sees and edits what is typed.
int input_getc();
// Between console_line_input(true) and console_line_input(false) the terminal stays in line mode
// when standard input is the terminal, so that everything typed in that span (the fields of an
// entry) is echoed and edited as lines, even what is typed before the next read.
// On a POSIX terminal an end of input typed there (Ctrl+D) ends the span it was typed in: the
// next console_line_input(true) reads on. Standard input that is a pipe or a file and has ended
// stays ended: input_getc() then gives -1 at once in every later span.
void console_line_input(bool on);

// ---- Output -------------------------------------------------------------------------------
// Writes to standard output at once, without waiting for a line break.
void console_write(const char* text, std::size_t length);
// printf-style formatted output, written at once.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform

namespace platform {

// ---- Screen -------------------------------------------------------------------------------
// Standard output as a screen of character cells. Every call looks at standard output afresh;
// when it is not the console screen, nothing is written or asked and the queries fail.

// True when standard output is the console screen.
bool console_is_screen();
// The screen buffer's size in columns and rows; false when there is no screen.
bool console_screen_size(int& columns, int& rows);
// The cursor's 0-based column and row in the screen buffer; false when they cannot be had.
bool console_cursor(int& column, int& row);
// Moves the cursor to a 0-based column and row; a place outside the buffer leaves it where it is.
void console_move_cursor(int column, int row);
// Colours of later output: text colour in bits 0-3, background in bits 4-7 (blue 1, green 2,
// red 4, intensity 8 in each).
void console_set_attribute(int attribute);
// Suspends the program for at least ms milliseconds; 0 or less returns at once.
void console_sleep_ms(int ms);

}  // namespace platform
