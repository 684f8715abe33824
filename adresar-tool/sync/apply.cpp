#include "adresar-tool/sync/apply.h"

#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/sync/steps.h"
#include "formats/entry/contact.h"

std::set<int> entries_needed(const Plan& plan) {
    std::set<int> needed;
    for (const PlannedPair& p : plan.pairs) {
        if (p.entry >= 0 &&
            (p.folder != FolderAction::none || p.conflict || p.book != BookAction::none)) {
            needed.insert(p.entry);
        }
    }
    return needed;
}

bool apply_plan(const PlanInput& in, LearntCards& learnt, platform::FolderWriter* writer,
                SyncChanges& changes, Report& report) {
    Steps steps(in, learnt, writer, changes, report);
    for (std::size_t i = 0; i < in.plan.pairs.size(); ++i) {
        const PlannedPair& p = in.plan.pairs[i];
        if (p.skipped) {
            steps.skip(p);
        } else if (p.conflict) {
            steps.report_conflict(p);
        } else if (p.waits) {
            steps.wait(p);
        } else if (!steps.apply(static_cast<int>(i), p)) {
            return false;
        }
    }
    for (const int card : in.plan.unreadable) {
        const auto c = static_cast<std::size_t>(card);
        if (in.cards[c].reading && in.cards[c].reading->not_a_person) {
            report.notes.warn("karta " + std::string(in.cards.file(c)) + ": " +
                              std::string(in.cards[c].problem()));
            continue;
        }
        report.notes.tell("karta " + std::string(in.cards.file(c)) + " nejde přečíst (" +
                          std::string(in.cards[c].problem()) + "), vynechána");
        ++report.tally.unsettled;
    }
    return true;
}

bool Steps::apply(int i, const PlannedPair& p) {
    if (!book_step(i, p) || !folder_step(i, p)) {
        return false;
    }
    if (p.book == BookAction::none && p.folder == FolderAction::none && p.card >= 0) {
        ++report_.tally.same;
    }
    return true;
}

void Steps::skip(const PlannedPair& p) {
    report_.notes.tell("karta " + card_file(p) + " nejde přečíst (" +
                       std::string(in_.cards[static_cast<std::size_t>(p.card)].problem()) +
                       "), vynechána");
    ++report_.tally.unsettled;
}

void Steps::report_conflict(const PlannedPair& p) {
    ++report_.tally.unsettled;
    std::string why;
    const LearntCard* card = learnt_.learnt(card_file(p), why);
    if (card == nullptr) {
        report_.notes.tell("karta " + card_file(p) + ": " + why);
        return;
    }
    const Contact book = contact_of(in_.entries.at(p.entry));
    const Contact folder = contact_of(card->record);
    std::string text = "konflikt: " + entry_label(p.entry) + " a karta " + card_file(p) +
                       " se od minulé synchronizace změnily obě, nezměněno nic:";
    for (std::size_t i = 0; i < field_count; ++i) {
        // An address the book cannot store whole is the card's all the same.
        std::string in_folder = folder.text[i];
        for (const Misfit& m : card->misfits) {
            if (m.kind == Misfit::Kind::not_stored && m.field == field_names[i]) {
                in_folder = m.text;
            }
        }
        if (book.text[i] != in_folder) {
            text += "\n  " + std::string(fields[i].label) + " adresář „" + shown(book.text[i]) +
                    "“, složka „" + shown(in_folder) + "“";
        }
    }
    report_.notes.tell(text + "\n  (rozhodne sync --prefer book, nebo --prefer folder)");
}

void Steps::wait(const PlannedPair& p) {
    report_.notes.tell("karta " + card_file(p) + " se ke kartě " + into_file(p) +
                       " (položky byly sloučeny) připojí až při další synchronizaci: ta se teď "
                       "s položkou nesladí");
}

std::string Steps::into_file(const PlannedPair& p) const {
    return std::string(in_.state.into(in_.state.pairs[static_cast<std::size_t>(p.old)]));
}

std::string Steps::card_file(const PlannedPair& p) const {
    if (p.card >= 0) {
        return std::string(in_.cards.file(static_cast<std::size_t>(p.card)));
    }
    return p.old >= 0
               ? std::string(in_.state.file(in_.state.pairs[static_cast<std::size_t>(p.old)]))
               : "";
}

std::string Steps::entry_label(int entry, const char* noun) const {
    const auto it = in_.entries.find(entry);
    return std::string(noun) + " " + std::to_string(entry + 1) +
           (it == in_.entries.end() ? "" : " (" + described(contact_of(it->second)) + ")");
}

void Steps::would(std::string line) {
    if (writer_ == nullptr) {
        report_.said.push_back(std::move(line));
    }
}
