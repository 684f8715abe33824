#include "adresar-tool/sync/folder_cards.h"

#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace {

constexpr std::size_t most_card = std::size_t{32} << 20;  // a card with a large PHOTO

}  // namespace

bool scan_folder(const std::string& folder, FolderCards& cards) {
    cards = FolderCards{};
    // Each card's facts as it is listed: the names are not held apart on the way.
    std::string path = folder + "/";
    const std::size_t stem = path.size();
    platform::FileResult looked = platform::file_ok();
    bool fit = true;
    const platform::FileResult listed =
        platform::list_folder(folder.c_str(), [&](const std::string& name) {
            if (!looked.ok || !fit || !is_card_file_name(name)) {
                return;
            }
            path.resize(stem);
            path += name;
            platform::FileFacts facts;
            looked = platform::file_facts(path.c_str(), facts);
            if (looked.ok && facts.exists && facts.regular) {  // not gone, not a folder
                fit = cards.add(name, CardFacts::of(static_cast<std::uint64_t>(facts.size),
                                                    facts.mtime_ns, facts.inode));
            }
        });
    if (!listed.ok) {
        tell("nelze číst složku " + looked_at(listed.path) + ": " + listed.reason);
        return false;
    }
    if (!looked.ok) {
        tell("nelze zjistit údaje o " + looked_at(looked.path) + ": " + looked.reason);
        return false;
    }
    if (!fit) {
        tell("složka " + looked_at(folder) + " má příliš mnoho karet");
        return false;
    }
    return true;
}

bool read_folder_card(const std::string& folder, std::string_view file, std::string& bytes,
                      ReadCard& card, std::string& why) {
    std::string path = folder + "/";
    path += file;
    bool too_big = false;
    const platform::FileResult read =
        platform::read_small_file(path.c_str(), most_card, bytes, too_big);
    if (!read.ok) {
        why = "nelze číst: " + read.reason;
        return false;
    }
    if (too_big) {
        why = "větší než " + std::to_string(most_card >> 20) + " MiB";
        return false;
    }
    return read_card(bytes, platform::system_charsets(), card, why);
}
