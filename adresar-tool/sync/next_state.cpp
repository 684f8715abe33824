#include "adresar-tool/sync/next_state.h"

#include <functional>

#include "adresar-tool/sync/state_file.h"

namespace {

// A pair as the sync leaves it, handed on to be compared or written at once: its names are views
// into what the sync holds, and it is never kept.
struct PairAfter {
    SyncPair pair;  // its places mean nothing here: the names are beside it
    std::string_view uid;
    std::string_view file;
    std::string_view into;  // a pair kept as it was keeps the card it was merged into
};

PairAfter pair_after(const PlanInput& in, const SyncChanges& changes, int i) {
    const PlannedPair& p = in.plan.pairs[static_cast<std::size_t>(i)];
    const SyncPair* old = p.old >= 0 ? &in.state.pairs[static_cast<std::size_t>(p.old)] : nullptr;
    if (p.skipped || p.conflict || p.waits) {
        // As the last sync left it.
        return {*old, in.state.uid(*old), in.state.file(*old), in.state.into(*old)};
    }
    PairAfter s;
    const auto texts = changes.texts_after.find(i);
    s.pair.entry = texts != changes.texts_after.end()
                       ? texts->second
                       : in.book.hashes[static_cast<std::size_t>(p.entry)];
    const auto written = changes.cards.find(i);
    const auto c = static_cast<std::size_t>(p.card);
    const FolderCard* card = p.card >= 0 ? &in.cards[c] : nullptr;
    if (written != changes.cards.end()) {
        const CardOut& out = written->second;
        s.file = out.file;
        s.pair.card = out.content;
        s.pair.facts = out.facts;
        s.uid = !out.uid.empty()                  ? std::string_view(out.uid)
                : card != nullptr && card->loaded ? card->uid()
                : old != nullptr                  ? in.state.uid(*old)
                                                  : std::string_view();
    } else {
        s.file = in.cards.file(c);
        s.pair.card = card->loaded ? card->content : old->card;
        s.pair.facts = card->facts;
        s.uid = card->loaded ? card->uid() : in.state.uid(*old);
    }
    return s;
}

// Each pair as the sync leaves it, in the book's slot order after the rewrite: the entries
// kept, then those added, then the pairs of no entry that stay as they were (a card that cannot
// be read, a card waiting to be folded into another).
void each_pair_after(const PlanInput& in, const SyncChanges& changes,
                     const std::function<void(const PairAfter&)>& each) {
    std::vector<int> pair_of(in.book.hashes.size(), -1);
    for (std::size_t i = 0; i < in.plan.pairs.size(); ++i) {
        const PlannedPair& p = in.plan.pairs[i];
        if (p.entry >= 0) {
            pair_of[static_cast<std::size_t>(p.entry)] = static_cast<int>(i);
        }
    }
    for (const int i : pair_of) {
        if (i >= 0 && in.plan.pairs[static_cast<std::size_t>(i)].book != BookAction::remove) {
            each(pair_after(in, changes, i));
        }
    }
    for (const int i : changes.added_for) {
        each(pair_after(in, changes, i));
    }
    for (std::size_t i = 0; i < in.plan.pairs.size(); ++i) {
        const PlannedPair& p = in.plan.pairs[i];
        if (p.entry < 0 && (p.skipped || p.waits)) {
            each(pair_after(in, changes, static_cast<int>(i)));
        }
    }
}

}  // namespace

bool write_next_state(const PlanInput& in, const SyncChanges& changes, bool state_found) {
    std::size_t count = 0;
    bool same = state_found;
    each_pair_after(in, changes, [&](const PairAfter& p) {
        if (same && count < in.state.pairs.size()) {
            const SyncPair& old = in.state.pairs[count];
            same = same_hashes(p.pair, old) && p.uid == in.state.uid(old) &&
                   p.file == in.state.file(old) && p.into == in.state.into(old);
        } else {
            same = false;
        }
        ++count;
    });
    if (same && count == in.state.pairs.size()) {
        return true;  // nothing changed, nothing written
    }
    return write_state_file(in.folder, [&](StateWriter& writer) {
        each_pair_after(in, changes,
                        [&](const PairAfter& p) { writer.add(p.pair, p.uid, p.file, p.into); });
    });
}
