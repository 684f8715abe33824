// A CSV file from elsewhere on arbitrary bytes: its character set told, its text in UTF-8, its
// separator, its header placed and its rows as contacts, as import reads a spreadsheet.
//
// Input: a byte that sets how the text is cut into pieces (1 to 16 bytes each), then the bytes
// of the file.
//
// What must hold:
// - the text in UTF-8 is valid UTF-8 for every character set that is told (UTF-16,
//   windows-1250), and the bytes themselves are when they are told to be UTF-8 without a byte
//   order mark saying so;
// - read in pieces, the text gives exactly the contacts (texts, lines, misfits), the unknown
//   columns and the error it gives read whole;
// - there is an error exactly when the reading failed, on a line between 1 and the number of
//   line breaks + 1, and no contact comes from beyond it;
// - each row gives at most one entry: there are never more contacts than rows after the
//   header, and each contact's row starts on a later line than the one before;
// - every record made has each field terminated inside the field and no control character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp852.h"
#include "formats/csv/columns.h"
#include "formats/entry/charset.h"
#include "tests/fuzz/checks.h"

namespace {

struct Row {
    Contact contact;
    std::size_t line;
    Misfits misfits;
};

struct Reading {
    std::vector<Row> rows;
    std::vector<std::string> unknown;
    bool ok = false;
    std::string error;
    std::size_t error_line = 0;
};

Reading read_contacts(std::string_view text, char separator, std::size_t piece) {
    Reading r;
    CsvContactReader reader([&](const std::vector<std::string>& unknown) { r.unknown = unknown; },
                            [&](const Contact& c, std::size_t line, Misfits& w) {
                                r.rows.push_back({c, line, w});
                                return true;
                            },
                            separator);
    r.ok = feed_in_pieces(reader, text, piece);
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

// The rows of the text as the CSV reader alone sees them.
std::size_t rows_of(std::string_view text, char separator) {
    std::size_t rows = 0;
    CsvReader reader(
        [&](CsvReader::Row&) {
            ++rows;
            return true;
        },
        1 << 16, separator);
    if (reader.feed(text)) {
        reader.finish();
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const CharsetChoice choice = choose_charset(bytes, "");
    const std::string utf8 = to_utf8(bytes, choice);
    check(valid_utf8(utf8) || choice.charset == Charset::utf8);
    check(choice.charset != Charset::utf8 || choice.bom != 0 || valid_utf8(bytes));
    const std::string_view text = utf8;
    const char separator = csv_separator_of(text);

    const Reading whole = read_contacts(text, separator, 0);
    const Reading pieces = read_contacts(text, separator, piece);
    check(whole.rows.size() == pieces.rows.size());
    for (std::size_t i = 0; i < whole.rows.size() && i < pieces.rows.size(); ++i) {
        check(whole.rows[i].contact.text == pieces.rows[i].contact.text);
        check(whole.rows[i].line == pieces.rows[i].line);
        check(whole.rows[i].misfits == pieces.rows[i].misfits);
    }
    check(whole.unknown == pieces.unknown);
    check(whole.ok == pieces.ok && whole.error == pieces.error &&
          whole.error_line == pieces.error_line);
    check(whole.ok == whole.error.empty());
    if (!whole.ok) {
        check_error_line(text, whole.error_line);
    }
    const std::size_t rows = rows_of(text, separator);
    check(whole.rows.size() + (whole.rows.empty() ? 0 : 1) <= rows);
    std::size_t last = 1;
    for (const Row& row : whole.rows) {
        check(row.line > last);
        last = row.line;
        check(whole.ok || row.line < whole.error_line);
        Misfits misfits;
        check_record(record_of(row.contact, misfits));
    }
    return 0;
}
