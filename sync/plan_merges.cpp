#include "sync/plan_merges.h"

#include <algorithm>
#include <cstdint>

namespace {

// The pairs of the state by their card's file name.
class PairsByFile {
  public:
    explicit PairsByFile(const SyncState& state) : state_(state), order_(state.pairs.size()) {
        for (std::size_t i = 0; i < order_.size(); ++i) {
            order_[i] = static_cast<std::uint32_t>(i);
        }
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
    }
    // The first pair whose card is file, or -1.
    int find(std::string_view file) const {
        const auto it =
            std::lower_bound(order_.begin(), order_.end(), file,
                             [&](std::uint32_t i, std::string_view f) { return name(i) < f; });
        return it != order_.end() && name(*it) == file ? static_cast<int>(*it) : -1;
    }

  private:
    std::string_view name(std::uint32_t i) const { return state_.file(state_.pairs[i]); }
    const SyncState& state_;
    std::vector<std::uint32_t> order_;
};

// True when the pair's card is there to be merged with its entry in this sync: the entry stays
// as it is, and the card is neither in conflict, nor unreadable, nor written anew.
bool takes_cards(const PlannedPair& p) {
    return p.card >= 0 && !p.skipped && !p.conflict && p.book == BookAction::none &&
           (p.folder == FolderAction::none || p.folder == FolderAction::merge);
}

}  // namespace

void settle_merges(const SyncState& state, Plan& plan) {
    std::vector<int> merged;  // the plan's pairs whose entry is gone, merged into another's
    for (std::size_t i = 0; i < plan.pairs.size(); ++i) {
        const PlannedPair& p = plan.pairs[i];
        if (p.old >= 0 && p.entry < 0 && p.card >= 0 && !p.skipped &&
            state.pairs[static_cast<std::size_t>(p.old)].has_into) {
            merged.push_back(static_cast<int>(i));
        }
    }
    if (merged.empty()) {
        return;
    }
    std::vector<int> planned(state.pairs.size(), -1);  // an old pair's place in the plan
    for (std::size_t i = 0; i < plan.pairs.size(); ++i) {
        if (plan.pairs[i].old >= 0) {
            planned[static_cast<std::size_t>(plan.pairs[i].old)] = static_cast<int>(i);
        }
    }
    const PairsByFile by_file(state);
    for (const int i : merged) {
        PlannedPair& p = plan.pairs[static_cast<std::size_t>(i)];
        const int old = by_file.find(state.into(state.pairs[static_cast<std::size_t>(p.old)]));
        const int t = old >= 0 ? planned[static_cast<std::size_t>(old)] : -1;
        if (t < 0) {
            continue;
        }
        PlannedPair& into = plan.pairs[static_cast<std::size_t>(t)];
        if (into.entry < 0 || into.book == BookAction::remove) {
            continue;  // the entry merged into is gone too: this one is deleted as any other
        }
        // Neither is the card's entry back (it was merged), nor is the card removed as the card
        // of a deleted entry: its contents go to the other card first. Nor is the entry one the
        // book lost (sync/guard.h): merging most of a small book is no book emptied.
        p.book = BookAction::none;
        p.came_back = false;
        --plan.gone.entries;
        if (takes_cards(into)) {
            into.folder = FolderAction::merge;
            p.folder = FolderAction::remove;
            p.absorbed = true;
            plan.absorptions.push_back({t, i});
        } else {
            p.folder = FolderAction::none;
            p.waits = true;
        }
    }
}
