// What does not fit into the book, as the tool says it in Czech: the one place where the
// formats' misfits (formats/entry/misfit.h) become sentences. Texts and names from a file are
// shown with "?" for each control character, so that none sends the terminal a command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/misfit.h"

// One line a misfit; those that belong together on one line: the fields of a file the book has
// no field for, the parts of an address left out, what became of one field's text.
// format: the program's format an export writes, for what it would not carry ("LDIF").
std::vector<std::string> misfit_lines(const Misfits& misfits, std::string_view format = {});

// Why a text given for a field is refused, one line a reason, the field's label first.
std::vector<std::string> refusal_lines(const Misfits& refusals);
