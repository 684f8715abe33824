// Field texts given on the command line (add --jmeno, edit --set jmeno=...): stored exactly or
// refused, never cut, for a script must know.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text an argument gives field i, in UTF-8, its ends trimmed. False, with each reason told
// on a line of its own, when it cannot be stored as it stands.
bool given_text(std::size_t i, std::string_view argument, std::string& utf8);

// "FIELD=TEXT", FIELD a field's name as in the CSV header. False, told, when it is not that or
// the text cannot be stored.
bool given_assignment(std::string_view argument, std::size_t& i, std::string& utf8);

// The field names in a line, for messages: "titul, jmeno, ..., mobil".
std::string field_name_list();

// Text without spaces and tabs at its ends.
std::string_view without_blank_ends(std::string_view text);
