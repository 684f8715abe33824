#include "adresar-tool/sync/folder_cards.h"

#include "adresar-tool/say.h"
#include "platform/folder.h"

namespace {

constexpr std::size_t most_card = std::size_t{32} << 20;  // a card with a large PHOTO

bool is_card_name(const std::string& name) {
    return name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".vcf") == 0;
}

}  // namespace

bool scan_folder(const std::string& folder, std::vector<FolderCard>& cards) {
    cards.clear();
    std::vector<std::string> names;
    const platform::FileResult listed =
        platform::list_folder(folder.c_str(), [&](const std::string& name) {
            if (is_card_name(name)) {
                names.push_back(name);
            }
        });
    if (!listed.ok) {
        tell("nelze číst složku " + listed.path + ": " + listed.reason);
        return false;
    }
    cards.reserve(names.size());
    for (std::string& name : names) {
        platform::FileFacts facts;
        const platform::FileResult looked =
            platform::file_facts((folder + "/" + name).c_str(), facts);
        if (!looked.ok) {
            tell("nelze zjistit údaje o " + looked.path + ": " + looked.reason);
            return false;
        }
        if (!facts.exists || !facts.regular) {
            continue;  // gone meanwhile, or a folder named like a card
        }
        FolderCard card;
        card.file = std::move(name);
        card.facts = {static_cast<std::uint64_t>(facts.size), facts.mtime_ns, facts.inode};
        cards.push_back(std::move(card));
    }
    return true;
}

bool read_folder_card(const std::string& folder, const std::string& file, std::string& bytes,
                      ReadCard& card, std::string& why) {
    bool too_big = false;
    const platform::FileResult read =
        platform::read_small_file((folder + "/" + file).c_str(), most_card, bytes, too_big);
    if (!read.ok) {
        why = "nelze číst: " + read.reason;
        return false;
    }
    if (too_big) {
        why = "větší než " + std::to_string(most_card >> 20) + " MiB";
        return false;
    }
    return read_card(bytes, card, why);
}

void load_folder_card(const std::string& folder, FolderCard& card) {
    std::string bytes;
    ReadCard read;
    card.readable = read_folder_card(folder, card.file, bytes, read, card.problem);
    card.content = bytes_hash(bytes);
    if (card.readable) {
        card.mapped = text_hash(read.record);
        card.uid = read.uid;
    }
}
