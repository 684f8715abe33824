// merge: two entries of one person made one, in the first one's slot, with every text of both;
// the second deleted. A field both have with different texts is decided by --set, by --prefer,
// or by the person at the terminal, field by field; nothing is ever decided on a guess. One
// rewrite under the lock, which checks that both slots still hold what was read; recorded in
// the history, so that undo gives both back.
#include <string>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/entry/given_text.h"
#include "adresar-tool/entry/merged_entry.h"
#include "adresar-tool/entry/slot_entry.h"
#include "adresar-tool/sync/merge_note.h"
#include "adresar-tool/sync/state_file.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "platform/editor.h"
#include "platform/text.h"

namespace {

struct Side {
    std::int32_t slot = 0;
    polozka record{};
    Contact contact;
};

std::string quoted(std::string_view text) {
    return "„" + shown(text) + "“";
}

// The --set texts into given, each field's source made given. False, told.
bool take_sets(const std::vector<std::string>& sets, Merging& m, Contact& given) {
    GivenTexts texts;
    if (!given_assignments(sets, texts)) {
        return false;
    }
    for (std::size_t i = 0; i < field_count; ++i) {
        if (texts[i]) {
            given.text[i] = *texts[i];
            m.source[i] = FieldSource::given;
        }
    }
    return true;
}

// The fields both have with different texts that neither --set nor --prefer decided.
std::vector<std::size_t> left_open(const Merging& m, MergePrefer prefer) {
    std::vector<std::size_t> open;
    for (const std::size_t i : m.undecided) {
        if (m.source[i] != FieldSource::given && prefer == MergePrefer::none) {
            open.push_back(i);
        }
    }
    return open;
}

void prefer_side(Merging& m, MergePrefer prefer) {
    for (const std::size_t i : m.undecided) {
        if (m.source[i] != FieldSource::given && prefer != MergePrefer::none) {
            m.source[i] = prefer == MergePrefer::a ? FieldSource::a : FieldSource::b;
        }
    }
}

// Asks the person at the terminal which text each open field keeps. False when the input ends.
bool ask(const Side& a, const Side& b, const std::vector<std::size_t>& open, Merging& m) {
    for (const std::size_t i : open) {
        std::string question = "Položky " + std::to_string(a.slot) + " a " +
                               std::to_string(b.slot) + " se liší v poli " +
                               std::string(field_label(i)) + ":\n  A  " + shown(a.contact.text[i]) +
                               "\n  B  " + shown(b.contact.text[i]) +
                               "\nPonechat A, nebo B? [A/B] ";
        for (;;) {
            (void)platform::write_for_people(true, question);
            std::string answer;
            if (!platform::read_answer(answer)) {
                (void)platform::write_for_people(true, "\n");
                return false;
            }
            const std::string_view given = without_blank_ends(answer);
            if (given == "A" || given == "a" || given == "B" || given == "b") {
                m.source[i] = given == "A" || given == "a" ? FieldSource::a : FieldSource::b;
                break;
            }
            question = "Odpovězte A, nebo B: ";
        }
    }
    return true;
}

void tell_open(const Side& a, const Side& b, const std::vector<std::size_t>& open) {
    std::string text = "položky " + std::to_string(a.slot) + " a " + std::to_string(b.slot) +
                       " se liší; pole s různými texty:";
    for (const std::size_t i : open) {
        text += "\n  " + std::string(field_names[i]) + ": A " + quoted(a.contact.text[i]) + ", B " +
                quoted(b.contact.text[i]);
    }
    tell(text +
         "\n  (rozhodne --prefer A, --prefer B nebo --set POLE=TEXT; v terminálu se "
         "merge zeptá)");
}

// What A's entry becomes, a line a field: "  E-mail „a@x.cz“ → „b@y.cz“ (z B)".
std::string changes_of(const Side& a, const Contact& after, const Merging& m) {
    std::string lines;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (a.contact.text[i] != after.text[i]) {
            lines += "  " + std::string(fields[i].label) + " " + quoted(a.contact.text[i]) + " → " +
                     quoted(after.text[i]) +
                     (m.source[i] == FieldSource::b ? " (z položky B)" : "") + "\n";
        }
    }
    return lines.empty() ? "  (texty položky A se nemění)\n" : lines;
}

