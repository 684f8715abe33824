#include "sync/guard.h"

bool wholesale(std::size_t gone, std::size_t paired) {
    if (paired == 0 || gone == 0) {
        return false;
    }
    return gone >= paired || (gone >= wholesale_from && gone * 2 > paired);
}

Verdict judge(const Plan& plan, Missing missing) {
    Verdict v;
    for (const PlannedPair& p : plan.pairs) {
        v.entries_deleted += p.book == BookAction::remove ? 1 : 0;
        // A card folded into another goes with nothing lost.
        v.cards_removed += p.folder == FolderAction::remove && !p.absorbed ? 1 : 0;
    }
    const Gone& gone = plan.gone;
    if (gone.paired == 0) {
        return v;  // nothing paired, nothing to lose
    }
    v.folder_lost = missing.folder || (wholesale(gone.cards, gone.paired) && v.entries_deleted > 0);
    v.book_lost = missing.book || (wholesale(gone.entries, gone.paired) && v.cards_removed > 0);
    return v;
}
