#include "formats/vcard/vcard_property.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace {

char upper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char ch) { return upper(ch); });
    return out;
}

// Each byte of a name upper-case, and 0 for a byte no name holds.
constexpr std::array<char, 256> name_byte = [] {
    std::array<char, 256> t{};
    for (const char ch : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_")) {
        t[static_cast<unsigned char>(ch)] = ch;
    }
    for (char ch = 'a'; ch <= 'z'; ++ch) {
        t[static_cast<unsigned char>(ch)] = static_cast<char>(ch - 'a' + 'A');
    }
    return t;
}();

bool is_encoding(std::string_view value) {
    for (const char* e : {"QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"}) {
        if (same_ascii_letters(value, e)) {
            return true;
        }
    }
    return false;
}

// The name as the property's, upper-case; false with why when it is no name.
bool take_name(std::string_view name, VcardProperty& property, std::string& why) {
    name = without_blanks(name);
    property.name.resize(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        property.name[i] = name_byte[static_cast<unsigned char>(name[i])];
        if (property.name[i] == 0) {
            break;
        }
    }
    if (name.empty() || property.name.find('\0') != std::string::npos) {
        why = "neplatný název vlastnosti „" + std::string(name.substr(0, 64)) + "“, nejde o vCard";
        return false;
    }
    return true;
}

// The next part of a head up to a semicolon outside quotes; rest moves past it.
std::string_view next_part(std::string_view& rest) {
    bool quoted = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '"') {
            quoted = !quoted;
        } else if (rest[i] == ';' && !quoted) {
            const std::string_view part = rest.substr(0, i);
            rest.remove_prefix(i + 1);
            return part;
        }
    }
    const std::string_view part = rest;
    rest = {};
    return part;
}

}  // namespace

std::string_view VcardProperty::param(std::string_view wanted) const {
    for (const auto& [key, text] : params) {
        if (key == wanted) {
            return text;
        }
    }
    return {};
}

bool VcardProperty::has_type(std::string_view type) const {
    for (const auto& [key, text] : params) {
        if (key != "TYPE") {
            continue;
        }
        // A list of types: TYPE=home,voice (quotes were taken off already).
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            if (same_ascii_letters(without_blanks(rest.substr(0, comma)), type)) {
                return true;
            }
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return false;
}

bool parse_property_head(std::string_view head, bool simple, VcardProperty& property,
                         std::string& why) {
    if (simple || head.find_first_of(";.\"") == std::string_view::npos) {
        return take_name(head, property, why);  // the usual head: a name alone
    }
    std::string_view rest = head;
    std::string_view name = next_part(rest);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        property.group.assign(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    if (!take_name(name, property, why)) {
        return false;
    }
    while (!rest.empty()) {
        const std::string_view param = without_blanks(next_part(rest));
        if (param.empty()) {
            continue;
        }
        const std::size_t equals = param.find('=');
        std::string key;
        std::string_view value;
        if (equals == std::string_view::npos) {
            key = is_encoding(param) ? "ENCODING" : "TYPE";  // 2.1's parameters without names
            value = param;
        } else {
            key = upper(without_blanks(param.substr(0, equals)));
            value = without_blanks(param.substr(equals + 1));
        }
        std::string unquoted;
        unquoted.reserve(value.size());
        for (const char c : value) {
            if (c != '"') {
                unquoted += c;
            }
        }
        property.params.emplace_back(std::move(key), std::move(unquoted));
    }
    return true;
}
