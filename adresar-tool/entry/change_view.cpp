#include "adresar-tool/entry/change_view.h"

#include <cstring>
#include <ctime>

#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/text/counts.h"
#include "formats/entry/contact.h"

namespace {

// The entries of the edits: each removed record paired with the inserted one at its place is a
// change (unless it is the same), the rest added or removed. Slots: a removed record's as the
// book before had it, an added one's as the book after has it.
struct Entry {
    char what;  // '+', '-' or '~'
    std::int32_t slot;
    const polozka* before;
    const polozka* after;
};

std::vector<Entry> entries_of(const std::vector<HistoryEdit>& edits) {
    std::vector<Entry> out;
    std::int64_t shift = 0;
    for (const HistoryEdit& e : edits) {
        const std::size_t paired = std::min(e.removed.size(), e.inserted.size());
        for (std::size_t i = 0; i < paired; ++i) {
            if (std::memcmp(&e.removed[i], &e.inserted[i], record_size) != 0) {
                out.push_back(
                    {'~', e.slot + static_cast<std::int32_t>(i), &e.removed[i], &e.inserted[i]});
            }
        }
        for (std::size_t i = paired; i < e.removed.size(); ++i) {
            out.push_back({'-', e.slot + static_cast<std::int32_t>(i), &e.removed[i], nullptr});
        }
        for (std::size_t i = paired; i < e.inserted.size(); ++i) {
            out.push_back({'+',
                           static_cast<std::int32_t>(e.slot + shift) + static_cast<std::int32_t>(i),
                           nullptr, &e.inserted[i]});
        }
        shift += static_cast<std::int64_t>(e.inserted.size()) -
                 static_cast<std::int64_t>(e.removed.size());
    }
    return out;
}

bool is_placeholder(const Entry& e) {
    return e.slot == 0;
}

std::string quoted(std::string_view text) {
    return "„" + shown(text) + "“";
}

}  // namespace

std::string origin_text(const HistoryRecord& r) {
    std::string what = r.origin == "adresar" ? "adresář (menu)" : r.origin;
    switch (r.kind) {
        case ChangeKind::undo:
            return what + " (zpět před změnu " + std::to_string(r.of) + ")";
        case ChangeKind::restore:
            return what + " (stav po změně " + std::to_string(r.of) + ")";
        case ChangeKind::cleared:
            return what + ": historie smazána";
        case ChangeKind::change:
            break;
    }
    return what;
}

std::string when_text(std::int64_t time) {
    const auto t = static_cast<std::time_t>(time);
    const std::tm* local = std::localtime(&t);
    char text[32] = "?";
    if (local != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
    }
    return text;
}

std::vector<HistoryEdit> edits_of(const Change& change) {
    std::vector<HistoryEdit> edits;
    for (const Edit& e : change.edits) {
        edits.push_back({e.slot, e.expected, e.inserted});
    }
    return edits;
}

std::string summary_of(const std::vector<HistoryEdit>& edits) {
    long added = 0, removed = 0, changed = 0;
    std::vector<std::string> names;
    for (const Entry& e : entries_of(edits)) {
        if (is_placeholder(e)) {
            continue;
        }
        (e.what == '+' ? added : e.what == '-' ? removed : changed) += 1;
        if (names.size() < 4) {
            names.push_back(described(contact_of(e.after != nullptr ? *e.after : *e.before)));
        }
    }
    // Appended piece by piece: GCC 12 at -O3 takes a chain of + on a temporary for an
    // overlapping copy (-Werror=restrict).
    std::string text = "+";
    text += std::to_string(added);
    text += " −";
    text += std::to_string(removed);
    text += " ~";
    text += std::to_string(changed);
    const long all = added + removed + changed;
    for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
        text += i == 0 ? "  " : ", ";
        text += names[i];
    }
    if (all > 3) {
        text += " a " + counts::others(all - 3);
    }
    return text;
}

std::string lines_of(const std::vector<HistoryEdit>& edits, const ChangeWords& words) {
    std::string lines;
    for (const Entry& e : entries_of(edits)) {
        if (is_placeholder(e)) {
            continue;
        }
        const std::string slot = "položka " + std::to_string(e.slot);
        if (e.what == '+') {
            lines += std::string("  ") + words.added + " " + slot + ": " +
                     described(contact_of(*e.after)) + "\n";
        } else if (e.what == '-') {
            lines += std::string("  ") + words.removed + " " + slot + ": " +
                     described(contact_of(*e.before)) + "\n";
        } else {
            const Contact before = contact_of(*e.before);
            const Contact after = contact_of(*e.after);
            lines +=
                std::string("  ") + words.changed + " " + slot + " (" + described(before) + "):\n";
            for (std::size_t i = 0; i < field_count; ++i) {
                if (before.text[i] != after.text[i]) {
                    lines += "    " + std::string(fields[i].label) + " " + quoted(before.text[i]) +
                             " → " + quoted(after.text[i]) + "\n";
                }
            }
        }
    }
    return lines;
}
