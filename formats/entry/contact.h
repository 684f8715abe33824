// An entry of the address book as the companion tool handles it: its ten field texts in UTF-8,
// taken from a record or made into one.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/polozka.h"
#include "formats/entry/misfit.h"

inline constexpr std::size_t field_count = std::size(fields);

// The fields by their place in the record.
namespace field {
inline constexpr std::size_t titul = 0;
inline constexpr std::size_t jmeno = 1;
inline constexpr std::size_t prijmeni = 2;
inline constexpr std::size_t adresa = 3;
inline constexpr std::size_t cp = 4;
inline constexpr std::size_t psc = 5;
inline constexpr std::size_t email = 6;
inline constexpr std::size_t url = 7;
inline constexpr std::size_t telefon = 8;
inline constexpr std::size_t mobil = 9;
}  // namespace field

// The fields' names in CSV headers, in record order.
inline constexpr std::array<std::string_view, field_count> field_names = {
    "titul", "jmeno", "prijmeni", "adresa", "cp", "psc", "email", "url", "telefon", "mobil"};

// A field's label as the address book shows it, without the colon ("Prijmeni").
std::string_view field_label(std::size_t i);

// The field of a CSV name ("prijmeni") or of a label with or without its colon ("Prijmeni:",
// "CP."), in any case; -1 for none.
int field_by_name(std::string_view name);
int field_by_label(std::string_view label);

// The longest text a field holds, in characters (one byte each in code page 852).
inline std::size_t field_room(std::size_t i) {
    return fields[i].size - 1;
}

struct Contact {
    std::array<std::string, field_count> text;  // UTF-8
};

// A field's text as stored: its bytes up to the terminator, or to the field's end when a
// damaged record has none.
std::string_view stored_text(const polozka& pol, std::size_t i);

// The ten texts of a record, as UTF-8.
Contact contact_of(const polozka& pol);
// The same into c, whose strings keep their room: no allocation once they have grown.
void fill_contact(Contact& c, const polozka& pol);

// The contact's name: title, first name and surname, those that are there, with spaces.
std::string full_name(const Contact& c);

// True when text holds a control character (below 32, or 127).
bool has_control(std::string_view text);

// A value from elsewhere on one line: each line break (CR LF, CR or LF) and tab becomes a
// space, and white space at the ends goes. changed tells whether a break or tab was there.
std::string one_line(std::string_view text, bool& changed);
// The same in place.
void make_one_line(std::string& text, bool& changed);

// Text for a terminal: each control character as "?", so that no field sends a command.
std::string shown(std::string_view utf8);

// A record made from a contact, its fields cut to their room and converted to code page 852.
// Whatever cannot be kept as it is (a control character, a character code page 852 lacks, bytes
// that are no UTF-8, a text cut) is told in misfits, field by field in that order. An e-mail or
// URL is stored whole or not at all: one that would be cut or changed leaves its field empty and
// is told as not stored, with its text.
polozka record_of(const Contact& c, Misfits& misfits);

// True when misfits tell that field i's text was not stored (an e-mail or URL record_of left
// out).
bool left_out(const Misfits& misfits, std::size_t i);

// Why a UTF-8 text cannot go into field i as it stands: a control character, bytes that are no
// UTF-8, a character code page 852 lacks, longer than the field holds. Empty when it can: nothing
// is ever cut here, for a change asked for by a person or a script must be stored exactly or
// not at all.
Misfits refusals_of_text(std::size_t i, std::string_view utf8);

// Puts a text that refusals_of_text accepts into field i: its bytes, the terminator and zero
// bytes to the field's end.
void store_text(polozka& pol, std::size_t i, std::string_view utf8);

// True when the field texts of two records are equal (the bytes after the terminators do not
// count).
bool same_texts(const polozka& a, const polozka& b);

// The ten stored texts of a record.
using RecordViews = std::array<std::string_view, field_count>;
RecordViews stored_texts(const polozka& pol);

// A hash of a record's field texts, the same for records with the same texts, on every machine.
std::uint64_t text_hash(const polozka& pol);
std::uint64_t text_hash(const RecordViews& texts);

// True when any of the texts holds a control character.
bool has_control(const RecordViews& texts);
