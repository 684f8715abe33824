// How the address book shows an entry and a message: on the console.
#pragma once

// Prints the ten fields of cur_pol, each as its label followed by its text on a line.
void show_entry();

// Prints a message on a line of its own. mid_line: the cursor is not at a line's start.
void print_message(bool mid_line, const char* format, ...) __attribute__((format(printf, 2, 3)));
