#include "sync/state.h"

#include <cstring>

#include "base/hash.h"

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

// A count of pairs, in decimal digits.
bool parse_count(std::string_view text, std::size_t& value) {
    if (text.empty() || text.size() > 9) {
        return false;  // a state has far fewer pairs than a billion
    }
    value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::size_t>(ch - '0');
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

// A pair's line, its names unescaped into uid, file and into.
bool read_pair(const std::vector<std::string_view>& f, SyncPair& pair, std::string& uid,
               std::string& file, std::string& into) {
    into.clear();
    if (f.size() == 8 && (!unescape(f[7], into) || !is_card_file_name(into))) {
        return false;
    }
    if ((f.size() != 7 && f.size() != 8) || f[0] != "pair" || !parse_hex(f[1], pair.entry) ||
        !parse_hex(f[3], pair.card) || !parse_hex(f[4], pair.facts.hash) || !unescape(f[5], uid) ||
        !unescape(f[6], file) || !is_card_file_name(file)) {
        return false;
    }
    pair.has_now = f[2] != "-";
    return !pair.has_now || parse_hex(f[2], pair.now);
}

}  // namespace

CardFacts CardFacts::of(std::uint64_t size, std::int64_t mtime_ns, std::uint64_t inode) {
    // Each number mixed in whole (splitmix64's steps), so that no two facts a file system gives
    // in practice share a hash.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (const std::uint64_t word : {size, static_cast<std::uint64_t>(mtime_ns), inode}) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
        h ^= h >> 31;
    }
    return CardFacts{h};
}

bool same_hashes(const SyncPair& a, const SyncPair& b) {
    return a.entry == b.entry && a.has_now == b.has_now && (!a.has_now || a.now == b.now) &&
           a.card == b.card && a.facts == b.facts;
}

bool SyncState::add(SyncPair pair, std::string_view uid, std::string_view file,
                    std::string_view into) {
    if (!names_.add(file, pair.file)) {
        return false;
    }
    pair.has_into = false;
    if (!into.empty() && !merge_into(pair, into)) {
        return false;
    }
    // A UID that is the file's name without ".vcf", as the sync's own cards have it, is read
    // from the file's name rather than kept twice.
    if (file.size() > 4 && file.substr(file.size() - 4) == ".vcf" &&
        uid == file.substr(0, file.size() - 4)) {
        pair.uid = {pair.file.at, pair.file.size - 4};
    } else if (!names_.add(uid, pair.uid)) {
        return false;
    }
    pairs.push_back(pair);
    return true;
}

bool SyncState::merge_into(SyncPair& pair, std::string_view file) {
    if (!names_.add(file, pair.into)) {
        return false;
    }
    pair.has_into = true;
    return true;
}

bool read_state(std::string_view bytes, SyncState& state, std::string& why) {
    state = SyncState{};
    std::size_t number = 0;
    bool ended = false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            why = "řádek " + std::to_string(number + 1) + " nemá konec";
            state = SyncState{};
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
            // A path holds no NUL: the folder is one the sync can name to the system.
            ok = f.size() == 2 && f[0] == "folder" && unescape(f[1], state.folder) &&
                 !state.folder.empty() && state.folder.find('\0') == std::string::npos;
        } else if (f[0] == "end") {
            ok = f.size() == 2 && parse_count(f[1], count) && count == state.pairs.size();
            ended = true;
        } else {
            SyncPair pair;
            std::string uid;
            std::string file;
            std::string into;
            ok = read_pair(f, pair, uid, file, into) && state.add(pair, uid, file, into);
        }
        if (!ok) {
            why = "řádek " + std::to_string(number) + " je poškozený";
            state = SyncState{};
            return false;
        }
    }
    if (!ended) {
        why = "soubor nemá závěrečný řádek (je zkrácený)";
        state = SyncState{};
        return false;
    }
    return true;
}

StateWriter::StateWriter(std::string_view folder, std::function<void(std::string_view)> sink)
    : sink_(std::move(sink)), line_(header) {
    line_ += "\nfolder\t";
    escape_into(line_, folder);
    line_ += '\n';
    sink_(line_);
}

void StateWriter::add(const SyncPair& p, std::string_view uid, std::string_view file,
                      std::string_view into) {
    // Piece by piece: GCC 12 takes a chain of + for overlapping copies (-Wrestrict).
    line_ = "pair\t";
    line_ += hex(p.entry);
    line_ += '\t';
    line_ += p.has_now ? hex(p.now) : "-";
    line_ += '\t';
    line_ += hex(p.card);
    line_ += '\t';
    line_ += hex(p.facts.hash);
    line_ += '\t';
    escape_into(line_, uid);
    line_ += '\t';
    escape_into(line_, file);
    if (!into.empty()) {
        line_ += '\t';
        escape_into(line_, into);
    }
    line_ += '\n';
    sink_(line_);
    ++count_;
}

void StateWriter::end() {
    line_ = "end\t";
    line_ += std::to_string(count_);
    line_ += '\n';
    sink_(line_);
}

std::string write_state(const SyncState& state) {
    std::string out;
    StateWriter writer(state.folder, [&out](std::string_view piece) { out += piece; });
    for (const SyncPair& p : state.pairs) {
        writer.add(state, p);
    }
    writer.end();
    return out;
}

bool is_card_file_name(std::string_view name) {
#ifdef _WIN32
    // A backslash separates folders there too, and a colon names a drive or a stream.
    constexpr std::string_view not_in_a_name("/\\:\0", 4);
#else
    constexpr std::string_view not_in_a_name("/\0", 2);
#endif
    return name.size() > 4 && name.front() != '.' && name.substr(name.size() - 4) == ".vcf" &&
           name.find_first_of(not_in_a_name) == std::string_view::npos;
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
