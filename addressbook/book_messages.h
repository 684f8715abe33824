// What the address book says when the book layer could not read or change the book: its own
// texts, in ASCII as they have always been ("Chyba: nelze otevrit adresar.dat: ...").
#pragma once

#include "book/error.h"

// Prints the error on a line of its own (mid_line: the cursor is not at a line's start).
// nothing_done ends the text of an entry that changed meanwhile ("nic nebylo vymazano"). A
// refusal says nothing.
void say_book_error(bool mid_line, const BookError& error, const char* nothing_done);
