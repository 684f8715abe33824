#include "sync/plan.h"

#include <algorithm>

#include "sync/plan_merges.h"

namespace {

// The entries not yet paired, by their text hash, each hash's in slot order: identical entries
// are paired in the order they stand, which the book keeps. The slots sorted by hash: a book has
// tens of thousands of entries, and a table of lists would hold many times their hashes.
class FreeEntries {
  public:
    explicit FreeEntries(const std::vector<std::uint64_t>& entries)
        : hashes_(entries), by_hash_(entries.size()), taken_(entries.size(), false) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            by_hash_[i] = static_cast<std::uint32_t>(i);
        }
        std::stable_sort(by_hash_.begin(), by_hash_.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return hashes_[a] < hashes_[b]; });
    }
    int take(std::uint64_t hash) {
        auto it =
            std::lower_bound(by_hash_.begin(), by_hash_.end(), hash,
                             [&](std::uint32_t i, std::uint64_t h) { return hashes_[i] < h; });
        for (; it != by_hash_.end() && hashes_[*it] == hash; ++it) {
            if (!taken_[*it]) {
                taken_[*it] = true;
                return static_cast<int>(*it);
            }
        }
        return -1;
    }
    // The ones left, in slot order.
    std::vector<int> left() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < taken_.size(); ++i) {
            if (!taken_[i]) {
                out.push_back(static_cast<int>(i));
            }
        }
        return out;
    }

  private:
    const std::vector<std::uint64_t>& hashes_;
    std::vector<std::uint32_t> by_hash_;
    std::vector<bool> taken_;
};

// Some of the folder's cards, found by a name (the file's, or the UID) that name gives for a
// card's number: their numbers sorted by it, the first of a name found.
template <typename Name>
class CardsByName {
  public:
    CardsByName(std::vector<std::uint32_t> cards, Name name)
        : cards_(std::move(cards)), name_(std::move(name)) {
        std::stable_sort(cards_.begin(), cards_.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return name_(a) < name_(b); });
    }
    // The card of that name, or -1.
    int find(std::string_view name) const {
        const auto it = std::lower_bound(
            cards_.begin(), cards_.end(), name,
            [&](std::uint32_t card, std::string_view n) { return name_(card) < n; });
        return it != cards_.end() && name_(*it) == name ? static_cast<int>(*it) : -1;
    }

  private:
    std::vector<std::uint32_t> cards_;
    Name name_;
};

enum class Side { unchanged, changed, gone };

void load(FolderCards& cards, std::size_t i, const CardLoader& loader) {
    if (!cards[i].loaded) {
        loader(cards[i], cards.file(i));
        cards[i].loaded = true;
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
void find_cards(const SyncState& state, FolderCards& cards, const CardLoader& loader,
                std::vector<PlannedPair>& pairs, std::vector<bool>& card_used) {
    std::vector<std::uint32_t> all(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        all[i] = static_cast<std::uint32_t>(i);
    }
    const CardsByName by_file(std::move(all), [&](std::uint32_t i) { return cards.file(i); });
    for (PlannedPair& p : pairs) {
        const int card = by_file.find(state.file(state.pairs[static_cast<std::size_t>(p.old)]));
        if (card >= 0 && !card_used[static_cast<std::size_t>(card)]) {
            p.card = card;
            card_used[static_cast<std::size_t>(card)] = true;
        }
    }
    // The cards no pair has by its file are read: a card moved to another file keeps its UID.
    std::vector<std::uint32_t> unused;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!card_used[i]) {
            load(cards, i, loader);
            if (cards[i].readable && !cards[i].uid().empty()) {
                unused.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    if (unused.empty()) {
        return;
    }
    const CardsByName by_uid(std::move(unused), [&](std::uint32_t i) { return cards[i].uid(); });
    for (PlannedPair& p : pairs) {
        const std::string_view uid = state.uid(state.pairs[static_cast<std::size_t>(p.old)]);
        if (p.card >= 0 || uid.empty()) {
            continue;
        }
        const int card = by_uid.find(uid);
        if (card >= 0 && !card_used[static_cast<std::size_t>(card)]) {
            p.card = card;
            card_used[static_cast<std::size_t>(card)] = true;
        }
    }
}

Side card_side(const SyncPair& old, FolderCards& cards, int card, const CardLoader& loader,
               bool& skipped) {
    if (card < 0) {
        return Side::gone;
    }
    const auto i = static_cast<std::size_t>(card);
    if (cards[i].facts == old.facts && !cards[i].loaded) {
        return Side::unchanged;  // the file system says so: the card is not read
    }
    load(cards, i, loader);
    if (!cards[i].readable) {
        skipped = true;
        return Side::unchanged;
    }
    return cards[i].content == old.card ? Side::unchanged : Side::changed;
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
               FolderCards& cards, const CardLoader& loader, Prefer prefer,
               const WrittenCards& written) {
    Plan plan;
    plan.gone.paired = state.pairs.size();
    std::vector<PlannedPair> pairs(state.pairs.size());
    FreeEntries free(entries);
    std::vector<bool> card_used(cards.size(), false);
    find_entries(state, free, pairs);
    find_cards(state, cards, loader, pairs, card_used);

    // The old pairs decided in place, those deleted on both sides dropped: a book's worth of
    // them is held once.
    std::size_t kept = 0;
    for (PlannedPair& p : pairs) {
        const SyncPair& old = state.pairs[static_cast<std::size_t>(p.old)];
        const Side folder = card_side(old, cards, p.card, loader, p.skipped);
        const FolderCard* card = p.card >= 0 ? &cards[static_cast<std::size_t>(p.card)] : nullptr;
        if (p.skipped) {
            plan.gone.entries += p.entry < 0 ? 1 : 0;
            pairs[kept++] = p;  // kept as the last sync left it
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
        plan.gone.cards += folder == Side::gone ? 1 : 0;
        plan.gone.entries += book == Side::gone ? 1 : 0;
        if (book == Side::gone && folder == Side::gone) {
            continue;  // deleted on both sides: the pair goes
        }
        decide(p, book, folder, p.entry >= 0 ? entries[static_cast<std::size_t>(p.entry)] : 0, card,
               prefer, written);
        pairs[kept++] = p;
    }
    pairs.resize(kept);
    plan.pairs = std::move(pairs);
    settle_merges(state, plan);

    // What is new on either side: a card equal to an entry is that entry's, the rest is new on
    // the other side.
    std::vector<int> new_cards;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (card_used[i]) {
            continue;
        }
        load(cards, i, loader);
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
    for (const int entry : free.left()) {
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

bool FolderCards::add(std::string_view file, CardFacts facts) {
    FolderCard card;
    if (!names_.add(file, card.file)) {
        return false;
    }
    card.facts = facts;
    cards_.push_back(std::move(card));
    return true;
}
