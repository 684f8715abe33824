#include "adresar-tool/contact.h"

#include <cstring>

#include "adresar-tool/cp852.h"

std::string_view field_label(std::size_t i) {
    std::string_view label = fields[i].label;
    return label.substr(0, label.size() - 1);
}

std::string_view stored_text(const polozka& pol, std::size_t i) {
    const char* text = reinterpret_cast<const char*>(&pol) + fields[i].offset;
    const void* end = std::memchr(text, '\0', fields[i].size);
    const std::size_t length = end != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                   : fields[i].size;
    return {text, length};
}

Contact contact_of(const polozka& pol) {
    Contact c;
    for (std::size_t i = 0; i < field_count; ++i) {
        c.text[i] = cp852_to_utf8(stored_text(pol, i));
    }
    return c;
}

std::string full_name(const Contact& c) {
    std::string name;
    for (const std::size_t i : {field::titul, field::jmeno, field::prijmeni}) {
        if (!c.text[i].empty()) {
            if (!name.empty()) {
                name += ' ';
            }
            name += c.text[i];
        }
    }
    return name;
}

bool has_control(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string one_line(std::string_view text, bool& changed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n' || ch == '\t') {
            changed = true;
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += ' ';
        } else {
            out += ch;
        }
    }
    const std::size_t start = out.find_first_not_of(' ');
    if (start == std::string::npos) {
        return {};
    }
    return out.substr(start, out.find_last_not_of(' ') - start + 1);
}

std::string shown(std::string_view utf8) {
    std::string out(utf8);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            ch = '?';
        }
    }
    return out;
}

polozka record_of(const Contact& c, std::vector<std::string>& warnings) {
    polozka pol{};
    for (std::size_t i = 0; i < field_count; ++i) {
        std::string text = c.text[i];
        std::string why;
        if (has_control(text)) {
            text = shown(text);
            why = "řídicí znaky nahrazeny „?“";
        }
        Cp852Loss loss;
        std::string bytes = utf8_to_cp852(text, loss);
        if (!loss.missing.empty()) {
            why += (why.empty() ? "" : "; ") +
                   std::string(
                       "znaky, které kódová stránka 852 nemá, "
                       "nahrazeny „?“: ") +
                   loss.missing;
        }
        if (loss.invalid > 0) {
            why += (why.empty() ? "" : "; ") + std::string(
                                                   "bajty, které nejsou UTF-8, "
                                                   "nahrazeny „?“");
        }
        if (bytes.size() > field_room(i)) {
            bytes.resize(field_room(i));
            why += (why.empty() ? "" : "; ") + std::string("zkráceno na ") +
                   std::to_string(field_room(i)) + " znaků: " + cp852_to_utf8(bytes);
        }
        if (!why.empty()) {
            warnings.push_back(std::string(field_label(i)) + ": " + why);
        }
        std::memcpy(field_text(pol, fields[i]), bytes.data(), bytes.size());
    }
    return pol;
}

bool same_texts(const polozka& a, const polozka& b) {
    for (std::size_t i = 0; i < field_count; ++i) {
        if (stored_text(a, i) != stored_text(b, i)) {
            return false;
        }
    }
    return true;
}

std::uint64_t text_hash(const polozka& pol) {
    // FNV-1a over the texts, each followed by its length, so that no text runs into the next.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < field_count; ++i) {
        const std::string_view text = stored_text(pol, i);
        for (const char ch : text) {
            h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ULL;
        }
        h = (h ^ text.size()) * 0x100000001b3ULL;
    }
    return h;
}
