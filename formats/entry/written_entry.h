// An entry's texts as other programs keep them, for the writers of their formats: one street
// with its house number, one whole name.
#pragma once

#include <string>

#include "formats/entry/contact.h"

// The street and its house number as one text, a space between ("Dlouhá 12").
std::string street_with_number(const Contact& c);

// The whole name, or where the entry has none, what it is known by: its e-mail, a telephone,
// the web page or the street. For programs that keep no contact without a name.
std::string name_or_stand_in(const Contact& c);
