#include "formats/mail/alias_write.h"

#include "base/fold.h"

namespace {

bool ascii_alphanumeric(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// Letters and digits of the folded text, each run of anything else one "-" between them.
std::string key_from(std::string_view text) {
    const std::string folded = fold(text);
    std::string key;
    bool gap = false;
    for (const char ch : folded) {
        if (!ascii_alphanumeric(ch)) {
            gap = !key.empty();
            continue;
        }
        if (gap) {
            key += '-';
            gap = false;
        }
        key += ch;
    }
    return key;
}

// An RFC 5322 special, which a display name may hold only quoted; the dot of a title
// ("Ing.") mutt takes as it is.
bool mail_special(char ch) {
    for (const char s : std::string_view("()<>[]:;@\\,\"")) {
        if (ch == s) {
            return true;
        }
    }
    return false;
}

// Characters mutt's configuration parser takes for its own: quotes, a command's output
// (backtick), a variable ("$"), a comment, the end of a command, an escape.
bool mutt_meta(char ch) {
    for (const char s : std::string_view("`$'\"#;\\")) {
        if (ch == s) {
            return true;
        }
    }
    return false;
}

void append_escaped_for_mutt(std::string& out, std::string_view text) {
    for (const char ch : text) {
        if (mutt_meta(ch)) {
            out += '\\';
        }
        out += ch;
    }
}

}  // namespace

std::string alias_key_of(const Contact& c) {
    std::string key = key_from(c.text[field::jmeno] + " " + c.text[field::prijmeni]);
    if (key.empty()) {
        const std::string& email = c.text[field::email];
        key = key_from(std::string_view(email).substr(0, email.find('@')));
    }
    return key.empty() ? std::string("kontakt") : key;
}

std::string AliasKeys::next(const Contact& c) {
    const std::string base = alias_key_of(c);
    std::string key = base;
    for (unsigned n = 2; taken_.contains(key); ++n) {
        key = base + std::to_string(n);
    }
    taken_.insert(key);
    return key;
}

bool write_alias(std::string& out, std::string_view key, const Contact& c) {
    const std::string& email = c.text[field::email];
    if (email.empty()) {
        return false;
    }
    out += "alias ";
    out += key;
    out += ' ';
    const std::string name = full_name(c);
    if (!name.empty()) {
        bool quoted = false;
        for (const char ch : name) {
            quoted = quoted || mail_special(ch);
        }
        // A name with a special is a quoted string, its quotes and backslashes escaped; mutt
        // then takes the escapes of the whole line off once more.
        std::string phrase;
        if (quoted) {
            phrase += '"';
            for (const char ch : name) {
                if (ch == '"' || ch == '\\') {
                    phrase += '\\';
                }
                phrase += ch;
            }
            phrase += '"';
        } else {
            phrase = name;
        }
        append_escaped_for_mutt(out, phrase);
        out += ' ';
    }
    out += '<';
    append_escaped_for_mutt(out, email);
    out += ">\n";
    return true;
}
