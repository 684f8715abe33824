// Writing vCards: 3.0 (RFC 2426), which phones and mail programs import, and 4.0 (RFC 6350).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"

// The UID of an entry: stable while its texts stay the same, distinct for identical entries by
// their number among them (1 for the first). It is also the name of the entry's file in a vdir.
std::string entry_uid(std::uint64_t hash, unsigned nth);
// The same into a buffer; its length.
std::size_t format_uid(char (&buffer)[48], std::uint64_t hash, unsigned nth);

// True when name is a vdir file name the tool gives (a UID and ".vcf"); hash and nth are then
// the UID's.
bool is_own_file_name(std::string_view name, std::uint64_t& hash, unsigned& nth);

// Appends one card, its lines ended with CRLF and folded at 75 octets, never inside a UTF-8
// character. A control character in a text becomes "?" and is told in misfits.
void write_vcard(std::string& out, const Contact& c, bool version4, std::string_view uid,
                 Misfits& misfits);
// The same for a record straight from the book, its texts converted as they are written.
void write_vcard(std::string& out, const polozka& pol, bool version4, std::string_view uid,
                 Misfits& misfits);
// The same with the record's stored texts at hand.
void write_vcard(std::string& out, const polozka& pol, const RecordViews& texts, bool version4,
                 std::string_view uid, Misfits& misfits);

// Appends a content line folded as every line is written: each physical line at most 75 octets,
// never inside a UTF-8 character, the ones after the first starting with a space; newline ends
// each but the last.
void append_folded(std::string& out, std::string_view line, std::string_view newline);

// Appends text as a text value, escaped: backslash, comma, semicolon and line break.
void append_escaped(std::string& out, std::string_view text);

// True when the street written for adresa and cp would not give them back when split: the house
// number is then said apart (X-ADRESAR-CP). utf8 tells the texts' character set, code page 852
// or UTF-8, in which the street's characters are counted.
bool needs_house_number(std::string_view adresa, std::string_view cp, bool utf8);