// The two edits of one rewrite, in slot order: A replaced, B taken away.
Change merge_change(const Side& a, const Side& b, const polozka& merged) {
    Edit keep{a.slot, 1, {a.record}, {merged}, 0, {}};
    Edit drop{b.slot, 1, {b.record}, {}, 0, {}};
    Change change;
    if (a.slot < b.slot) {
        change.edits = {std::move(keep), std::move(drop)};
    } else {
        change.edits = {std::move(drop), std::move(keep)};
    }
    return change;
}

bool read_sides(const MergeRequest& request, Side& a, Side& b) {
    if (request.slots.size() != 2) {
        tell("merge chce dvě čísla položek: adresar-tool merge A B");
        return false;
    }
    if (!read_slot_entry(request.slots[0], a.slot, a.record) ||
        !read_slot_entry(request.slots[1], b.slot, b.record)) {
        return false;
    }
    if (a.slot == b.slot) {
        tell("položku nelze sloučit se sebou samou");
        return false;
    }
    a.contact = contact_of(a.record);
    b.contact = contact_of(b.record);
    return true;
}

}  // namespace

int run_merge(const MergeRequest& request) {
    Side a;
    Side b;
    if (!read_sides(request, a, b)) {
        return exit_failure;
    }
    Merging m = merging_of(a.contact, b.contact);
    Contact given;
    if (!take_sets(request.sets, m, given)) {
        tell("nic nebylo změněno");
        return exit_failure;
    }
    const std::vector<std::size_t> open = left_open(m, request.prefer);
    prefer_side(m, request.prefer);
    if (!open.empty() && !platform::input_is_terminal()) {
        tell_open(a, b, open);
        tell("nic nebylo změněno");
        return exit_failure;
    }
    if (!open.empty() && !ask(a, b, open, m)) {
        tell("nic nebylo změněno");
        return exit_failure;
    }
    const polozka merged = merged_record(m, a.record, b.record, given);
    const Contact after = contact_of(merged);
    // B deleted before A moves A down by one.
    const std::int32_t final_slot = a.slot - (b.slot < a.slot ? 1 : 0);
    const std::string what = "položka " + std::to_string(a.slot) + " (" + described(a.contact) +
                             ") a položka " + std::to_string(b.slot) + " (" + described(b.contact) +
                             ")";
    if (request.dry_run) {
        say("Zkouška nanečisto, nic nezměněno; " + what + " by se sloučily do položky " +
            std::to_string(final_slot) + ", položka " + std::to_string(b.slot) +
            " by byla vymazána:\n" + changes_of(a, after, m));
        return finish_output() ? exit_ok : exit_failure;
    }
    // A book synced with folders of cards tells their states first, under the sync lock, so
    // that each sync keeps one card for the merged entry.
    SyncLock sync_lock;
    std::vector<std::string> states;
    if (!state_files(states) || (!states.empty() && !sync_lock.take()) ||
        !note_merge(a.slot, a.record, merged, b.slot, b.record) ||
        told(Book(Origin{"adresar-tool merge"}).apply(merge_change(a, b, merged)))) {
        tell("nic nebylo změněno");
        return exit_failure;
    }
    say("Sloučeno: " + what + " jsou položka " + std::to_string(final_slot) + " (" +
        described(after) + "); položka " + std::to_string(b.slot) +
        " vymazána, položky za ní se posunuly o jedno místo:\n" + changes_of(a, after, m));
    return finish_output() ? exit_ok : exit_failure;
}
