// How the tool shows an entry to a person: whole, a field a line, or in one line.
#pragma once

#include <cstdint>
#include <string>

#include "formats/entry/contact.h"

// "Položka 3" and the ten fields under it, each after its label.
std::string whole_entry(std::int32_t slot, const Contact& c);

// The entry's line in list: slot, name, e-mail, telephone, mobile, tab-separated.
std::string list_line(std::int32_t slot, const polozka& pol);

// The entry in a few words: its name and e-mail ("Ing. Jan Dvořák <jan@dvorak.cz>"), or what
// there is to know it by when it has no name.
std::string described(const Contact& c);
