// CSV files of address books as contacts: the header's columns placed in the book's fields, by
// their names, whichever program wrote them. Known are the book's own columns (titul, jmeno,
// prijmeni, ..., as export writes them, with or without diacritics), those Google Contacts
// ("Google CSV"), Outlook and Thunderbird write in English, and Outlook's in Czech, German,
// Spanish, French, Polish and Slovak (outlook_columns.h). What a row holds that the book has no
// field for is told by the column's name, as the card mapping tells it.
//
// A row is a group of contacts or a mailing list, and gives no entry, where a column that names
// what each row is ("Type", "Kind", "Contact Type"; "Typ", "Druh") says so ("group", "list",
// "distribution list", "contact group"; "skupina", "seznam"), as some address books' exports
// write it. Nothing else is taken for a list: a list that looks like a person is a person, whom
// nothing of is lost. (Thunderbird, Outlook and Google do not write their lists into CSV.)
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/csv/csv.h"
#include "formats/entry/contact.h"
#include "formats/entry/contact_builder.h"

// A column's name as it is looked up: lower case, the Czech letters without their diacritics,
// white space runs as one space, none at the ends.
std::string csv_column_key(std::string_view name);

class CsvColumns {
  public:
    // Places the header's columns. False, with why, when no column gives the book a field, or
    // when a column that does stands in the header twice; why then says what was looked for.
    bool place(const std::vector<std::string>& header, std::string& why);

    // The columns of the header (their names as written) that are not known at all.
    const std::vector<std::string>& unknown() const { return unknown_; }
    std::size_t size() const { return columns_.size(); }

    // The contact a row holds (its fields one a column); what the book has no field for is told
    // in misfits.
    Contact contact_of(const std::vector<std::string>& row, Misfits& misfits) const;

  private:
    enum class Role : std::uint8_t {
        none,  // unknown, or nothing anybody needs (a type, a label, a phonetic name)
        unkept,
        own,
        given,
        middle,
        family,
        whole,
        prefix,
        suffix,
        email,
        phone,
        url,
        street,
        extended,
        city,
        region,
        postcode,
        country,
        po_box,
        formatted,    // a whole address in one column: the street where the street is empty
        record_kind,  // what a row is: a person, or a group or a list (see list_mark)
    };
    struct Column {
        Role role = Role::none;
        std::size_t field = 0;  // own: the field
        int rank = 0;           // emails, telephones, web pages: the order of preference
        int group = 0;          // an address's parts: which address
        int label = -1;         // a telephone: the column of its label, or -1 for its own name
        PhoneKind kind = PhoneKind::unknown;  // a telephone's kind, where the column says it
        std::string name;                     // as written
        std::string key;                      // as looked up
    };
    static Column column_of(const std::string& name);
    // The column of Outlook's in another language than English (outlook_columns.h); false for
    // none.
    static bool outlook_column(Column& col);
    // What says that a row is a group or a mailing list rather than a person, or empty.
    std::string list_mark(const std::vector<std::string>& row) const;
    // A column's text into the builder, as the column's role says.
    void take(ContactBuilder& b, const Column& col, const std::string& text,
              const std::vector<std::string>& row) const;
    static void take_address_part(PostalAddress& a, Role role, const std::string& text);

    std::vector<Column> columns_;
    std::vector<std::string> unknown_;
};

// The contacts of a CSV text in UTF-8, fed a piece at a time: the first row is the header, each
// further row a contact (an empty line is skipped). A row shorter than the header has its
// trailing fields empty, as Outlook leaves empty fields off the end. Errors, with their lines: a
// header it cannot place, a row longer than the header, broken CSV, an empty text.
class CsvContactReader {
  public:
    // header(unknown) receives the header's unknown columns once it is placed; row() each
    // contact with the line its row starts on and what does not fit of it; false from row()
    // stops.
    CsvContactReader(std::function<void(const std::vector<std::string>& unknown)> header,
                     std::function<bool(const Contact& c, std::size_t line, Misfits& misfits)> row,
                     char separator = ',');
    CsvContactReader(const CsvContactReader&) = delete;
    CsvContactReader& operator=(const CsvContactReader&) = delete;

    bool feed(std::string_view piece);
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return error_line_; }

  private:
    bool take(CsvReader::Row& row);
    bool fail(std::string why, std::size_t line);

    std::function<void(const std::vector<std::string>&)> header_;
    std::function<bool(const Contact&, std::size_t, Misfits&)> row_;
    CsvColumns columns_;
    bool placed_ = false;
    CsvReader reader_;
    std::string error_;
    std::size_t error_line_ = 0;
};
