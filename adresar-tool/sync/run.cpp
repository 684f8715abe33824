// sync: the book and a folder of cards kept in step, each side compared with the state of the
// last sync. All or nothing, and restartable: the cards to write go to temporary files first,
// then every change of the book is one rewrite under its lock, then the cards are put on the
// disk together and renamed, and the state is written last; a sync stopped anywhere is run again
// and ends where one uninterrupted sync ends.
#include <algorithm>
#include <map>
#include <set>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/sync/folder_cards.h"
#include "adresar-tool/sync/state_file.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "base/hash.h"
#include "book/book.h"
#include "formats/vcard/vcard_write.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "sync/plan.h"

namespace {

struct Tally {
    long added = 0, changed = 0, deleted = 0;  // in the book
    long written = 0, removed = 0, same = 0;   // in the folder
    long unsettled = 0;                        // conflicts, and cards that cannot be read
};

// One sync's work, from the state and both sides to the changes of each.
struct Work {
    Work(const SyncRequest& r, std::string f) : request(r), folder(std::move(f)) {}
    const SyncRequest& request;
    std::string folder;  // absolute
    SyncState state;
    std::vector<std::uint64_t> hashes;  // the book's entries, slot 1 first
    std::uint64_t fingerprint = 0;      // of the whole book (Book::read_records)
    FolderCards cards;
    Plan plan;
    Tally tally;
    std::map<int, polozka> entries;  // the entries the changes need: entry index -> record
    std::vector<std::string> said;   // what a dry run would do, a line each
    // The book's changes.
    std::vector<polozka> replacements;
    std::vector<std::pair<int, int>> replaced;  // entry index, index into replacements
    std::vector<int> deleted;                   // entry indexes
    std::vector<polozka> added;
    std::vector<int> added_for;                // the planned pair of each added entry
    std::map<int, std::uint64_t> texts_after;  // planned pair -> its entry's texts after
    // The folder's changes.
    std::map<int, std::pair<std::string, std::string>> written;  // planned pair -> file, bytes
    std::map<int, std::string> new_uid;
    std::map<int, CardFacts> written_facts;  // planned pair -> the card's, once it is in place
    std::vector<std::string> removed;
};

enum class Outcome { done, book_changed, failed };

// The book as the sync first reads it: each entry's text hash, and the fingerprint of all its
// records, so that the rewrite under the lock can tell whether another window changed it since.
bool read_book(Work& w) {
    return !told(Book().read_records(
        [&](std::int32_t slot, const polozka& pol) {
            if (slot > 0) {
                w.hashes.push_back(text_hash(pol));
            }
            return true;
        },
        w.fingerprint));
}

std::string card_file(const Work& w, const PlannedPair& p) {
    if (p.card >= 0) {
        return std::string(w.cards.file(static_cast<std::size_t>(p.card)));
    }
    return p.old >= 0 ? std::string(w.state.file(w.state.pairs[static_cast<std::size_t>(p.old)]))
                      : "";
}

bool read_card_of(const Work& w, const PlannedPair& p, std::string& bytes, ReadCard& card) {
    std::string why;
    if (!read_folder_card(w.folder, card_file(w, p), bytes, card, why)) {
        tell("karta " + card_file(w, p) + ": " + why);
        return false;
    }
    return true;
}

std::string entry_label(const Work& w, int entry) {
    const auto it = w.entries.find(entry);
    return "položka " + std::to_string(entry + 1) +
           (it == w.entries.end() ? "" : " (" + described(contact_of(it->second)) + ")");
}

// What the book has no field for: told once a card, when it is first paired.
void tell_losses(const std::string& file, const ReadCard& card) {
    for (const std::string& w : card.warnings) {
        warn("karta " + file + ": " + w);
    }
}

bool read_needed_entries(Work& w) {
    std::set<int> needed;
    for (const PlannedPair& p : w.plan.pairs) {
        if (p.entry >= 0 &&
            (p.folder != FolderAction::none || p.conflict || p.book != BookAction::none)) {
            needed.insert(p.entry);
        }
    }
    if (needed.empty()) {
        return true;
    }
    return !told(Book().read_entries([&](std::int32_t slot, const polozka& pol) {
        if (needed.count(slot - 1) != 0) {
            w.entries[slot - 1] = pol;
        }
        return true;
    }));
}

void report_conflict(Work& w, const PlannedPair& p) {
    std::string bytes;
    ReadCard card;
    if (!read_card_of(w, p, bytes, card)) {
        return;
    }
    const Contact book = contact_of(w.entries.at(p.entry));
    const Contact folder = contact_of(card.record);
    std::string text = "konflikt: " + entry_label(w, p.entry) + " a karta " + card_file(w, p) +
                       " se od minulé synchronizace změnily obě, nezměněno nic:";
    for (std::size_t i = 0; i < field_count; ++i) {
        if (book.text[i] != folder.text[i]) {
            text += "\n  " + std::string(fields[i].label) + " adresář „" + shown(book.text[i]) +
                    "“, složka „" + shown(folder.text[i]) + "“";
        }
    }
    tell(text + "\n  (rozhodne sync --prefer book, nebo --prefer folder)");
}

// The book's side of a pair: what the entry becomes.
bool plan_book(Work& w, int i, const PlannedPair& p) {
    if (p.book == BookAction::none) {
        return true;
    }
    if (p.book == BookAction::remove) {
        w.deleted.push_back(p.entry);
        w.said.push_back("adresář: " + entry_label(w, p.entry) + " bude vymazána (karta " +
                         card_file(w, p) + " ze složky zmizela)");
        ++w.tally.deleted;
        return true;
    }
    std::string bytes;
    ReadCard card;
    if (!read_card_of(w, p, bytes, card)) {
        return false;
    }
    if (p.first) {
        tell_losses(card_file(w, p), card);
    }
    w.texts_after[i] = text_hash(card.record);
    if (p.book == BookAction::take_card) {
        w.replaced.emplace_back(p.entry, static_cast<int>(w.replacements.size()));
        w.replacements.push_back(card.record);
        w.said.push_back("adresář: " + entry_label(w, p.entry) + " vezme texty karty " +
                         card_file(w, p) + " (" + described(card.contact) + ")");
        ++w.tally.changed;
        return true;
    }
    w.added.push_back(card.record);
    w.added_for.push_back(i);
    const std::string what = "z karty " + card_file(w, p) + " (" + described(card.contact) + ")";
    if (p.came_back) {
        tell("položka byla v adresáři vymazána, ale karta " + card_file(w, p) +
             " se mezitím změnila: položka se vrací " + what);
    }
    w.said.push_back("adresář: přibude položka " + what);
    ++w.tally.added;
    return true;
}

// The folder's side of a pair: the card written, or removed.
bool plan_folder(Work& w, int i, const PlannedPair& p) {
    if (p.folder == FolderAction::none) {
        if (p.first && p.book == BookAction::none) {
            std::string bytes;
            ReadCard card;
            if (read_card_of(w, p, bytes, card)) {
                tell_losses(card_file(w, p), card);
            }
        }
        return true;
    }
    if (p.folder == FolderAction::remove) {
        w.removed.push_back(card_file(w, p));
        w.said.push_back("složka: karta " + card_file(w, p) +
                         " bude odstraněna (položka byla v adresáři vymazána)");
        ++w.tally.removed;
        return true;
    }
    const polozka& entry = w.entries.at(p.entry);
    std::vector<std::string> warnings;
    std::string bytes;
    if (p.folder == FolderAction::merge) {
        std::string old_bytes;
        ReadCard card;
        if (!read_card_of(w, p, old_bytes, card)) {
            return false;
        }
        bytes = merged_card(card, contact_of(entry), platform::system_charsets());
        if (bytes == old_bytes) {
            ++w.tally.same;
            return true;  // nothing the book keeps differs: the file stays as it is
        }
        w.said.push_back("složka: karta " + card_file(w, p) + " dostane texty " +
                         entry_label(w, p.entry));
        w.written[i] = {card_file(w, p), std::move(bytes)};
    } else {
        std::string uid;
        std::string file;
        if (p.folder == FolderAction::again) {
            const SyncPair& old = w.state.pairs[static_cast<std::size_t>(p.old)];
            uid = w.state.uid(old).empty() ? entry_uid(text_hash(entry), 1)
                                           : std::string(w.state.uid(old));
            file = w.state.file(old);
            tell("karta " + file + " byla ve složce smazána, ale " + entry_label(w, p.entry) +
                 " se v adresáři mezitím změnila: karta se zapíše znovu");
        } else {
            uid = w.new_uid[i];
            file = uid + ".vcf";
        }
        write_vcard(bytes, entry, false, uid, warnings);
        for (const std::string& why : warnings) {
            warn(entry_label(w, p.entry) + ": " + why);
        }
        w.said.push_back("složka: " + std::string(p.folder == FolderAction::again ? "znovu " : "") +
                         "karta " + file + " pro " + entry_label(w, p.entry));
        w.written[i] = {file, std::move(bytes)};
    }
    ++w.tally.written;
    return true;
}

// UIDs for new cards, distinct from every file of the folder and from each other.
void give_new_uids(Work& w) {
    if (std::none_of(w.plan.pairs.begin(), w.plan.pairs.end(),
                     [](const PlannedPair& p) { return p.folder == FolderAction::create; })) {
        return;  // the names are not gathered for nothing
    }
    std::set<std::string, std::less<>> taken;
    for (std::size_t i = 0; i < w.cards.size(); ++i) {
        taken.emplace(w.cards.file(i));
    }
    for (const SyncPair& p : w.state.pairs) {
        taken.emplace(w.state.file(p));
    }
    for (std::size_t i = 0; i < w.plan.pairs.size(); ++i) {
        const PlannedPair& p = w.plan.pairs[i];
        if (p.folder != FolderAction::create) {
            continue;
        }
        for (unsigned nth = 1;; ++nth) {
            const std::string uid = entry_uid(w.hashes[static_cast<std::size_t>(p.entry)], nth);
            if (taken.insert(uid + ".vcf").second) {
                w.new_uid[static_cast<int>(i)] = uid;
                break;
            }
        }
    }
}

bool plan_changes(Work& w) {
    give_new_uids(w);
    for (std::size_t i = 0; i < w.plan.pairs.size(); ++i) {
        const PlannedPair& p = w.plan.pairs[i];
        if (p.skipped) {
            tell("karta " + card_file(w, p) + " nejde přečíst (" +
                 std::string(w.cards[static_cast<std::size_t>(p.card)].problem()) + "), vynechána");
            ++w.tally.unsettled;
            continue;
        }
        if (p.conflict) {
            report_conflict(w, p);
            ++w.tally.unsettled;
            continue;
        }
        if (!plan_book(w, static_cast<int>(i), p) || !plan_folder(w, static_cast<int>(i), p)) {
            return false;
        }
        if (p.book == BookAction::none && p.folder == FolderAction::none && p.card >= 0) {
            ++w.tally.same;
        }
    }
    for (const int card : w.plan.unreadable) {
        const auto c = static_cast<std::size_t>(card);
        tell("karta " + std::string(w.cards.file(c)) + " nejde přečíst (" +
             std::string(w.cards[c].problem()) + "), vynechána");
        ++w.tally.unsettled;
    }
    return true;
}

// Every change of the book in one rewrite, provided the book is still the one the plan saw:
// the entries replaced and deleted in slot order, then those added at its end.
Outcome rewrite_book(Work& w) {
    if (w.replaced.empty() && w.deleted.empty() && w.added.empty()) {
        return Outcome::done;
    }
    Change change;
    change.book_hash = w.fingerprint;
    for (const auto& [entry, index] : w.replaced) {
        Edit edit;
        edit.slot = entry + 1;
        edit.removed = 1;
        edit.inserted.push_back(w.replacements[static_cast<std::size_t>(index)]);
        change.edits.push_back(std::move(edit));
    }
    for (const int entry : w.deleted) {
        Edit edit;
        edit.slot = entry + 1;
        edit.removed = 1;
        change.edits.push_back(std::move(edit));
    }
    std::sort(change.edits.begin(), change.edits.end(),
              [](const Edit& a, const Edit& b) { return a.slot < b.slot; });
    if (!w.added.empty()) {
        Edit edit;
        edit.slot = static_cast<std::int32_t>(w.hashes.size()) + 1;
        edit.inserted = w.added;
        change.edits.push_back(std::move(edit));
    }
    const BookError e = Book(Origin{"adresar-tool sync " + w.folder}).apply(change);
    if (e.kind == BookError::Kind::book_changed) {
        return Outcome::book_changed;
    }
    return told(e) ? Outcome::failed : Outcome::done;
}

bool removed_and_renamed(Work& w, platform::FolderWriter& writer) {
    for (const std::string& file : w.removed) {
        const platform::FileResult r = writer.remove(file);
        if (!r.ok) {
            tell("nelze smazat " + r.path + ": " + r.reason);
            return false;
        }
    }
    const platform::FileResult r = writer.commit();
    if (!r.ok) {
        tell("nelze uložit karty do " + r.path + ": " + r.reason);
        return false;
    }
    return true;
}

CardFacts facts_of(const Work& w, const std::string& file) {
    platform::FileFacts f;
    (void)platform::file_facts((w.folder + "/" + file).c_str(), f);
    return CardFacts::of(static_cast<std::uint64_t>(f.size), f.mtime_ns, f.inode);
}

// A pair as the sync leaves it, handed on to be compared or written at once: its names are views
// into what the work holds, and it is never kept.
struct PairAfter {
    SyncPair pair;  // its places mean nothing here: the names are beside it
    std::string_view uid;
    std::string_view file;
};

PairAfter pair_after(const Work& w, int i) {
    const PlannedPair& p = w.plan.pairs[static_cast<std::size_t>(i)];
    const SyncPair* old = p.old >= 0 ? &w.state.pairs[static_cast<std::size_t>(p.old)] : nullptr;
    if (p.skipped || p.conflict) {
        return {*old, w.state.uid(*old), w.state.file(*old)};  // as the last sync left it
    }
    PairAfter s;
    const auto texts = w.texts_after.find(i);
    s.pair.entry =
        texts != w.texts_after.end() ? texts->second : w.hashes[static_cast<std::size_t>(p.entry)];
    const auto written = w.written.find(i);
    const auto c = static_cast<std::size_t>(p.card);
    const FolderCard* card = p.card >= 0 ? &w.cards[c] : nullptr;
    if (written != w.written.end()) {
        s.file = written->second.first;
        s.pair.card = bytes_hash(written->second.second);
        s.pair.facts = w.written_facts.at(i);
        const auto uid = w.new_uid.find(i);
        s.uid = uid != w.new_uid.end()            ? std::string_view(uid->second)
                : card != nullptr && card->loaded ? card->uid()
                : old != nullptr                  ? w.state.uid(*old)
                                                  : std::string_view();
    } else {
        s.file = w.cards.file(c);
        s.pair.card = card->loaded ? card->content : old->card;
        s.pair.facts = card->facts;
        s.uid = card->loaded ? card->uid() : w.state.uid(*old);
    }
    return s;
}

// Each pair as the sync leaves it, in the book's slot order after the rewrite: the entries
// kept, then those added, then the pairs of no entry that stay as they were (a card that cannot
// be read).
void each_pair_after(const Work& w, const std::function<void(const PairAfter&)>& each) {
    std::vector<int> pair_of(w.hashes.size(), -1);
    for (std::size_t i = 0; i < w.plan.pairs.size(); ++i) {
        const PlannedPair& p = w.plan.pairs[i];
        if (p.entry >= 0) {
            pair_of[static_cast<std::size_t>(p.entry)] = static_cast<int>(i);
        }
    }
    for (const int i : pair_of) {
        if (i >= 0 && w.plan.pairs[static_cast<std::size_t>(i)].book != BookAction::remove) {
            each(pair_after(w, i));
        }
    }
    for (const int i : w.added_for) {
        each(pair_after(w, i));
    }
    for (std::size_t i = 0; i < w.plan.pairs.size(); ++i) {
        const PlannedPair& p = w.plan.pairs[i];
        if (p.entry < 0 && p.skipped) {
            each(pair_after(w, static_cast<int>(i)));
        }
    }
}

// The state the sync leaves, written unless it is the one that was there. Compared and written
// a pair at a time: the next state is never held beside the last one.
bool write_next_state(const Work& w, bool state_found) {
    std::size_t count = 0;
    bool same = state_found;
    each_pair_after(w, [&](const PairAfter& p) {
        if (same && count < w.state.pairs.size()) {
            const SyncPair& old = w.state.pairs[count];
            same = same_hashes(p.pair, old) && p.uid == w.state.uid(old) &&
                   p.file == w.state.file(old);
        } else {
            same = false;
        }
        ++count;
    });
    if (same && count == w.state.pairs.size()) {
        return true;  // nothing changed, nothing written
    }
    return write_state_file(w.folder, [&](StateWriter& writer) {
        each_pair_after(w, [&](const PairAfter& p) { writer.add(p.pair, p.uid, p.file); });
    });
}

void summary(const Work& w, bool dry_run) {
    const std::string would = dry_run ? "Zkouška nanečisto, nic nezměněno. " : "";
    say(would + "adresář: " +
        counted(w.tally.added, "položka přidána", "položky přidány", "položek přidáno") + ", " +
        counted(w.tally.changed, "změněna", "změněny", "změněno") + ", " +
        counted(w.tally.deleted, "vymazána", "vymazány", "vymazáno") + "\n");
    say(would + "složka " + w.folder + ": " +
        counted(w.tally.written, "karta zapsána", "karty zapsány", "karet zapsáno") + ", " +
        counted(w.tally.removed, "odstraněna", "odstraněny", "odstraněno") + ", " +
        counted(w.tally.same, "beze změny", "beze změny", "beze změny") + "\n");
}

// Each card written, with the entry it was written from.
WrittenCards cards_written(const Work& w) {
    WrittenCards cards;
    for (const auto& [i, file_bytes] : w.written) {
        const PlannedPair& p = w.plan.pairs[static_cast<std::size_t>(i)];
        cards.insert({bytes_hash(file_bytes.second), w.hashes[static_cast<std::size_t>(p.entry)]});
    }
    return cards;
}

Outcome sync_once(Work& w, bool state_found, bool folder_exists) {
    if (!read_book(w) || (folder_exists && !scan_folder(w.folder, w.cards))) {
        return Outcome::failed;
    }
    const std::string& folder = w.folder;
    WrittenCards written;
    if (!read_written_cards(folder, written)) {
        return Outcome::failed;
    }
    w.plan = plan_sync(
        w.state, w.hashes, w.cards,
        [&](FolderCard& card, std::string_view file) { load_folder_card(folder, card, file); },
        w.request.prefer, written);
    if (!read_needed_entries(w) || !plan_changes(w)) {
        return Outcome::failed;
    }
    if (w.request.dry_run) {
        for (const std::string& line : w.said) {
            say(line + "\n");
        }
        return Outcome::done;
    }
    platform::FolderWriter writer(w.folder);
    for (const auto& [i, file_bytes] : w.written) {
        const platform::FileResult r = writer.put(file_bytes.first, file_bytes.second);
        if (!r.ok) {
            tell("nelze zapsat " + r.path + ": " + r.reason);
            return Outcome::failed;
        }
    }
    const Outcome book = rewrite_book(w);
    if (book != Outcome::done) {
        return book;  // the cards written so far are removed with the writer
    }
    // The cards about to be put in place are noted first: a run after an interruption knows
    // each of them for this sync's own, written from its entry.
    if (!w.written.empty() && !write_written_cards(w.folder, cards_written(w))) {
        return Outcome::failed;
    }
    if (!removed_and_renamed(w, writer)) {
        return Outcome::failed;
    }
    for (const auto& [i, file_bytes] : w.written) {
        w.written_facts[i] = facts_of(w, file_bytes.first);
    }
    if (!write_next_state(w, state_found)) {
        return Outcome::failed;
    }
    if (!written.empty() || !w.written.empty()) {
        forget_written_cards(w.folder);
    }
    return Outcome::done;
}

// The folder, made (0700) when it does not exist, and its absolute path.
bool prepare_folder(const std::string& given, bool dry_run, std::string& absolute, bool& exists) {
    exists = platform::is_folder(given.c_str());
    if (!exists && !dry_run) {
        bool created = false;
        const platform::FileResult r = platform::make_private_folder(given.c_str(), created);
        if (!r.ok) {
            tell("nelze vytvořit složku " + platform::argument_utf8(given) + ": " + r.reason);
            return false;
        }
        exists = true;
    }
    const platform::FileResult r = platform::absolute_path(exists ? given.c_str() : ".", absolute);
    if (!r.ok) {
        tell("nelze zjistit cestu ke složce " + platform::argument_utf8(given) + ": " + r.reason);
        return false;
    }
    if (!exists) {
        absolute += "/" + given;  // a dry run of a folder still to be made
    }
    return true;
}

}  // namespace

int run_sync(const SyncRequest& request) {
    std::string folder;
    bool exists = false;
    if (!prepare_folder(request.folder, request.dry_run, folder, exists)) {
        return exit_failure;
    }
    // A dry run writes nothing, not even the lock.
    SyncLock lock;
    if (!request.dry_run && !lock.take()) {
        return exit_failure;
    }
    // The address book in another window may change the book between the plan and the rewrite:
    // the sync then plans again on the book as it is.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Work w(request, folder);
        bool found = false;
        if (!read_state_file(folder, w.state, found)) {
            return exit_failure;
        }
        const Outcome outcome = sync_once(w, found, exists);
        if (outcome == Outcome::failed) {
            tell("synchronizace nedokončena; spusťte ji znovu, skončí, kde by skončila celá");
            return exit_failure;
        }
        if (outcome == Outcome::done) {
            summary(w, request.dry_run);
            if (!finish_output()) {
                return exit_failure;
            }
            return w.tally.unsettled > 0 ? exit_nothing : exit_ok;
        }
    }
    tell("adresář se v jiném okně stále mění; synchronizace nedokončena, spusťte ji znovu");
    return exit_failure;
}
