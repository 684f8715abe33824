// The form an entry is edited in: a few comment lines saying how to save and how to give up,
// then one line a field, "Label: text", with the address book's own labels. Text in UTF-8; the
// editor's character set is the platform's concern.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"

// The form for the entry in slot, its texts shown as a terminal shows them.
std::string edit_form(std::int32_t slot, const Contact& c);

// The field line the form has for text: what a line left alone still says.
std::string form_text(std::string_view text);

struct FormReading {
    bool emptied = false;  // no field line at all: the user gave up by deleting them
    std::array<std::string, field_count> text;  // each field's text, its ends trimmed
    std::vector<std::string> reasons;           // why the form cannot be taken, one a line
};

// Reads a form back: comment and empty lines are skipped; each other line must be one field's
// label and its text, each field once.
FormReading read_edit_form(std::string_view utf8);
