#include "sync/plan.h"

#include <deque>
#include <unordered_map>

namespace {

// The entries not yet paired, by their text hash, each hash's in slot order: identical entries
// are paired in the order they stand, which the book keeps.
class FreeEntries {
  public:
    explicit FreeEntries(const std::vector<std::uint64_t>& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            by_hash_[entries[i]].push_back(static_cast<int>(i));
        }
    }
    int take(std::uint64_t hash) {
        const auto it = by_hash_.find(hash);
        if (it == by_hash_.end() || it->second.empty()) {
            return -1;
        }
        const int entry = it->second.front();
        it->second.pop_front();
        return entry;
    }
    // The ones left, in slot order.
    std::vector<int> left(std::size_t count) const {
        std::vector<bool> free(count, false);
        for (const auto& [hash, list] : by_hash_) {
            for (const int i : list) {
                free[static_cast<std::size_t>(i)] = true;
            }
        }
        std::vector<int> out;
        for (std::size_t i = 0; i < count; ++i) {
            if (free[i]) {
                out.push_back(static_cast<int>(i));
            }
        }
        return out;
    }

  private:
    std::unordered_map<std::uint64_t, std::deque<int>> by_hash_;
};

enum class Side { unchanged, changed, gone };

void load(FolderCard& card, const CardLoader& loader) {
    if (!card.loaded) {
        loader(card);
        card.loaded = true;
    }
}

// Pairs each old pair with its entry: by the texts the entry is known by, then, for an edit
// that may not have been written, by the texts it had.
void find_entries(const SyncState& state, FreeEntries& free, std::vector<PlannedPair>& pairs) {
    for (std::size_t i = 0; i < state.pairs.size(); ++i) {
        pairs[i].old = static_cast<int>(i);
        pairs[i].entry = free.take(state.pairs[i].identity());
    }
    for (std::size_t i = 0; i < state.pairs.size(); ++i) {
        if (pairs[i].entry < 0 && state.pairs[i].has_now) {
            pairs[i].entry = free.take(state.pairs[i].entry);
        }
    }
}

// Pairs each old pair with its card: by its file name, or by its UID in another file.
void find_cards(const SyncState& state, std::vector<FolderCard>& cards, const CardLoader& loader,
                std::vector<PlannedPair>& pairs, std::vector<bool>& card_used) {
    std::unordered_map<std::string, int> by_file;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        by_file.emplace(cards[i].file, static_cast<int>(i));
    }
    for (PlannedPair& p : pairs) {
        const auto it = by_file.find(state.pairs[static_cast<std::size_t>(p.old)].file);
        if (it != by_file.end() && !card_used[static_cast<std::size_t>(it->second)]) {
            p.card = it->second;
            card_used[static_cast<std::size_t>(it->second)] = true;
        }
    }
    std::unordered_map<std::string, int> free_by_uid;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!card_used[i]) {
            load(cards[i], loader);
            if (cards[i].readable && !cards[i].uid.empty()) {
                free_by_uid.emplace(cards[i].uid, static_cast<int>(i));
            }
        }
    }
    for (PlannedPair& p : pairs) {
        const SyncPair& old = state.pairs[static_cast<std::size_t>(p.old)];
        if (p.card >= 0 || old.uid.empty()) {
            continue;
        }
        const auto it = free_by_uid.find(old.uid);
        if (it != free_by_uid.end() && !card_used[static_cast<std::size_t>(it->second)]) {
            p.card = it->second;
            card_used[static_cast<std::size_t>(it->second)] = true;
        }
    }
}

Side card_side(const SyncPair& old, FolderCard* card, const CardLoader& loader, bool& skipped) {
    if (card == nullptr) {
        return Side::gone;
    }
    if (card->facts == old.facts && !card->loaded) {
        return Side::unchanged;  // the file system says so: the card is not read
    }
    load(*card, loader);
    if (!card->readable) {
        skipped = true;
        return Side::unchanged;
    }
    return card->content == old.card ? Side::unchanged : Side::changed;
}

