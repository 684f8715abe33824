// Two entries made one (adresar-tool merge): every text of both, and the fields where both have
// a text and the texts differ, which a person decides.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"

// Where a field of the merged entry comes from.
enum class FieldSource { a, b, given };

struct Merging {
    std::array<FieldSource, field_count> source{};  // each field's; a for those undecided
    std::vector<std::size_t> undecided;             // both have texts that differ, in order
};

// A text with no letter and no digit ("-", which the address book is given for a field there
// is nothing for) carries nothing: the other entry's text is taken over it.
bool carries_nothing(std::string_view text);

// Each field: the text both have, or the one entry's that carries something.
Merging merging_of(const Contact& a, const Contact& b);

// The merged record: a's, with the fields from b copied byte for byte, and the given texts
// (UTF-8, each one refusals_of_text accepts) stored.
polozka merged_record(const Merging& m, const polozka& a, const polozka& b, const Contact& given);
