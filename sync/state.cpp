#include "sync/state.h"

#include <cstring>

namespace {

constexpr std::string_view header = "adresar-tool sync 1";
constexpr std::string_view state_prefix = "adresar.sync-";
constexpr char hex_digits[] = "0123456789abcdef";

std::string hex(std::uint64_t value) {
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) {
        out[static_cast<std::size_t>(i)] = hex_digits[value & 0xF];
    }
    return out;
}

bool parse_hex(std::string_view text, std::uint64_t& value) {
    if (text.size() != 16) {
        return false;
    }
    value = 0;
    for (const char ch : text) {
        const char* at = std::strchr(hex_digits, ch);
        if (ch == '\0' || at == nullptr) {
            return false;
        }
        value = (value << 4) | static_cast<std::uint64_t>(at - hex_digits);
    }
    return true;
}

template <typename Number>
bool parse_decimal(std::string_view text, Number& value) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 19) {
        return false;
    }
    std::uint64_t n = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        n = n * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    if constexpr (std::is_signed_v<Number>) {
        value = negative ? -static_cast<Number>(n) : static_cast<Number>(n);
    } else {
        if (negative) {
            return false;
        }
        value = static_cast<Number>(n);
    }
    return true;
}

void escape_into(std::string& out, std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            out += "\\\\";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex_digits[c >> 4];
            out += hex_digits[c & 0xF];
        } else {
            out += ch;
        }
    }
}

bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                const char* hi = i + 1 < text.size() && text[i + 1] != '\0'
                                     ? std::strchr(hex_digits, text[i + 1])
                                     : nullptr;
                const char* lo = i + 2 < text.size() && text[i + 2] != '\0'
                                     ? std::strchr(hex_digits, text[i + 2])
                                     : nullptr;
                if (hi == nullptr || lo == nullptr) {
                    return false;
                }
                out += static_cast<char>((hi - hex_digits) * 16 + (lo - hex_digits));
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// The tab-separated fields of a line.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t tab = line.find('\t');
        out.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return out;
        }
        line.remove_prefix(tab + 1);
    }
}

bool read_pair(const std::vector<std::string_view>& f, SyncPair& pair) {
    if (f.size() != 9 || f[0] != "pair" || !parse_hex(f[1], pair.entry) ||
        !parse_hex(f[3], pair.card) || !parse_decimal(f[4], pair.facts.size) ||
        !parse_decimal(f[5], pair.facts.mtime_ns) || !parse_decimal(f[6], pair.facts.inode) ||
        !unescape(f[7], pair.uid) || !unescape(f[8], pair.file) || pair.file.empty()) {
        return false;
    }
    pair.has_now = f[2] != "-";
    return !pair.has_now || parse_hex(f[2], pair.now);
}

}  // namespace

bool read_state(std::string_view bytes, SyncState& state, std::string& why) {
    state = SyncState{};
    std::size_t number = 0;
    bool ended = false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            why = "řádek " + std::to_string(number + 1) + " nemá konec";
            return false;
        }
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        ++number;
        const std::vector<std::string_view> f = fields_of(line);
        std::size_t count = 0;
        bool ok = false;
        if (ended) {
            ok = false;
        } else if (number == 1) {
            ok = line == header;
        } else if (number == 2) {
            ok = f.size() == 2 && f[0] == "folder" && unescape(f[1], state.folder) &&
                 !state.folder.empty();
        } else if (f[0] == "end") {
            ok = f.size() == 2 && parse_decimal(f[1], count) && count == state.pairs.size();
            ended = true;
        } else {
            SyncPair pair;
            ok = read_pair(f, pair);
            state.pairs.push_back(std::move(pair));
        }
        if (!ok) {
            why = "řádek " + std::to_string(number) + " je poškozený";
            return false;
        }
    }
    if (!ended) {
        why = "soubor nemá závěrečný řádek (je zkrácený)";
        return false;
    }
    return true;
}

std::string write_state(const SyncState& state) {
    std::string out(header);
    out += "\nfolder\t";
    escape_into(out, state.folder);
    out += '\n';
    for (const SyncPair& p : state.pairs) {
        out += "pair\t" + hex(p.entry) + "\t" + (p.has_now ? hex(p.now) : "-") + "\t" +
               hex(p.card) + "\t" + std::to_string(p.facts.size) + "\t" +
               std::to_string(p.facts.mtime_ns) + "\t" + std::to_string(p.facts.inode) + "\t";
        escape_into(out, p.uid);
        out += '\t';
        escape_into(out, p.file);
        out += '\n';
    }
    out += "end\t" + std::to_string(state.pairs.size()) + "\n";
    return out;
}

std::uint64_t bytes_hash(std::string_view bytes) {
    // FNV-1a, then a final mix; byte order does not matter.
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (const char ch : bytes) {
        h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001B3ULL;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

std::string state_file_name(std::string_view folder) {
    return std::string(state_prefix) + hex(bytes_hash(folder));
}

bool is_state_file_name(std::string_view name) {
    std::uint64_t ignored = 0;
    return name.size() == state_prefix.size() + 16 &&
           name.substr(0, state_prefix.size()) == state_prefix &&
           parse_hex(name.substr(state_prefix.size()), ignored);
}