// The decision for an old pair, from what each side did since the last sync.
void decide(PlannedPair& p, Side book, Side folder, std::uint64_t entry_hash,
            const FolderCard* card, Prefer prefer, const WrittenCards& written) {
    // Sides that changed to the same texts agree: the state learns it, nothing is written (a
    // sync interrupted after writing one side ends here when run again).
    const bool agree =
        card != nullptr && card->loaded && card->readable && p.entry >= 0 &&
        (card->mapped == entry_hash || written.count({card->content, entry_hash}) != 0);
    if (book == Side::unchanged && folder == Side::changed) {
        p.book = agree ? BookAction::none : BookAction::take_card;
    } else if (book == Side::changed && folder == Side::unchanged) {
        p.folder = FolderAction::merge;
    } else if (book == Side::changed && folder == Side::changed && !agree) {
        if (prefer == Prefer::book) {
            p.folder = FolderAction::merge;
        } else if (prefer == Prefer::folder) {
            p.book = BookAction::take_card;
        } else {
            p.conflict = true;
        }
    } else if (book == Side::unchanged && folder == Side::gone) {
        p.book = BookAction::remove;
    } else if (book == Side::changed && folder == Side::gone) {
        p.folder = FolderAction::again;
    } else if (book == Side::gone && folder == Side::unchanged) {
        p.folder = FolderAction::remove;
    } else if (book == Side::gone && folder == Side::changed) {
        p.book = BookAction::from_card;
        p.came_back = true;
    }
}

}  // namespace

Plan plan_sync(const SyncState& state, const std::vector<std::uint64_t>& entries,
               std::vector<FolderCard>& cards, const CardLoader& loader, Prefer prefer,
               const WrittenCards& written) {
    Plan plan;
    std::vector<PlannedPair> pairs(state.pairs.size());
    FreeEntries free(entries);
    std::vector<bool> card_used(cards.size(), false);
    find_entries(state, free, pairs);
    find_cards(state, cards, loader, pairs, card_used);

    for (PlannedPair& p : pairs) {
        const SyncPair& old = state.pairs[static_cast<std::size_t>(p.old)];
        FolderCard* card = p.card >= 0 ? &cards[static_cast<std::size_t>(p.card)] : nullptr;
        const Side folder = card_side(old, card, loader, p.skipped);
        if (p.skipped) {
            plan.pairs.push_back(p);  // kept as the last sync left it
            continue;
        }
        // An entry gone, its card there: an entry with the card's texts is that entry (written
        // back by a sync that did not get to its state, or come back another way).
        if (p.entry < 0 && card != nullptr && folder == Side::changed) {
            p.entry = free.take(card->mapped);
        }
        const Side book = p.entry < 0 ? Side::gone
                          : entries[static_cast<std::size_t>(p.entry)] == old.entry
                              ? Side::unchanged
                              : Side::changed;
        if (book == Side::gone && folder == Side::gone) {
            continue;  // deleted on both sides: the pair goes
        }
        decide(p, book, folder, p.entry >= 0 ? entries[static_cast<std::size_t>(p.entry)] : 0, card,
               prefer, written);
        plan.pairs.push_back(p);
    }

    // What is new on either side: a card equal to an entry is that entry's, the rest is new on
    // the other side.
    std::vector<int> new_cards;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (card_used[i]) {
            continue;
        }
        load(cards[i], loader);
        if (!cards[i].readable) {
            plan.unreadable.push_back(static_cast<int>(i));
            continue;
        }
        PlannedPair p;
        p.card = static_cast<int>(i);
        p.first = true;
        p.entry = free.take(cards[i].mapped);
        if (p.entry < 0) {
            new_cards.push_back(static_cast<int>(i));
        } else {
            plan.pairs.push_back(p);
        }
    }
    for (const int entry : free.left(entries.size())) {
        PlannedPair p;
        p.entry = entry;
        p.folder = FolderAction::create;
        plan.pairs.push_back(p);
    }
    for (const int card : new_cards) {
        PlannedPair p;
        p.card = card;
        p.first = true;
        p.book = BookAction::from_card;
        plan.pairs.push_back(p);
    }
    return plan;
}
