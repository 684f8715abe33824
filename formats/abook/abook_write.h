// Writing abook's own address book file: the comment line and the [format] section abook
// writes, then a section an entry, "[0]", "[1]", ..., of the keys abook reads (name, email,
// address, zip, phone, mobile, url). abook keeps no contact without a name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/entry/contact.h"

// Appends the start of the file; version is the writing program's.
void begin_abook(std::string& out, std::string_view version);

// Appends the entry as the section of that number. Its name is the whole name, or what the
// entry is known by where it has none.
void write_abook(std::string& out, const Contact& c, std::size_t number);
