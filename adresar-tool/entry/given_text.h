// Field texts given on the command line (add --jmeno, edit --set jmeno=...): stored exactly or
// refused, never cut, for a script must know.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"

// The text an argument gives field i, in UTF-8, its ends trimmed. False, with each reason told
// on a line of its own, when it cannot be stored as it stands.
bool given_text(std::size_t i, std::string_view argument, std::string& utf8);

// "FIELD=TEXT", FIELD a field's name as in the CSV header. False, told, when it is not that or
// the text cannot be stored.
bool given_assignment(std::string_view argument, std::size_t& i, std::string& utf8);

// The texts of every "FIELD=TEXT" of --set, a field at most once: given[i] holds field i's where
// one names it. False when any cannot be taken, each told (the rest are still looked at).
using GivenTexts = std::array<std::optional<std::string>, field_count>;
bool given_assignments(const std::vector<std::string>& sets, GivenTexts& given);

// The field names in a line, for messages: "titul, jmeno, ..., mobil".
std::string field_name_list();

// Text without spaces and tabs at its ends.
std::string_view without_blank_ends(std::string_view text);
