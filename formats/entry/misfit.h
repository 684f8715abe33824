// What does not fit into the book as a file or a person gave it, as a value: what kind of thing
// it is, the field it concerns, and its text. The formats say what they left out or changed in
// these terms; the program that called them says it in its own words.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct Misfit {
    enum class Kind : std::uint8_t {
        // More of a kind than the book has fields for, or what it has no field for.
        another_email,      // text: an e-mail left out (the book has one e-mail field)
        another_url,        // text: a web page left out
        another_telephone,  // text: a number left out (the book has Telefon and Mobil)
        fax,                // text: a fax number left out
        pager,              // text: a pager's number left out
        other_number,       // field: the kind the file gives it ("MODEM", "TTY/TDD Phone");
                            // text: a number of a kind the book has no field for, left out
        address_part,       // field: the part ("po_box", "extended", "city", "region",
                            // "country"); text: what it holds
        another_address,    // text: an address left out, its parts joined by ", "
        not_kept,           // field: a field of the file the book has none for ("NOTE")
        by_reference,       // field: an attribute whose value is a reference (a URL), not read
        unknown_charset,    // field: the property; text: the character set it names, which
                            // is not known (its bytes are read as UTF-8)
        line_breaks,        // line breaks and tabs in the values became spaces
        guessed_charset,    // field: the property; text: the character set its bytes were
                            // read in ("windows-1250"), as they are no UTF-8 and name none
        group,              // field: what says so ("KIND:group"); text: the group's name. The
                            // record is a group of contacts or a mailing list, not a person:
                            // it gives no entry
        // A text in a field of the book (field: the field's name, "prijmeni"), as stored or as
        // refused.
        control_characters,  // control characters (stored as "?")
        missing_characters,  // text: the characters code page 852 has not (stored as "?")
        not_utf8,            // bytes that are no UTF-8 (stored as "?")
        cut,                 // text: what the field keeps of a longer text
        too_long,            // text: a text longer than the field holds
        not_stored,          // text: an e-mail or URL the field would hold only cut or
                             // changed: none is stored, for such an address is a wrong one
        // An entry written for another program (an export), read back as the import reads it.
        not_carried,        // field: the book's field; text: what the import gives back for it
        not_read_back,      // the written entry cannot be read again
        alias_needs_email,  // the entry is left out: a mail alias holds only entries with one
    };

    Kind kind;
    std::string field;
    std::string text;

    bool operator==(const Misfit&) const = default;
};

using Misfits = std::vector<Misfit>;

// True when misfits hold one of that kind (a group's, which gives no entry).
inline bool has_misfit(const Misfits& misfits, Misfit::Kind kind) {
    return std::any_of(misfits.begin(), misfits.end(),
                       [&](const Misfit& m) { return m.kind == kind; });
}
