#include "adresar-tool/sync/new_card_names.h"

#include "formats/vcard/vcard_write.h"

NewCardNames::NewCardNames(const FolderCards& cards, const SyncState& state) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        taken_.emplace(cards.file(i));
    }
    for (const SyncPair& p : state.pairs) {
        taken_.emplace(state.file(p));
    }
}

std::string NewCardNames::uid_for(std::uint64_t entry_texts) {
    for (unsigned nth = 1;; ++nth) {
        std::string uid = entry_uid(entry_texts, nth);
        if (taken_.insert(uid + ".vcf").second) {
            return uid;
        }
    }
}
