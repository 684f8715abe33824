// What the tool says when the book layer could not read or change the book, in its own words:
// Czech, the file named.
#pragma once

#include <string>

#include "book/error.h"

// The error as a sentence ("nelze otevřít adresar.bak: Permission denied").
std::string book_error_text(const BookError& error);

// Tells the error on standard error, unless it is none or a refusal (whose caller says why).
// True when there was an error of any kind.
bool told(const BookError& error);
