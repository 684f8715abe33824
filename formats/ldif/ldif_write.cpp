#include "formats/ldif/ldif_write.h"

#include <string_view>

#include "formats/entry/base64_encode.h"
#include "formats/entry/written_entry.h"

namespace {

// RFC 2849's SAFE-STRING: ASCII without NUL, CR and LF, not starting with a space, a colon or
// "<", and (as it advises) not ending in a space.
bool safe_string(std::string_view value) {
    if (value.empty()) {
        return true;
    }
    if (value.front() == ' ' || value.front() == ':' || value.front() == '<' ||
        value.back() == ' ') {
        return false;
    }
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0 || c == '\r' || c == '\n' || c >= 0x80) {
            return false;
        }
    }
    return true;
}

void append_attribute(std::string& out, std::string_view name, std::string_view value) {
    if (value.empty()) {
        return;
    }
    out += name;
    if (safe_string(value)) {
        out += ": ";
        out += value;
    } else {
        out += ":: ";
        out += base64_encoded(value);
    }
    out += '\n';
}

// A value in a distinguished name (RFC 4514): the characters that have a meaning there
// escaped with a backslash.
std::string dn_value(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        const bool edge =
            (i == 0 && (ch == ' ' || ch == '#')) || (i + 1 == value.size() && ch == ' ');
        if (edge || ch == ',' || ch == '+' || ch == '"' || ch == '\\' || ch == '<' || ch == '>' ||
            ch == ';' || ch == '=') {
            out += '\\';
        }
        out += ch;
    }
    return out;
}

}  // namespace

void begin_ldif(std::string& out) {
    out += "version: 1\n\n";
}

void write_ldif(std::string& out, const Contact& c) {
    const std::string cn = name_or_stand_in(c);
    const std::string& mail = c.text[field::email];
    std::string dn = "cn=" + dn_value(cn);
    if (!mail.empty()) {
        dn += ",mail=" + dn_value(mail);
    }
    append_attribute(out, "dn", dn);
    for (const char* objectclass :
         {"top", "person", "organizationalPerson", "inetOrgPerson", "mozillaAbPersonAlpha"}) {
        out += "objectclass: ";
        out += objectclass;
        out += '\n';
    }
    append_attribute(out, "cn", cn);
    append_attribute(out, "givenName", c.text[field::jmeno]);
    append_attribute(out, "sn", c.text[field::prijmeni]);
    append_attribute(out, "personalTitle", c.text[field::titul]);
    append_attribute(out, "mail", mail);
    append_attribute(out, "homePhone", c.text[field::telefon]);
    append_attribute(out, "mobile", c.text[field::mobil]);
    append_attribute(out, "streetAddress", street_with_number(c));
    append_attribute(out, "postalCode", c.text[field::psc]);
    append_attribute(out, "homeurl", c.text[field::url]);
    out += '\n';
}
