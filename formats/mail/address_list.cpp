#include "formats/mail/address_list.h"

#include <cstdio>

#include "base/ascii.h"
#include "base/cp852.h"
#include "formats/entry/contact.h"
#include "formats/mail/encoded_word.h"
#include "formats/mail/header_text.h"

namespace {

// White space of FWS; a line break left in an unfolded body counts as white space too.
bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_atext(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
        return true;  // UTF-8 beyond ASCII (RFC 6532), or bytes that will be taken as such
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return c != '\0' && std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

std::string joined(const std::vector<std::string>& parts, std::string_view glue) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) {
            continue;
        }
        if (!out.empty()) {
            out += glue;
        }
        out += p;
    }
    return out;
}

// What reading a local-part@domain came to: none where the text is no such address before its "@"
// (it may be a phrase), broken where it breaks after the "@" (no phrase holds an "@" either).
enum class AddrSpec { found, none, broken };

// The grammar read from left to right, a function a rule. Nothing recurses (groups do not nest,
// nested comments are counted), so no input can run the stack out.
class ListReader {
  public:
    ListReader(std::string_view list, const Charsets& charsets, std::vector<ListedAddress>& out)
        : s_(list), charsets_(charsets), out_(out) {}

    bool read_list() {
        for (;;) {
            if (!element(0)) {
                return false;
            }
            if (i_ == s_.size()) {
                return true;
            }
            ++i_;  // the comma
        }
    }
    const std::string& why() const { return why_; }

  private:
    std::string_view s_;
    const Charsets& charsets_;
    std::vector<ListedAddress>& out_;
    std::size_t i_ = 0;
    std::size_t groups_ = 0;
    std::string why_;

    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
    bool fail(std::string reason) {
        why_ = std::move(reason);
        return false;
    }
    bool unexpected() {
        if (i_ == s_.size()) {
            return fail("nečekaný konec");
        }
        const auto u = static_cast<unsigned char>(s_[i_]);
        if (u > 0x20 && u < 0x7F) {
            return fail(std::string("nečekaný znak „") + s_[i_] + "“");
        }
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", u);
        return fail(std::string("nečekaný bajt ") + code);
    }
    // The end of an element: the end of the list, a comma, or in a group its semicolon.
    bool at_element_end(std::size_t group) const {
        return i_ == s_.size() || at(',') || (group != 0 && at(';'));
    }

    // A comment from its "(": its inside with quoted-pairs undone and nested comments kept.
    bool comment(std::string& inside) {
        std::size_t depth = 0;
        for (; i_ < s_.size(); ++i_) {
            const char c = s_[i_];
            if (c == '\\' && i_ + 1 < s_.size()) {
                inside += s_[++i_];
                continue;
            }
            if (c == '(' && depth++ == 0) {
                continue;
            }
            if (c == ')' && --depth == 0) {
                ++i_;
                return true;
            }
            inside += c;
        }
        return fail("neuzavřená závorka „(“");
    }

    // White space and comments; the comments' insides go to comments when it is given.
    bool cfws(std::vector<std::string>* comments) {
        while (i_ < s_.size()) {
            if (is_white(s_[i_])) {
                ++i_;
            } else if (s_[i_] == '(') {
                std::string inside;
                if (!comment(inside)) {
                    return false;
                }
                if (comments != nullptr) {
                    comments->push_back(std::move(inside));
                }
            } else {
                break;
            }
        }
        return true;
    }

    // A quoted string from its quote: its inside with quoted-pairs undone, and the whole of it
    // as written.
    bool quoted(std::string& inside, std::string_view& written) {
        const std::size_t start = i_++;
        for (; i_ < s_.size(); ++i_) {
            const char c = s_[i_];
            if (c == '\\' && i_ + 1 < s_.size()) {
                inside += s_[++i_];
            } else if (c == '"') {
                ++i_;
                written = s_.substr(start, i_ - start);
                return true;
            } else {
                inside += c;
            }
        }
        return fail("neuzavřené uvozovky");
    }

    std::string_view atom() {
        const std::size_t start = i_;
        while (i_ < s_.size() && is_atext(s_[i_])) {
            ++i_;
        }
        return s_.substr(start, i_ - start);
    }

