#include "formats/ldif/ldif.h"

#include <algorithm>

#include "formats/entry/base64.h"

namespace {

// A logical line is longer than a value by its name and base64's third.
constexpr std::size_t logical_bound = LdifReader::value_bound / 3 * 4 + 1024;

char lower(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool name_character(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '.' || ch == ';' || ch == '_';
}

std::string_view without_spaces_at_start(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

LdifReader::LdifReader(std::function<bool(LdifRecord&)> record,
                       std::function<bool(std::string_view)> keep)
    : record_(std::move(record)),
      keep_(std::move(keep)),
      lines_([this](std::string_view text, bool cut,
                    std::size_t number) { return physical(text, cut, number); },
             logical_bound) {}

bool LdifReader::fail(std::string why, std::size_t line) {
    if (error_.empty()) {
        error_ = std::move(why);
        error_line_ = line;
    }
    return false;
}

bool LdifReader::physical(std::string_view text, bool cut, std::size_t number) {
    if (!text.empty() && text.front() == ' ') {
        // A folded line goes on from the one before, without its first space.
        if (!pending_) {
            return fail("pokračovací řádek (začíná mezerou) bez řádku, který by pokračoval",
                        number);
        }
        if (!comment_) {
            const std::string_view more = text.substr(1);
            const std::size_t room =
                logical_.size() < logical_bound ? logical_bound - logical_.size() : 0;
            logical_.append(more.data(), std::min(more.size(), room));
            logical_cut_ = logical_cut_ || cut || more.size() > room;
        }
        return true;
    }
    if (pending_ && !logical()) {
        return false;
    }
    pending_ = false;
    comment_ = false;
    if (text.empty()) {
        return !in_record_ || end_record();
    }
    pending_ = true;
    logical_line_ = number;
    if (text.front() == '#') {
        comment_ = true;
        return true;
    }
    logical_.assign(text.substr(0, std::min(text.size(), logical_bound)));
    logical_cut_ = cut || text.size() > logical_bound;
    return true;
}

bool LdifReader::logical() {
    if (comment_) {
        return true;
    }
    const std::string_view line = logical_;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return fail("řádek bez dvojtečky, nejde o LDIF", logical_line_);
    }
    const std::string_view written = line.substr(0, colon);
    if (written.empty() || !std::all_of(written.begin(), written.end(), name_character)) {
        return fail(
            "neplatný název atributu „" + std::string(written.substr(0, 64)) + "“, nejde o LDIF",
            logical_line_);
    }
    std::string name(written.substr(0, written.find(';')));
    std::transform(name.begin(), name.end(), name.begin(), lower);
    std::string_view rest = line.substr(colon + 1);
    const bool base64 = !rest.empty() && rest.front() == ':';
    const bool by_url = !rest.empty() && rest.front() == '<';
    if (base64 || by_url) {
        rest.remove_prefix(1);
    }
    rest = without_spaces_at_start(rest);
    const bool first = first_;
    first_ = false;

    const auto decoded = [&](std::string& out) {
        if (!base64) {
            out.assign(rest);
            return true;
        }
        out.clear();
        if (!decode_base64(rest, out, " \t\r")) {
            return fail("hodnota atributu " + name + " není platné base64", logical_line_);
        }
        return true;
    };

    if (!in_record_) {
        if (first && name == "version") {
            if (rest != "1") {
                return fail("nepodporovaná verze LDIF „" + std::string(rest.substr(0, 16)) + "“",
                            logical_line_);
            }
            return true;
        }
        if (name != "dn") {
            return fail("záznam LDIF nezačíná dn:, ale " + std::string(written.substr(0, 64)) + ":",
                        logical_line_);
        }
        in_record_ = true;
        current_.attributes.clear();
        current_.dropped.clear();
        current_.by_url.clear();
        current_.line = logical_line_;
        return by_url || decoded(current_.dn);
    }
    if (name == "dn") {
        return fail("dn: uvnitř záznamu, který začal na řádku " + std::to_string(current_.line) +
                        " (chybí před ním prázdný řádek)",
                    logical_line_);
    }
    if (name == "changetype" || name == "control") {
        if (name == "changetype" && !base64 && rest == "add") {
            return true;  // an entry to add: its attributes follow
        }
        return fail("záznam změn adresáře (" + std::string(written) + ": " +
                        std::string(rest.substr(0, 32)) + ") nemá položky k importu",
                    logical_line_);
    }
    if (by_url) {
        if (std::find(current_.by_url.begin(), current_.by_url.end(), name) ==
            current_.by_url.end()) {
            current_.by_url.push_back(name);
        }
        return true;
    }
    if (!keep_(name)) {
        if (std::find(current_.dropped.begin(), current_.dropped.end(), name) ==
            current_.dropped.end()) {
            current_.dropped.push_back(name);
        }
        return true;
    }
    LdifAttribute a;
    if (!decoded(a.value)) {
        return false;
    }
    a.name = std::move(name);
    a.line = logical_line_;
    a.cut = logical_cut_;
    if (a.value.size() > value_bound) {
        a.value.resize(value_bound);
        a.cut = true;
    }
    current_.attributes.push_back(std::move(a));
    return true;
}

bool LdifReader::end_record() {
    in_record_ = false;
    if (!record_(current_)) {
        return false;
    }
    return true;
}

bool LdifReader::feed(std::string_view piece) {
    if (!error_.empty()) {
        return false;
    }
    if (!lines_.feed(piece)) {
        if (error_.empty() && !lines_.error().empty()) {
            fail(lines_.error() + ", nejde o LDIF", lines_.error_line());
        }
        return false;
    }
    return true;
}

bool LdifReader::finish() {
    if (!error_.empty()) {
        return false;
    }
    if (!lines_.finish()) {
        return false;
    }
    if (pending_ && !logical()) {
        return false;
    }
    pending_ = false;
    if (in_record_) {
        return end_record();
    }
    return true;
}
