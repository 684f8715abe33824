// The CSV reader on arbitrary bytes, and the way back through the writer.
//
// Input: a byte that sets how the text is cut into pieces (1 to 16 bytes each) and the field
// bound (with its top bit set, 1 to 8 bytes, so that cut fields come often; otherwise the
// reader's own), then the text.
//
// What must hold:
// - read in pieces, the text gives exactly the rows (fields, cut marks, lines) and the error
//   (text and line) that it gives read whole;
// - every row has one cut mark a field, every field at most the bound (exactly the bound when
//   it is marked cut);
// - an error has a line between 1 and the number of line breaks + 1, and there is an error
//   exactly when the reading failed;
// - rows without a cut field, written back as the writer writes them, read as the same fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/csv/csv.h"

namespace {

// A broken invariant: the line that found it, then the crash that makes libFuzzer keep the input.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

struct Reading {
    std::vector<CsvReader::Row> rows;
    bool ok = false;
    std::string error;
    std::size_t error_line = 0;
};

// The rows of text, fed piece bytes at a time (all at once for 0), then the end.
Reading read_rows(std::string_view text, std::size_t piece, std::size_t bound) {
    Reading r;
    CsvReader reader(
        [&](CsvReader::Row& row) {
            r.rows.push_back(row);
            return true;
        },
        bound);
    bool fed = true;
    if (piece == 0) {
        fed = reader.feed(text);
    } else {
        for (std::size_t at = 0; fed && at < text.size(); at += piece) {
            fed = reader.feed(text.substr(at, piece));
        }
    }
    r.ok = fed && reader.finish();
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

bool same_rows(const std::vector<CsvReader::Row>& a, const std::vector<CsvReader::Row>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.fields == y.fields && x.cut == y.cut && x.line == y.line;
    });
}

void check_row(const CsvReader::Row& row, std::size_t bound) {
    check(!row.fields.empty() && row.fields.size() == row.cut.size());
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        check(row.fields[i].size() <= bound);
        check(!row.cut[i] || row.fields[i].size() == bound);
    }
}

// The row written as export writes rows, and read back alone.
void check_way_back(const CsvReader::Row& row, std::size_t bound) {
    if (std::find(row.cut.begin(), row.cut.end(), true) != row.cut.end()) {
        return;  // what was cut is not there to come back
    }
    if (std::any_of(row.fields.begin(), row.fields.end(),
                    [](const std::string& f) { return f.find('\0') != std::string::npos; })) {
        return;  // the reader refuses binary data
    }
    const std::vector<std::string_view> texts(row.fields.begin(), row.fields.end());
    std::string out;
    append_csv_row(out, texts);
    const Reading back = read_rows(out, 0, bound);
    check(back.ok && back.rows.size() == 1);
    check(back.rows[0].fields == row.fields);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = data[0] % 16 + 1;
    const std::size_t bound = (data[0] & 0x80) != 0 ? (data[0] >> 4) % 8 + 1 : 1 << 16;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Reading whole = read_rows(text, 0, bound);
    const Reading pieces = read_rows(text, piece, bound);
    check(same_rows(whole.rows, pieces.rows));
    check(whole.ok == pieces.ok && whole.error == pieces.error &&
          whole.error_line == pieces.error_line);
    check(whole.ok == whole.error.empty());
    if (!whole.ok) {
        const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        check(whole.error_line >= 1 && whole.error_line <= breaks + 1);
    }
    for (const CsvReader::Row& row : whole.rows) {
        check_row(row, bound);
        check_way_back(row, bound);
    }
    return 0;
}
