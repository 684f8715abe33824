#include "formats/abook/abook.h"

#include <algorithm>

#include "base/ascii.h"
#include "formats/entry/contact_builder.h"

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; });
    return out;
}

// The values of a list that abook keeps in one key, commas between them.
std::vector<std::string> list_of(const std::string& text) {
    std::vector<std::string> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        bool changed = false;
        std::string value = one_line(
            text.substr(start, comma == std::string::npos ? comma : comma - start), changed);
        if (!value.empty()) {
            values.push_back(std::move(value));
        }
        if (comma == std::string::npos) {
            return values;
        }
        start = comma + 1;
    }
}

}  // namespace

bool looks_like_abook(std::string_view start) {
    if (start.substr(0, 3) == "\xEF\xBB\xBF") {
        start.remove_prefix(3);
    }
    while (!start.empty()) {
        const std::size_t end = start.find('\n');
        std::string_view line = start.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = without_blanks(line);
        if (line.substr(0, 24) == "# abook addressbook file") {
            return true;
        }
        if (!line.empty() && line.front() != '#') {
            return lower(line) == "[format]";
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start.remove_prefix(end + 1);
    }
    return false;
}

AbookReader::AbookReader(std::function<bool(AbookRecord&)> record)
    : record_(std::move(record)), lines_([this](std::string_view text, bool, std::size_t number) {
          return line(text, number);
      }) {}

bool AbookReader::fail(std::string why, std::size_t line) {
    if (error_.empty()) {
        error_ = std::move(why);
        error_line_ = line;
    }
    return false;
}

bool AbookReader::end_section() {
    const bool contact = in_ == In::contact;
    in_ = In::nothing;
    return !contact || record_(current_);
}

bool AbookReader::line(std::string_view text, std::size_t number) {
    const std::string_view t = without_blanks(text);
    if (t.empty() || t.front() == '#') {
        return true;
    }
    if (t.front() == '[') {
        if (t.back() != ']') {
            return fail("oddíl bez „]“, nejde o soubor abooku", number);
        }
        if (!end_section()) {
            return false;
        }
        const std::string_view name = without_blanks(t.substr(1, t.size() - 2));
        if (lower(name) == "format") {
            in_ = In::format;
            return true;
        }
        in_ = In::contact;
        current_.section.assign(name);
        current_.items.clear();
        current_.line = number;
        return true;
    }
    const std::size_t equals = t.find('=');
    if (equals == std::string_view::npos) {
        return fail("řádek bez „=“, nejde o soubor abooku", number);
    }
    if (in_ == In::nothing) {
        return fail("řádek před prvním oddílem [...], nejde o soubor abooku", number);
    }
    if (in_ == In::contact) {
        current_.items.emplace_back(lower(without_blanks(t.substr(0, equals))),
                                    std::string(t.substr(equals + 1)));
    }
    return true;
}

bool AbookReader::feed(std::string_view piece) {
    if (!error_.empty()) {
        return false;
    }
    if (!lines_.feed(piece)) {
        if (error_.empty() && !lines_.error().empty()) {
            fail(lines_.error() + ", nejde o soubor abooku", lines_.error_line());
        }
        return false;
    }
    return true;
}

bool AbookReader::finish() {
    if (!error_.empty() || !lines_.finish()) {
        return false;
    }
    return end_section();
}

Contact contact_of_abook(const AbookRecord& record, Misfits& misfits) {
    ContactBuilder b;
    std::string name;  // a later name= stands over an earlier one, as in abook
    PostalAddress& address = b.address();
    for (const auto& [key, value] : record.items) {
        std::string text = b.line(value);
        if (text.empty()) {
            continue;
        }
        if (key == "name") {
            name = std::move(text);
        } else if (key == "email") {
            for (std::string& e : list_of(text)) {
                b.email(std::move(e));
            }
        } else if (key == "address") {
            address.street = std::move(text);
        } else if (key == "address2") {
            address.extended = std::move(text);
        } else if (key == "city") {
            address.city = std::move(text);
        } else if (key == "state") {
            address.region = std::move(text);
        } else if (key == "zip") {
            address.postcode = std::move(text);
        } else if (key == "country") {
            address.country = std::move(text);
        } else if (key == "phone" || key == "workphone") {
            b.telephone(std::move(text), PhoneKind::voice);
        } else if (key == "mobile") {
            b.telephone(std::move(text), PhoneKind::mobile);
        } else if (key == "fax") {
            b.telephone(std::move(text), PhoneKind::fax);
        } else if (key == "url") {
            b.url(std::move(text));
        } else {
            b.not_kept(key.substr(0, 64));
        }
    }
    b.whole_name(name);
    return b.build(misfits);
}
