// The LDIF reader and its mapping on arbitrary bytes.
//
// Input: a byte that sets how the text is cut into pieces (1 to 16 bytes each), then the text.
//
// What must hold:
// - read in pieces, as import reads a file, the text gives exactly the records (dn, attributes,
//   their values and lines, the names dropped) and the error (text and line) it gives read
//   whole;
// - the reader keeps only the attributes the mapping wants, each value at most value_bound
//   bytes, on a line of its record;
// - there is an error exactly when the reading failed, on a line between 1 and the number of
//   line breaks + 1, and no record comes from beyond it: a broken file is refused where it
//   breaks, so that import takes nothing of it;
// - each record gives at most one entry, whose record has every field terminated inside the
//   field and no control character in its texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ldif/ldif.h"
#include "formats/ldif/ldif_map.h"
#include "tests/fuzz/checks.h"

namespace {

struct Reading {
    std::vector<LdifRecord> records;
    bool ok = false;
    std::string error;
    std::size_t error_line = 0;
};

Reading read_records(std::string_view text, std::size_t piece) {
    Reading r;
    LdifReader reader(
        [&](LdifRecord& record) {
            r.records.push_back(record);
            return true;
        },
        wanted_ldif_attribute);
    r.ok = feed_in_pieces(reader, text, piece);
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

bool same_records(const std::vector<LdifRecord>& a, const std::vector<LdifRecord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.dn == y.dn && x.line == y.line && x.dropped == y.dropped && x.by_url == y.by_url &&
               std::equal(x.attributes.begin(), x.attributes.end(), y.attributes.begin(),
                          y.attributes.end(), [](const auto& p, const auto& q) {
                              return p.name == q.name && p.value == q.value && p.cut == q.cut &&
                                     p.line == q.line;
                          });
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
    for (const LdifRecord& record : whole.records) {
        check(whole.ok || record.line < whole.error_line);
        for (const LdifAttribute& a : record.attributes) {
            check(wanted_ldif_attribute(a.name));
            check(a.value.size() <= LdifReader::value_bound);
            check(a.line >= record.line);
        }
        Misfits misfits;
        check_record(record_of(contact_of_ldif(record, misfits), misfits));
    }
    return 0;
}
