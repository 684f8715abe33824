// One card file as it stands, line by line, so that a change of what the book keeps leaves
// every other line byte for byte as it was: properties the book has no field for, their
// parameters and groups, folding, line ends, a PHOTO of megabytes. Each logical line keeps its
// raw bytes (its physical lines with their breaks) beside its parsed property. The lines are
// read by the reader import reads with (card_lines.h), so both take a card the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/unicode_units.h"
#include "formats/vcard/vcard_property.h"

struct CardLine {
    std::string raw;         // the physical lines as they stand, each with its line break
    std::size_t own = 0;     // of raw, the bytes of the line's own physical lines: the blank
                             // lines after them, which end the line, are raw's rest
    std::string head;        // the group, name and parameters as written, unfolded
    VcardProperty property;  // name upper-case, parameters unquoted, the value unfolded, whole
};

struct CardDocument {
    std::string before;              // what stands before BEGIN:VCARD (blank lines, a BOM)
    std::vector<CardLine> lines;     // BEGIN:VCARD to END:VCARD, both included
    std::string after;               // what stands after END:VCARD
    std::string version;             // as VERSION says, or empty
    std::string newline = "\r\n";    // the line break the card uses, for lines written anew
    UnitForm form = UnitForm::utf8;  // the file's form of Unicode: the texts above are UTF-8,
                                     // and the file is written in its own form again
};

// Reads a file holding one card, in UTF-8, UTF-16 or UTF-32. False with why (Czech, with the
// line) when it is no card, holds more than one, or has no END.
bool read_card_document(std::string_view bytes, CardDocument& document, std::string& why);

// The card as the card mapping reads it, as import's reader gives it: the properties the mapping
// reads, each with its line (lines[index[i]] holds properties[i]) and its value kept to the
// reader's bound, and the names of the others (BEGIN, VERSION and END aside), each once.
VcardCard card_of_document(const CardDocument& document, std::vector<std::size_t>* index = nullptr);

// The file's bytes again: every line as it stood, but those changed.
std::string write_card_document(const CardDocument& document);
