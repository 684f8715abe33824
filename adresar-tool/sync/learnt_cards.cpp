#include "adresar-tool/sync/learnt_cards.h"

#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/sync/folder_cards.h"
#include "adresar-tool/text/misfits.h"
#include "base/hash.h"

namespace {

// The cards kept whole, in bytes of their files: a few hundred cards of a few lines. Their
// lines take some times as much.
constexpr std::size_t keep_whole_up_to = std::size_t{256} << 10;

LearntCard learnt_of(const ReadCard& card) {
    LearntCard learnt;
    learnt.record = card.record;
    learnt.described = described(card.contact);
    learnt.misfits = card.misfits;
    return learnt;
}

}  // namespace

void LearntCards::load(FolderCard& card, std::string_view file) {
    auto whole = std::make_unique<WholeCard>();
    std::string problem;
    card.readable = read_folder_card(folder_, file, whole->bytes, whole->card, problem);
    card.content = bytes_hash(whole->bytes);
    // A group of contacts gives no entry: it is left alone, and told.
    const bool group = card.readable && has_misfit(whole->card.misfits, Misfit::Kind::group);
    if (group) {
        card.readable = false;
        problem = misfit_lines(whole->card.misfits).front();
    }
    if (card.readable) {
        card.mapped = text_hash(whole->card.record);
    }
    if (!problem.empty() || !whole->card.uid.empty()) {
        card.reading = std::make_unique<CardReading>(CardReading{whole->card.uid, problem, group});
    }
    if (!card.readable) {
        return;
    }
    LearntCard learnt = learnt_of(whole->card);
    if (whole_bytes_ + whole->bytes.size() <= keep_whole_up_to) {
        whole_bytes_ += whole->bytes.size();
        learnt.whole = std::move(whole);
    }
    cards_.insert_or_assign(std::string(file), std::move(learnt));
}

const LearntCard* LearntCards::learnt(std::string_view file, std::string& why) {
    const auto it = cards_.find(file);
    if (it != cards_.end()) {
        return &it->second;
    }
    WholeCard read;
    if (!read_folder_card(folder_, file, read.bytes, read.card, why)) {
        return nullptr;
    }
    return &cards_.emplace(std::string(file), learnt_of(read.card)).first->second;
}

const WholeCard* LearntCards::whole(std::string_view file, WholeCard& holder, std::string& why) {
    const auto it = cards_.find(file);
    if (it != cards_.end() && it->second.whole) {
        return it->second.whole.get();
    }
    if (!read_folder_card(folder_, file, holder.bytes, holder.card, why)) {
        return nullptr;
    }
    return &holder;
}