    // local-part: a dot-atom, a quoted string or words with dots between them (CFWS allowed
    // around each), written without the CFWS. Takes the CFWS after it.
    bool local_part(std::string& out) {
        for (;;) {
            if (at('"')) {
                std::string inside;
                std::string_view written;
                if (!quoted(inside, written)) {
                    return false;
                }
                out += written;
            } else {
                const std::string_view a = atom();
                if (a.empty()) {
                    return unexpected();
                }
                out += a;
            }
            if (!cfws(nullptr)) {
                return false;
            }
            if (!at('.')) {
                return true;
            }
            ++i_;
            out += '.';
            if (!cfws(nullptr)) {
                return false;
            }
        }
    }

    // domain: a domain literal as written, or atoms with dots between them. Stops before the
    // CFWS after it, whose comments belong to the mailbox.
    bool domain(std::string& out) {
        if (at('[')) {
            const std::size_t start = i_++;
            for (; i_ < s_.size() && s_[i_] != ']'; ++i_) {
                if (s_[i_] == '[') {
                    return unexpected();
                }
                if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
                    ++i_;
                }
            }
            if (i_ == s_.size()) {
                return fail("neuzavřená závorka „[“");
            }
            ++i_;
            out += s_.substr(start, i_ - start);
            return true;
        }
        for (;;) {
            const std::string_view a = atom();
            if (a.empty()) {
                return out.empty() ? fail("chybí doména za „@“") : unexpected();
            }
            out += a;
            const std::size_t after = i_;
            if (!cfws(nullptr)) {
                return false;
            }
            if (!at('.')) {
                i_ = after;
                return true;
            }
            ++i_;
            out += '.';
            if (!cfws(nullptr)) {
                return false;
            }
        }
    }

    AddrSpec addr_spec(std::string& out) {
        std::string local;
        if (!local_part(local)) {
            return AddrSpec::none;
        }
        if (!at('@')) {
            unexpected();  // what stands where the "@" should be
            return AddrSpec::none;
        }
        ++i_;
        std::string host;
        if (!cfws(nullptr) || !domain(host)) {
            return AddrSpec::broken;
        }
        out = local + "@" + host;
        return AddrSpec::found;
    }

    // obs-route: "@a.cz,@b.cz:" before the address of an angle-addr, read and left out.
    bool route() {
        for (;;) {
            if (!cfws(nullptr)) {
                return false;
            }
            if (at(',')) {
                ++i_;
            } else if (at('@')) {
                ++i_;
                std::string ignored;
                if (!cfws(nullptr) || !domain(ignored)) {
                    return false;
                }
            } else {
                break;
            }
        }
        if (!at(':')) {
            return unexpected();
        }
        ++i_;
        return true;
    }

    // angle-addr from its "<".
    bool angle_addr(std::string& out) {
        ++i_;
        if (!cfws(nullptr)) {
            return false;
        }
        if (at('>')) {
            return fail("prázdná adresa „<>“");
        }
        if ((at('@') || at(',')) && !route()) {
            return false;
        }
        if (addr_spec(out) != AddrSpec::found) {
            return false;
        }
        if (!cfws(nullptr)) {
            return false;
        }
        if (!at('>')) {
            return fail("chybí „>“");
        }
        ++i_;
        return true;
    }

    enum class Word { found, none, broken };

    // A word of a phrase: a quoted string, an encoded word (taken whole, whatever it holds:
    // mail programs leave commas and dots unencoded in them), or an atom.
    Word word(PhraseWord& w) {
        if (at('"')) {
            std::string_view written;
            w.kind = PhraseWord::Kind::quoted;
            return quoted(w.text, written) ? Word::found : Word::broken;
        }
        EncodedWord encoded;
        if (at('=') && encoded_word_at(s_, i_, encoded)) {
            w.text = s_.substr(i_, encoded.length);
            i_ += encoded.length;
            return Word::found;
        }
        const std::string_view a = atom();
        if (a.empty()) {
            return Word::none;
        }
        w.text = a;
        return Word::found;
    }

    // obs-phrase: words, with dots and CFWS among them after the first. Takes the CFWS after it.
    bool phrase(std::vector<PhraseWord>& words, std::vector<std::string>& comments) {
        for (;;) {
            const std::size_t before = i_;
            if (!cfws(&comments)) {
                return false;
            }
            const bool space = i_ != before;
            if (!words.empty() && at('.')) {
                ++i_;
                words.push_back({PhraseWord::Kind::dot, ".", space});
                continue;
            }
            PhraseWord w;
            const Word found = word(w);
            if (found == Word::broken) {
                return false;
            }
            if (found == Word::none) {
                return true;
            }
            w.space_before = space;
            words.push_back(std::move(w));
        }
    }

    void add(std::string display, const std::vector<std::string>& comments, std::string address,
             std::size_t group) {
        std::vector<std::string> decoded;
        for (const std::string& c : comments) {
            decoded.push_back(tidy_name(decode_text(c, charsets_)));
        }
        out_.push_back({std::move(display), joined(decoded, " "), std::move(address), group});
    }

    // group from its ":": the members up to the ";" (or the end of the list, for a group left
    // open). Groups do not nest.
    bool group_list() {
        ++i_;
        const std::size_t group = ++groups_;
        for (;;) {
            if (!element(group)) {
                return false;
            }
            if (i_ == s_.size()) {
                return true;
            }
            if (at(';')) {
                ++i_;
                return cfws(nullptr) && (at_element_end(0) || unexpected());
            }
            ++i_;  // the comma
        }
    }

    // One element of a list: a mailbox, a group, a phrase alone, or nothing (the obsolete
    // syntax allows empty elements between commas). Ends at the element's end.
    bool element(std::size_t group) {
        std::vector<std::string> comments;
        if (!cfws(&comments)) {
            return false;
        }
        if (at_element_end(group)) {
            return true;
        }
        const std::size_t start = i_;
        std::string address;
        const AddrSpec result = addr_spec(address);
        if (result == AddrSpec::broken) {
            return false;
        }
        if (result == AddrSpec::found) {
            if (!cfws(&comments)) {
                return false;
            }
            if (at('<')) {
                // "jd@firma.cz <jd@firma.cz>": mail programs write an address unquoted where
                // the display name stands. It is taken as the display name, as written.
                const std::string_view written = s_.substr(start, i_ - start);
                std::string angle;
                if (!angle_addr(angle) || !cfws(&comments)) {
                    return false;
                }
                if (!at_element_end(group)) {
                    return unexpected();
                }
                add(tidy_name(decode_text(written, charsets_)), comments, std::move(angle), group);
                return true;
            }
            if (!at_element_end(group)) {
                return unexpected();
            }
            add("", comments, std::move(address), group);
            return true;
        }
        i_ = start;
        why_.clear();
        std::vector<PhraseWord> words;
        if (!phrase(words, comments)) {
            return false;
        }
        if (at('<')) {
            if (!angle_addr(address) || !cfws(&comments)) {
                return false;
            }
            if (!at_element_end(group)) {
                return unexpected();
            }
            add(tidy_name(decode_phrase(words, charsets_)), comments, std::move(address), group);
            return true;
        }
        if (words.empty()) {
            return unexpected();
        }
        if (at(':') && group == 0) {
            return group_list();
        }
        if (!at_element_end(group)) {
            return unexpected();
        }
        add(tidy_name(decode_phrase(words, charsets_)), comments, "", group);
        return true;
    }
};

}  // namespace

