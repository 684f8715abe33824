#include "adresar-tool/sync/attempt.h"

#include "adresar-tool/sync/folder_cards.h"
#include "adresar-tool/sync/next_state.h"
#include "adresar-tool/sync/state_file.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "platform/text.h"

bool read_cards(FolderSide& folder) {
    return (!folder.found || scan_folder(folder.path, folder.cards)) &&
           read_written_cards(folder.path, folder.written_before);
}

Outcome Attempt::with_book_as_it_is() {
    const Outcome planned = plan_and_apply(book_as_it_is());
    if (planned != Outcome::done || request_.dry_run) {
        if (planned != Outcome::book_changed) {
            report_.notes.say_all();
        }
        return planned;
    }
    const BookWrite book = rewrite_if_unchanged(changes_.book, book_, folder_.path);
    if (book == BookWrite::changed) {
        return Outcome::book_changed;  // the next attempt says what this one would have
    }
    report_.notes.say_all();
    return book == BookWrite::done ? put_cards_in_place() : Outcome::failed;
}

Outcome Attempt::with_book_locked() {
    Outcome planned = Outcome::failed;
    const BookWrite book =
        rewrite_under_lock(folder_.path, [&](BookReader& locked, BookChanges& changes) {
            planned = plan_and_apply(locked);
            changes = std::move(changes_.book);
            return planned == Outcome::done;
        });
    report_.notes.say_all();
    if (book == BookWrite::failed) {
        return Outcome::failed;
    }
    return planned == Outcome::done ? put_cards_in_place() : planned;
}

// Reads the book, plans, and makes the changes: the cards written to temporary files, the
// book's changes gathered. Nothing is in place yet.
Outcome Attempt::plan_and_apply(BookReader& book) {
    if (!book.read(book_)) {
        return Outcome::failed;
    }
    plan_ = plan_sync(
        folder_.state, book_.hashes, folder_.cards,
        [&](FolderCard& card, std::string_view file) { folder_.learnt.load(card, file); },
        request_.prefer, folder_.written_before);
    missing_ = {!folder_.found, book_.missing};
    verdict_ = judge(plan_, missing_);
    const bool refused = verdict_.refused() && !request_.force_delete;
    if (refused && !request_.dry_run) {
        return Outcome::refused;  // before anything is written, or a card read for the changes
    }
    const BookRead read = book.entries(entries_needed(plan_), book_, entries_);
    if (read != BookRead::read) {
        return read == BookRead::changed ? Outcome::book_changed : Outcome::failed;
    }
    if (!request_.dry_run) {
        if (!make_folder()) {
            return Outcome::failed;
        }
        writer_ = std::make_unique<platform::FolderWriter>(folder_.path);
    }
    if (!apply_plan(input(), folder_.learnt, writer_.get(), changes_, report_)) {
        return Outcome::failed;  // the cards written so far are removed with the writer
    }
    if (request_.dry_run) {
        for (const std::string& line : report_.said) {
            say(line + "\n");
        }
        return refused ? Outcome::refused : Outcome::done;
    }
    return Outcome::done;
}

namespace {

CardFacts facts_of(const std::string& folder, const std::string& file) {
    platform::FileFacts f;
    (void)platform::file_facts((folder + "/" + file).c_str(), f);
    return CardFacts::of(static_cast<std::uint64_t>(f.size), f.mtime_ns, f.inode);
}

}  // namespace

// Once the book is rewritten: the cards removed and put in place, then the state written.
Outcome Attempt::put_cards_in_place() {
    // The cards about to be put in place are noted first: a run after an interruption knows
    // each of them for this sync's own, written from its entry.
    WrittenCards written;
    for (const auto& [i, card] : changes_.cards) {
        const PlannedPair& p = plan_.pairs[static_cast<std::size_t>(i)];
        written.insert({card.content, book_.hashes[static_cast<std::size_t>(p.entry)]});
    }
    if (!written.empty() && !write_written_cards(folder_.path, written)) {
        return Outcome::failed;
    }
    for (const std::string& file : changes_.removed) {
        const platform::FileResult r = writer_->remove(file);
        if (!r.ok) {
            tell("nelze smazat " + looked_at(r.path) + ": " + r.reason);
            return Outcome::failed;
        }
    }
    const platform::FileResult r = writer_->commit();
    if (!r.ok) {
        tell("nelze uložit karty do " + looked_at(r.path) + ": " + r.reason);
        return Outcome::failed;
    }
    // The cards folded into another, once it is in place; the folder synced again, so that
    // none comes back after the state that has them gone.
    for (const std::string& file : changes_.removed_after) {
        const platform::FileResult removed = writer_->remove(file);
        if (!removed.ok) {
            tell("nelze smazat " + removed.path + ": " + removed.reason);
            return Outcome::failed;
        }
    }
    if (!changes_.removed_after.empty()) {
        const platform::FileResult synced = writer_->commit();
        if (!synced.ok) {
            tell("nelze uložit karty do " + synced.path + ": " + synced.reason);
            return Outcome::failed;
        }
    }
    for (auto& [i, card] : changes_.cards) {
        card.facts = facts_of(folder_.path, card.file);
    }
    if (!write_next_state(input(), changes_, folder_.state_found)) {
        return Outcome::failed;
    }
    if (!folder_.written_before.empty() || !changes_.cards.empty()) {
        forget_written_cards(folder_.path);
    }
    return Outcome::done;
}

// The folder, made (0700) when it does not exist: only a first sync gets here with none, or a
// sync told to go on without it.
bool Attempt::make_folder() {
    if (folder_.found || folder_.made) {
        return true;
    }
    bool created = false;
    const platform::FileResult r = platform::make_private_folder(request_.folder.c_str(), created);
    if (!r.ok) {
        tell("nelze vytvořit složku " + looked_at(request_.folder) + ": " + r.reason);
        return false;
    }
    folder_.made = true;
    return true;
}

PlanInput Attempt::input() const {
    return {folder_.path, folder_.state, book_, folder_.cards, plan_, entries_};
}
