#include "adresar-tool/sync/merge_note.h"

#include <string>
#include <vector>

#include "adresar-tool/sync/state_file.h"
#include "adresar-tool/text/say.h"
#include "formats/entry/contact.h"

namespace {

// Marks pair from merged into the pair whose card is into, and every pair merged into from
// before as merged into that one too, so that no merge waits on a card that goes.
bool merged_into(SyncState& state, std::size_t from, std::string_view into) {
    const std::string from_file(state.file(state.pairs[from]));
    const std::string into_file(into);
    for (SyncPair& pair : state.pairs) {
        if (pair.has_into && state.into(pair) == from_file && !state.merge_into(pair, into_file)) {
            return false;
        }
    }
    return state.merge_into(state.pairs[from], into_file);
}

}  // namespace

bool note_merge(std::int32_t a, const polozka& a_before, const polozka& merged, std::int32_t b,
                const polozka& b_before) {
    std::vector<std::string> names;
    if (!state_files(names)) {
        return false;
    }
    std::size_t a_rank = 0;
    std::size_t b_rank = 0;
    if (names.empty() || !texts_rank(a, a_before, a_rank) || !texts_rank(b, b_before, b_rank)) {
        return names.empty();
    }
    bool fits = true;
    const bool noted = change_states([&](SyncState& state) {
        const int pair_a = pair_known_as(state, text_hash(a_before), a_rank);
        int pair_b = pair_known_as(state, text_hash(b_before), b_rank);
        pair_b = pair_b == pair_a ? -1 : pair_b;
        // The pair that keeps its card for the merged entry: a's, else b's.
        const int kept = pair_a >= 0 ? pair_a : pair_b;
        if (kept < 0) {
            return false;
        }
        SyncPair& pair = state.pairs[static_cast<std::size_t>(kept)];
        pair.has_now = true;
        pair.now = text_hash(merged);
        if (pair_a >= 0 && pair_b >= 0) {
            const std::string into(state.file(pair));
            fits = merged_into(state, static_cast<std::size_t>(pair_b), into);
        }
        return fits;
    });
    if (!fits) {
        tell("stav synchronizace nelze doplnit: jmen karet je v něm příliš");
    }
    return noted && fits;
}
