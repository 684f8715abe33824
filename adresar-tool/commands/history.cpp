// history: the changes of the book, newest first, a line each; change N entry by entry and field
// by field; or the history emptied (--clear).
#include <string>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/change_view.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "platform/text.h"

namespace {

// A change's number of up to 18 digits; false for anything else.
bool change_number(const std::string& argument, std::uint64_t& number) {
    if (argument.empty() || argument.size() > 18) {
        return false;
    }
    number = 0;
    for (const char ch : argument) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    return true;
}

struct Line {
    HistoryRecord head;  // its edits left out
    std::string summary;
};

std::string heading(const HistoryRecord& r) {
    return std::to_string(r.number) + "  " + when_text(r.time) + "  " + origin_text(r);
}

std::string what_it_did(const HistoryRecord& r, const std::string& summary, ChangeState state) {
    if (r.kind == ChangeKind::cleared) {
        return "";
    }
    if (state == ChangeState::not_done) {
        return "  nedokončeno, adresář zůstal, jak byl";
    }
    return "  " + summary;
}

const char* gap_line =
    "   -- potom adresář změněn jinak než adresářem a nástrojem (např. nakopírován); "
    "undo přes toto místo jen s --force --\n";

// Reads the history and judges it on the book as it is now.
bool read(std::vector<Line>& lines, std::vector<ChangeState>& states, bool& torn,
          std::uint64_t wanted, HistoryRecord* found) {
    Book book;
    std::vector<HistoryLink> links;
    if (told(book.read_history(
            [&](const HistoryRecord& r) {
                HistoryRecord head = r;
                head.edits.clear();
                lines.push_back({head, summary_of(r.edits)});
                links.push_back({r.number, r.before, r.after});
                if (found != nullptr && r.number == wanted) {
                    *found = r;
                }
                return true;
            },
            torn))) {
        return false;
    }
    std::uint64_t hash = 0;
    if (told(book.read_records([](std::int32_t, const polozka&) { return true; }, hash))) {
        return false;
    }
    states = judge(links, hash);
    return true;
}

int show_all() {
    std::vector<Line> lines;
    std::vector<ChangeState> states;
    bool torn = false;
    if (!read(lines, states, torn, 0, nullptr)) {
        return exit_failure;
    }
    if (torn) {
        warn(looked_at(history_file_name) +
             " končí neúplným záznamem (přerušený zápis); příští změna ho odřízne");
    }
    if (lines.empty()) {
        say("Historie je prázdná.\n");
    }
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (states[i] == ChangeState::unknown) {
            say(gap_line);
        }
        say(heading(lines[i].head) + what_it_did(lines[i].head, lines[i].summary, states[i]) +
            "\n");
    }
    return finish_output() ? exit_ok : exit_failure;
}

int show_one(const std::string& argument) {
    std::uint64_t number = 0;
    if (!change_number(argument, number)) {
        tell("„" + platform::argument_utf8(argument) +
             "“ není číslo změny (čísla ukazuje adresar-tool history)");
        return exit_failure;
    }
    std::vector<Line> lines;
    std::vector<ChangeState> states;
    bool torn = false;
    HistoryRecord record;
    if (!read(lines, states, torn, number, &record)) {
        return exit_failure;
    }
    std::size_t i = 0;
    while (i < lines.size() && lines[i].head.number != number) {
        ++i;
    }
    if (i == lines.size()) {
        tell("změna " + std::to_string(number) + " v historii není");
        return exit_nothing;
    }
    say("Změna " + heading(record) + what_it_did(record, lines[i].summary, states[i]) + "\n");
    say(lines_of(record.edits, {"přibyla", "vymazána", "změněna"}));
    if (states[i] == ChangeState::unknown) {
        say(gap_line);
    }
    return finish_output() ? exit_ok : exit_failure;
}

}  // namespace

int run_history(const HistoryRequest& request) {
    if (request.clear) {
        if (!request.change.empty()) {
            tell("--clear smaže celou historii, bez čísla změny");
            return exit_failure;
        }
        if (told(Book(Origin{"adresar-tool history --clear"}).clear_history())) {
            tell("historie nebyla smazána");
            return exit_failure;
        }
        say("Historie smazána.\n");
        return finish_output() ? exit_ok : exit_failure;
    }
    return request.change.empty() ? show_all() : show_one(request.change);
}
