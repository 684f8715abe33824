// A pair's step in the folder: its card written, merged with its entry, or removed.
#include "adresar-tool/sync/steps.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/misfits.h"
#include "base/hash.h"
#include "formats/entry/contact.h"
#include "formats/vcard/card_fold.h"
#include "formats/vcard/vcard_write.h"
#include "platform/text.h"

bool Steps::folder_step(int i, const PlannedPair& p) {
    switch (p.folder) {
        case FolderAction::none:
            if (p.first && p.book == BookAction::none) {
                tell_losses(p);
            }
            return true;
        case FolderAction::remove:
            if (p.absorbed) {
                changes_.removed_after.push_back(card_file(p));
                would("složka: karta " + card_file(p) +
                      " bude odstraněna (položka byla sloučena; " +
                      "co karta má navíc, dostane karta " + into_file(p) + ")");
            } else {
                changes_.removed.push_back(card_file(p));
                would("složka: karta " + card_file(p) +
                      " bude odstraněna (položka byla v adresáři vymazána)");
            }
            ++report_.tally.removed;
            return true;
        case FolderAction::merge:
            return merge_card(i, p);
        case FolderAction::again:
        case FolderAction::create:
            return write_card(i, p);
    }
    return true;
}

// The card keeps everything but what the book keeps, which it takes from the entry.
bool Steps::merge_card(int i, const PlannedPair& p) {
    std::string why;
    WholeCard holder;
    const WholeCard* card = learnt_.whole(card_file(p), holder, why);
    if (card == nullptr) {
        report_.notes.tell("karta " + card_file(p) + ": " + why);
        return false;
    }
    const Contact entry = contact_of(in_.entries.at(p.entry));
    for (const std::size_t f : {field::email, field::url}) {
        if (left_out(card->card.misfits, f) && !entry.text[f].empty()) {
            report_.notes.warn("karta " + card_file(p) + ": " + std::string(field_label(f)) +
                               " karty adresář celý a beze změny neuloží, a tak na kartě "
                               "zůstává; " +
                               std::string(field_label(f)) + " položky „" + shown(entry.text[f]) +
                               "“ se na kartu nezapíše");
        }
    }
    std::string bytes = merged_card(card->card, entry, platform::system_charsets());
    if (!absorb(i, card->card, bytes)) {
        return false;
    }
    if (bytes == card->bytes) {
        ++report_.tally.same;
        return true;  // nothing the book keeps differs: the file stays as it is
    }
    would("složka: karta " + card_file(p) + " dostane texty " + entry_label(p.entry, "položky"));
    return put(i, {card_file(p), bytes_hash(bytes), "", {}}, bytes);
}

// The cards of the entries merged into the pair's, folded into its card (bytes, merged with the
// entry already): first what the merge took from the card itself, then each of theirs.
bool Steps::absorb(int i, const ReadCard& card, std::string& bytes) {
    const std::string into = card_file(in_.plan.pairs[static_cast<std::size_t>(i)]);
    const auto fold_in = [&](const ReadCard& from, const std::string& file) {
        std::string why;
        Fold fold;
        if (!fold_card(bytes, from, file, platform::system_charsets(), fold, why)) {
            report_.notes.tell("karta " + into + ": " + why);
            return false;
        }
        bytes = std::move(fold.bytes);
        for (const std::string& name : fold.noted) {
            report_.notes.warn("karta " + into + " už " + name + " má; jiné z karty " + file +
                               " dostane do poznámky (NOTE)");
        }
        for (const std::string& what : fold.left_out) {
            report_.notes.warn("karta " + into + " nedostane z karty " + file + " " + shown(what) +
                               ": změnilo by, co karta dává adresáři");
        }
        return true;
    };
    bool first = true;
    for (const Absorption& a : in_.plan.absorptions) {
        if (a.into != i) {
            continue;
        }
        if (first && !fold_in(card, into)) {
            return false;
        }
        first = false;
        const std::string file = card_file(in_.plan.pairs[static_cast<std::size_t>(a.from)]);
        std::string why;
        WholeCard holder;
        const WholeCard* other = learnt_.whole(file, holder, why);
        if (other == nullptr) {
            report_.notes.tell("karta " + file + ": " + why);
            return false;
        }
        if (!fold_in(other->card, file)) {
            return false;
        }
        would("složka: karta " + into + " dostane, co má navíc karta " + file);
    }
    return true;
}

// A card written from the entry: a new one, or one removed from the folder written again.
bool Steps::write_card(int i, const PlannedPair& p) {
    const polozka& entry = in_.entries.at(p.entry);
    CardOut out;
    std::string uid;
    if (p.folder == FolderAction::again) {
        const SyncPair& old = in_.state.pairs[static_cast<std::size_t>(p.old)];
        uid = in_.state.uid(old).empty() ? entry_uid(text_hash(entry), 1)
                                         : std::string(in_.state.uid(old));
        out.file = in_.state.file(old);
        report_.notes.tell("karta " + out.file + " byla ve složce smazána, ale " +
                           entry_label(p.entry) +
                           " se v adresáři mezitím změnila: karta se zapíše znovu");
    } else {
        if (!names_) {
            names_ = std::make_unique<NewCardNames>(in_.cards, in_.state);
        }
        uid = names_->uid_for(in_.book.hashes[static_cast<std::size_t>(p.entry)]);
        out.file = uid + ".vcf";
        out.uid = uid;
    }
    std::string bytes;
    Misfits misfits;
    write_vcard(bytes, entry, false, uid, misfits);
    for (const std::string& line : misfit_lines(misfits)) {
        report_.notes.warn(entry_label(p.entry) + ": " + line);
    }
    would("složka: " + std::string(p.folder == FolderAction::again ? "znovu " : "") + "karta " +
          out.file + " pro " + entry_label(p.entry, "položku"));
    out.content = bytes_hash(bytes);
    return put(i, std::move(out), bytes);
}

// The card to its temporary file (nothing for a dry run), known for the state.
bool Steps::put(int i, CardOut card, const std::string& bytes) {
    if (writer_ != nullptr) {
        const platform::FileResult r = writer_->put(card.file, bytes);
        if (!r.ok) {
            report_.notes.tell("nelze zapsat " + looked_at(r.path) + ": " + r.reason);
            return false;
        }
    }
    changes_.cards[i] = std::move(card);
    ++report_.tally.written;
    return true;
}
