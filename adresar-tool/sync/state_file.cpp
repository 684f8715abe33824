#include "adresar-tool/sync/state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"
#include "platform/folder.h"

namespace {

constexpr std::size_t most_state = std::size_t{1} << 26;  // far beyond 32,767 pairs

bool told(const platform::FileResult& r, const std::string& what) {
    if (!r.ok) {
        tell(what + " " + looked_at(r.path) + ": " + r.reason);
    }
    return !r.ok;
}

bool read_named_state(const std::string& name, SyncState& state, bool& found) {
    found = false;
    platform::FileFacts facts;
    if (told(platform::file_facts(name.c_str(), facts), "nelze zjistit údaje o")) {
        return false;
    }
    if (!facts.exists) {
        return true;
    }
    std::string bytes;
    bool too_big = false;
    if (told(platform::read_small_file(name.c_str(), most_state, bytes, too_big), "nelze číst")) {
        return false;
    }
    std::string why = too_big ? "příliš velký" : "";
    if (too_big || !read_state(bytes, state, why)) {
        tell("stav synchronizace " + looked_at(name) + " je poškozený: " + why +
             " (smažete-li ho, příští sync bude jako první: nic nesmaže, shodné karty a položky "
             "spáruje)");
        return false;
    }
    found = true;
    return true;
}

}  // namespace

bool SyncLock::take() {
    return !told(file_.open(sync_lock_name), "nelze zamknout");
}

bool read_state_file(const std::string& folder, SyncState& state, bool& found) {
    const std::string name = state_file_name(folder);
    if (!read_named_state(name, state, found)) {
        return false;
    }
    if (found && state.folder != folder) {
        tell("stav synchronizace " + looked_at(name) + " patří ke složce " + state.folder +
             ", ne k " + folder);
        return false;
    }
    if (!found) {
        state = SyncState{};
        state.folder = folder;
    }
    return true;
}

bool write_state_file(const std::string& folder,
                      const std::function<void(StateWriter& writer)>& pairs) {
    const std::string name = state_file_name(folder);
    platform::Replacement replacement;
    // New, it is readable by its owner alone; an existing one keeps its bits.
    if (told(replacement.begin(name.c_str()), "nelze zapsat")) {
        return false;
    }
    int failure = 0;  // the errno of the first write that failed
    StateWriter writer(folder, [&](std::string_view piece) {
        errno = 0;
        if (failure == 0 &&
            std::fwrite(piece.data(), 1, piece.size(), replacement.stream()) != piece.size()) {
            failure = errno != 0 ? errno : EIO;
        }
    });
    pairs(writer);
    writer.end();
    if (failure != 0) {
        tell("nelze zapsat " + looked_at(replacement.temporary_name()) + ": " +
             std::strerror(failure));
        return false;
    }
    return !told(replacement.commit(), "nelze uložit");
}

bool state_files(std::vector<std::string>& names) {
    names.clear();
    return !told(platform::list_folder(".",
                                       [&](const std::string& name) {
                                           if (is_state_file_name(name)) {
                                               names.push_back(name);
                                           }
                                       }),
                 "nelze číst složku");
}

bool change_states(const std::function<bool(SyncState& state)>& change) {
    std::vector<std::string> names;
    if (!state_files(names)) {
        return false;
    }
    for (const std::string& name : names) {
        SyncState state;
        bool found = false;
        if (!read_named_state(name, state, found)) {
            return false;
        }
        if (!found || state_file_name(state.folder) != name) {
            continue;  // gone meanwhile, or another folder's: no sync reads it under this name
        }
        if (change(state) && !write_state_file(state.folder, [&](StateWriter& writer) {
                for (const SyncPair& pair : state.pairs) {
                    writer.add(state, pair);
                }
            })) {
            return false;
        }
    }
    return true;
}

bool texts_rank(std::int32_t slot, const polozka& pol, std::size_t& rank) {
    const std::uint64_t texts = text_hash(pol);
    rank = 0;
    return !told(Book().read_entries([&](std::int32_t s, const polozka& other) {
        if (s == slot) {
            return false;
        }
        rank += text_hash(other) == texts ? 1 : 0;
        return true;
    }));
}

int pair_known_as(const SyncState& state, std::uint64_t texts, std::size_t rank) {
    // By the texts the entry is known by; else by those it had before an edit that was noted
    // and never written.
    for (const bool unwritten : {false, true}) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < state.pairs.size(); ++i) {
            const SyncPair& pair = state.pairs[i];
            const std::uint64_t known = unwritten && pair.has_now ? pair.entry : pair.identity();
            if (known == texts && seen++ == rank) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

bool note_edit(std::int32_t slot, const polozka& before, const polozka& after) {
    std::vector<std::string> names;
    if (!state_files(names)) {
        return false;
    }
    // The entry is the how-manyth with its texts: identical entries are paired in order.
    std::size_t rank = 0;
    if (names.empty() || !texts_rank(slot, before, rank)) {
        return names.empty();
    }
    return change_states([&](SyncState& state) {
        const int i = pair_known_as(state, text_hash(before), rank);
        if (i < 0) {
            return false;
        }
        SyncPair& pair = state.pairs[static_cast<std::size_t>(i)];
        pair.has_now = true;
        pair.now = text_hash(after);
        return true;
    });
}

namespace {

constexpr std::string_view written_header = "adresar-tool sync-written 1";

std::string written_name(const std::string& folder) {
    return state_file_name(folder) + ".written";
}

std::string hex16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

bool write_written_cards(const std::string& folder, const WrittenCards& written) {
    std::string bytes(written_header);
    bytes += '\n';
    for (const auto& [card, entry] : written) {
        bytes += hex16(card) + "\t" + hex16(entry) + "\n";
    }
    bytes += "end\t" + std::to_string(written.size()) + "\n";
    const std::string name = written_name(folder);
    platform::Replacement replacement;
    if (told(replacement.begin(name.c_str()), "nelze zapsat")) {
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), replacement.stream()) != bytes.size()) {
        tell("nelze zapsat " + looked_at(replacement.temporary_name()) + ": " +
             std::strerror(errno));
        return false;
    }
    return !told(replacement.commit(), "nelze uložit");
}

bool read_written_cards(const std::string& folder, WrittenCards& written) {
    written.clear();
    const std::string name = written_name(folder);
    platform::FileFacts facts;
    if (told(platform::file_facts(name.c_str(), facts), "nelze zjistit údaje o")) {
        return false;
    }
    if (!facts.exists) {
        return true;
    }
    std::string bytes;
    bool too_big = false;
    if (told(platform::read_small_file(name.c_str(), most_state, bytes, too_big), "nelze číst")) {
        return false;
    }
    // Only a whole file counts: one cut short or damaged is no knowledge, and is passed over.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> lines;
    std::size_t at = 0;
    bool whole = false;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            break;
        }
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        unsigned long long card = 0;
        unsigned long long entry = 0;
        unsigned long count = 0;
        if (lines.empty() && line == written_header) {
            continue;
        }
        if (std::sscanf(line.c_str(), "end\t%lu", &count) == 1) {
            whole = count == lines.size() && at == bytes.size();
            break;
        }
        if (line.size() != 33 || std::sscanf(line.c_str(), "%16llx\t%16llx", &card, &entry) != 2) {
            break;
        }
        lines.emplace_back(card, entry);
    }
    if (whole && bytes.rfind(written_header, 0) == 0) {
        written.insert(lines.begin(), lines.end());
    }
    return true;
}

void forget_written_cards(const std::string& folder) {
    platform::FolderWriter here(".");
    (void)here.remove(written_name(folder));
}
