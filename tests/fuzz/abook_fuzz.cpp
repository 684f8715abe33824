// The reader of abook's file and its mapping on arbitrary bytes.
//
// Input: a byte that sets how the text is cut into pieces (1 to 16 bytes each), then the text.
//
// What must hold:
// - read in pieces, the text gives exactly the records (sections, keys, values, lines) and the
//   error (text and line) it gives read whole;
// - there is an error exactly when the reading failed, on a line between 1 and the number of
//   line breaks + 1, and no record comes from beyond it;
// - every key is lower case, every value and key within the line bound;
// - each record gives at most one entry, whose record has every field terminated inside the
//   field and no control character in its texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/abook/abook.h"
#include "tests/fuzz/checks.h"

namespace {

struct Reading {
    std::vector<AbookRecord> records;
    bool ok = false;
    std::string error;
    std::size_t error_line = 0;
};

Reading read_records(std::string_view text, std::size_t piece) {
    Reading r;
    AbookReader reader([&](AbookRecord& record) {
        r.records.push_back(record);
        return true;
    });
    r.ok = feed_in_pieces(reader, text, piece);
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

bool same_records(const std::vector<AbookRecord>& a, const std::vector<AbookRecord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.section == y.section && x.items == y.items && x.line == y.line;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Reading whole = read_records(text, 0);
    const Reading pieces = read_records(text, piece);
    check(same_records(whole.records, pieces.records));
    check(whole.ok == pieces.ok && whole.error == pieces.error &&
          whole.error_line == pieces.error_line);
    check(whole.ok == whole.error.empty());
    if (!whole.ok) {
        check_error_line(text, whole.error_line);
    }
    for (const AbookRecord& record : whole.records) {
        check(whole.ok || record.line < whole.error_line);
        for (const auto& [key, value] : record.items) {
            check(std::none_of(key.begin(), key.end(),
                               [](char ch) { return ch >= 'A' && ch <= 'Z'; }));
            check(key.size() + value.size() < LineReader::line_bound);
        }
        Misfits misfits;
        check_record(record_of(contact_of_abook(record, misfits), misfits));
    }
    return 0;
}