bool read_address_list(std::string_view list, const Charsets& charsets,
                       std::vector<ListedAddress>& out, std::string& why) {
    out.clear();
    ListReader reader(list, charsets, out);
    const bool whole = reader.read_list();
    why = whole ? std::string() : reader.why();
    return whole;
}

bool first_address(std::string_view list, const Charsets& charsets, std::string& name,
                   std::string& address, std::string& why) {
    name.clear();
    address.clear();
    std::vector<ListedAddress> listed;
    std::string broken;
    const bool whole = read_address_list(list, charsets, listed, broken);
    std::vector<std::string> names;  // the phrases before the address, and its own name
    std::size_t names_group = 0;
    for (const ListedAddress& a : listed) {
        if (a.group != names_group) {
            names.clear();  // a phrase joins only a mailbox of its own list
            names_group = a.group;
        }
        if (a.address.empty()) {
            names.push_back(a.display);
            continue;
        }
        if (has_control(a.address)) {
            why = "adresa obsahuje řídicí znaky";
            return false;
        }
        if (!valid_utf8(a.address)) {
            why = "adresa není v UTF-8";
            return false;
        }
        names.push_back(a.display.empty() ? a.comment : a.display);
        name = joined(names, ", ");
        if (same_ascii_letters(name, a.address)) {
            name.clear();
        }
        address = a.address;
        why.clear();
        return true;
    }
    why = whole ? "nemá žádnou adresu" : broken;
    return false;
}
