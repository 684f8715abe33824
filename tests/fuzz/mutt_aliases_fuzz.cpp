// The reader of mutt's alias files, the address lists and the mapping on arbitrary bytes.
//
// Input: a byte that sets how the text is cut into pieces (1 to 16 bytes each), then the text.
//
// What must hold:
// - read in pieces, the text gives exactly the aliases (keys, addresses, lines), the other
//   commands and the error it gives read whole;
// - there is an error exactly when the reading failed, and no alias comes from beyond it;
// - an address list splits at its commas: an address holds a comma only where the list quotes,
//   escapes, comments or brackets, and a line break only where the list has one;
// - each alias gives at most one entry, whose record has every field terminated inside the
//   field and no control character in its texts, and whose e-mail is the alias's first one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/mail/aliases.h"
#include "tests/fuzz/checks.h"

namespace {

struct Reading {
    std::vector<MuttAlias> aliases;
    std::vector<std::pair<std::string, std::size_t>> others;
    bool ok = false;
    std::string error;
    std::size_t error_line = 0;
};

Reading read_aliases(std::string_view text, std::size_t piece) {
    Reading r;
    MuttAliasReader reader(
        [&](MuttAlias& alias) {
            r.aliases.push_back(alias);
            return true;
        },
        [&](std::string_view command, std::size_t line) { r.others.emplace_back(command, line); });
    r.ok = feed_in_pieces(reader, text, piece);
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

bool same_aliases(const std::vector<MuttAlias>& a, const std::vector<MuttAlias>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.key == y.key && x.line == y.line &&
               std::equal(x.addresses.begin(), x.addresses.end(), y.addresses.begin(),
                          y.addresses.end(), [](const auto& p, const auto& q) {
                              return p.name == q.name && p.address == q.address;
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

    const Reading whole = read_aliases(text, 0);
    const Reading pieces = read_aliases(text, piece);
    check(same_aliases(whole.aliases, pieces.aliases));
    check(whole.others == pieces.others);
    check(whole.ok == pieces.ok && whole.error == pieces.error &&
          whole.error_line == pieces.error_line);
    check(whole.ok == whole.error.empty());

    // An address list alone: nothing of an address comes from outside the list.
    const bool list_has_breaks = text.find_first_of("\r\n") != std::string_view::npos;
    for (const MailAddress& a : parse_address_list(text)) {
        check(a.address.find(',') == std::string::npos ||
              text.find_first_of("\"\\(<") != std::string_view::npos);
        check(list_has_breaks || a.address.find_first_of("\r\n") == std::string::npos);
        check(!a.address.empty() || !a.name.empty());
    }

    for (const MuttAlias& alias : whole.aliases) {
        check(whole.ok || alias.line < whole.error_line);
        check(!alias.key.empty());
        Misfits misfits;
        const Contact c = contact_of_alias(alias, misfits);
        check_record(record_of(c, misfits));
        bool changed = false;
        const auto first = std::find_if(
            alias.addresses.begin(), alias.addresses.end(),
            [&](const MailAddress& a) { return !one_line(a.address, changed).empty(); });
        check(first == alias.addresses.end()
                  ? c.text[field::email].empty()
                  : c.text[field::email] == one_line(first->address, changed));
    }
    return 0;
}
