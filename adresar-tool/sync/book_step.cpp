// A pair's step in the book: what its entry becomes.
#include "adresar-tool/sync/steps.h"
#include "adresar-tool/text/misfits.h"
#include "base/cp852.h"
#include "formats/entry/contact.h"

bool Steps::book_step(int i, const PlannedPair& p) {
    switch (p.book) {
        case BookAction::none:
            return true;
        case BookAction::remove:
            changes_.book.deleted.push_back(p.entry);
            would("adresář: " + entry_label(p.entry) + " bude vymazána (karta " + card_file(p) +
                  " ze složky zmizela)");
            ++report_.tally.deleted;
            return true;
        case BookAction::take_card:
        case BookAction::from_card:
            return take_card(i, p);
    }
    return true;
}

// The entry takes the card's texts, in its slot or as a new entry. What the book cannot keep of
// them is told whenever it takes them: a card changed on the phone may bring a text too long.
// An e-mail or URL the book cannot store whole is none: the entry keeps its own.
bool Steps::take_card(int i, const PlannedPair& p) {
    std::string why;
    const LearntCard* card = learnt_.learnt(card_file(p), why);
    if (card == nullptr) {
        report_.notes.tell("karta " + card_file(p) + ": " + why);
        return false;
    }
    tell_losses(p);
    polozka record = card->record;
    if (p.book == BookAction::take_card) {
        keep_whole_addresses(card_file(p), card->misfits, in_.entries.at(p.entry), record);
    }
    changes_.texts_after[i] = text_hash(record);
    if (p.book == BookAction::take_card) {
        changes_.book.replaced.emplace_back(p.entry, record);
        would("adresář: " + entry_label(p.entry) + " vezme texty karty " + card_file(p) + " (" +
              card->described + ")");
        ++report_.tally.changed;
        return true;
    }
    changes_.book.added.push_back(card->record);
    changes_.added_for.push_back(i);
    const std::string what = "z karty " + card_file(p) + " (" + card->described + ")";
    if (p.came_back) {
        report_.notes.tell("položka byla v adresáři vymazána, ale karta " + card_file(p) +
                           " se mezitím změnila: položka se vrací " + what);
    }
    would("adresář: přibude položka " + what);
    ++report_.tally.added;
    return true;
}

void Steps::keep_whole_addresses(const std::string& file, const Misfits& misfits,
                                 const polozka& entry, polozka& record) {
    for (const std::size_t f : {field::email, field::url}) {
        if (!left_out(misfits, f) || stored_text(entry, f).empty()) {
            continue;
        }
        const std::string kept(stored_text(entry, f));
        store_text(record, f, cp852_to_utf8(kept));
        report_.notes.warn("karta " + file + ": položka ponechává dosavadní " +
                           std::string(field_label(f)) + ": " + shown(cp852_to_utf8(kept)));
    }
}

// What the book has no field for: told when a card is first paired, and whenever the book takes
// its texts.
void Steps::tell_losses(const PlannedPair& p) {
    std::string why;
    const LearntCard* card = learnt_.learnt(card_file(p), why);
    if (card == nullptr) {
        report_.notes.tell("karta " + card_file(p) + ": " + why);
        return;
    }
    for (const std::string& line : misfit_lines(card->misfits)) {
        report_.notes.warn("karta " + card_file(p) + ": " + line);
    }
}
