// check: reads the data file and its backup, changes nothing, and reports each finding on a line
// of its own.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/counts.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "base/utf8_in_cp852.h"
#include "book/book.h"
#include "formats/entry/contact.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "sync/state.h"

namespace {

struct Check {
    long findings = 0;
    bool failed = false;  // a file could not be read
    void found(const std::string& text) {
        say(text + "\n");
        ++findings;
    }
};

std::string octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// The data file's size and its slots, the placeholder and every field.
void check_records(Check& check, const platform::FileFacts& facts) {
    const std::string name = looked_at(data_file_name);
    if (facts.size % static_cast<std::int64_t>(record_size) != 0) {
        check.found(
            name + ": velikost " + counts::bytes(static_cast<long>(facts.size)) +
            " není celý počet záznamů po 323 bajtech (" +
            counts::bytes(static_cast<long>(facts.size % static_cast<std::int64_t>(record_size))) +
            " na konci adresář nečte)");
    }
    const std::int64_t slots = facts.size / static_cast<std::int64_t>(record_size);
    if (slots > max_slots) {
        check.found(name + ": " + counts::slots(static_cast<long>(slots)) + ", víc než " +
                    std::to_string(max_slots) + "; adresář ukáže jen " +
                    counts::first_entries(max_slots - 1));
    }
    std::uint64_t hash = 0;
    const BookError read = Book().read_records(
        [&](std::int32_t slot, const polozka& pol) {
            if (slot == 0) {
                static const polozka zero{};
                if (std::memcmp(&pol, &zero, record_size) != 0) {
                    check.found(name + ": místo 0 (zástupný záznam) není samé nuly");
                }
                return true;
            }
            for (std::size_t k = 0; k < field_count; ++k) {
                const std::string_view text = stored_text(pol, k);
                if (text.size() == fields[k].size) {
                    check.found(name + ": položka " + std::to_string(slot) + ": pole " +
                                std::string(field_label(k)) + " nemá ukončovací nulu");
                } else if (has_control(text)) {
                    check.found(name + ": položka " + std::to_string(slot) + ": pole " +
                                std::string(field_label(k)) + " obsahuje řídicí znaky");
                } else if (holds_utf8_letters(text)) {
                    check.found(name + ": položka " + std::to_string(slot) + ": pole " +
                                std::string(field_label(k)) +
                                " obsahuje písmena v UTF-8, ne v kódové stránce 852");
                }
            }
            return true;
        },
        hash);
    check.failed = told(read) || check.failed;
}

// The backup must hold the data file's records: after every change it does.
void check_backup(Check& check) {
    BackupComparison found;
    if (told(Book().compare_backup(found))) {
        check.failed = true;
        return;
    }
    const std::string tail = " (přerušená změna, nebo soubory změněné jinak než adresářem)";
    if (found.backup_slots != found.data_slots) {
        check.found(looked_at(backup_file_name) + ": " + counts::records(found.backup_slots) +
                    ", " + looked_at(data_file_name) + " " + std::to_string(found.data_slots) +
                    ": záloha se liší od dat" + tail);
    } else if (found.first_difference >= 0) {
        check.found(looked_at(backup_file_name) + ": místo " +
                    std::to_string(found.first_difference) + " se liší od " +
                    looked_at(data_file_name) + tail);
    }
}

void check_modes(Check& check, const char* name, const platform::FileFacts& facts) {
    if (facts.has_modes && (facts.mode & 0006) != 0) {
        check.found(looked_at(name) + ": práva " + octal(facts.mode) +
                    ", soubor mohou číst všichni uživatelé počítače (chmod o-rwx " +
                    looked_at(name) + ")");
    }
}

// The history beside the book: whole, and describing the book as it is.
void check_history(Check& check) {
    Book book;
    bool torn = false;
    std::vector<HistoryLink> links;
    if (told(book.read_history(
            [&](const HistoryRecord& r) {
                links.push_back({r.number, r.before, r.after});
                return true;
            },
            torn))) {
        check.failed = true;
        return;
    }
    const std::string name = looked_at(history_file_name);
    if (torn) {
        check.found(name + ": končí neúplným záznamem (přerušená změna); příští změna ho odřízne");
    }
    std::uint64_t hash = 0;
    if (links.empty() ||
        told(book.read_records([](std::int32_t, const polozka&) { return true; }, hash))) {
        check.failed = check.failed || !links.empty();
        return;
    }
    const std::vector<ChangeState> states = judge(links, hash);
    for (std::size_t i = 0; i < links.size(); ++i) {
        const std::string change = "změna " + std::to_string(links[i].number);
        if (states[i] == ChangeState::not_done) {
            check.found(name + ": " + change +
                        " nebyla dokončena (přerušená změna); adresář zůstal, jak byl");
        } else if (states[i] == ChangeState::unknown && i + 1 < links.size()) {
            check.found(name + ": po změně " + std::to_string(links[i].number) +
                        " byl adresář změněn jinak než adresářem a nástrojem; undo přes to jen "
                        "s --force");
        } else if (states[i] == ChangeState::unknown) {
            check.found(name + ": " + looked_at(data_file_name) +
                        " není, jak ho nechala poslední " + change +
                        " (změněn jinak než adresářem a nástrojem, např. nakopírován); "
                        "historie pokračuje od něj, undo přes to jen s --force");
        }
    }
}

// The states of the syncs beside the book: each readable, of a folder that is there, and as
// private as the book; no temporary file of one left.
void check_sync_states(Check& check, const platform::FileFacts& dat) {
    std::vector<std::string> names;
    if (!platform::list_folder(".", [&](const std::string& name) {
             if (name.rfind("adresar.sync-", 0) == 0) {
                 names.push_back(name);
             }
         }).ok) {
        tell("nelze číst složku s adresářem");
        check.failed = true;
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == "adresar.sync-lock") {
            continue;
        }
        if (!is_state_file_name(name)) {
            check.found(looked_at(name) +
                        ": zbytek přerušené synchronizace (příští zápis stavu ho smaže)");
            continue;
        }
        std::string bytes;
        bool too_big = false;
        platform::FileFacts facts;
        if (!platform::read_small_file(name.c_str(), std::size_t{1} << 26, bytes, too_big).ok ||
            !platform::file_facts(name.c_str(), facts).ok) {
            tell("nelze číst " + looked_at(name));
            check.failed = true;
            continue;
        }
        SyncState state;
        std::string why;
        if (too_big || !read_state(bytes, state, why)) {
            check.found(looked_at(name) + ": stav synchronizace je poškozený: " + why);
            continue;
        }
        if (!platform::is_folder(state.folder.c_str())) {
            check.found(looked_at(name) + ": složka " + state.folder + " (" +
                        counts::cards(static_cast<long>(state.pairs.size())) +
                        " při poslední synchronizaci) neexistuje");
        }
        check_modes(check, name.c_str(), facts);
        if (dat.exists && dat.has_modes && (facts.mode & ~dat.mode) != 0) {
            check.found(looked_at(name) + ": práva " + octal(facts.mode) + " jsou širší než u " +
                        looked_at(data_file_name) + " (" + octal(dat.mode) + ")");
        }
    }
}

}  // namespace

int run_check() {
    Check check;
    platform::FileFacts dat;
    platform::FileFacts bak;
    platform::FileFacts tmp;
    const std::string tmp_name = std::string(data_file_name) + ".tmp";
    bool dat_no_file = false;  // there, but no file: told so, and not told missing as well
    for (auto [name, facts] : {std::pair{data_file_name, &dat}, std::pair{backup_file_name, &bak},
                               std::pair{tmp_name.c_str(), &tmp}}) {
        const platform::FileResult looked = platform::file_facts(name, *facts);
        if (!looked.ok) {
            tell("nelze zjistit údaje o " + looked_at(name) + ": " + looked.reason);
            return exit_failure;
        }
        if (facts->exists && !facts->regular) {
            check.found(looked_at(name) + ": není obyčejný soubor");
            facts->exists = false;
            dat_no_file = dat_no_file || facts == &dat;
        }
    }
    if (dat.exists) {
        check_records(check, dat);
        check_modes(check, data_file_name, dat);
    } else if (!dat_no_file) {
        say(looked_at(data_file_name) + " neexistuje: prázdný adresář\n");
    }
    if (bak.exists) {
        check_backup(check);
        check_modes(check, backup_file_name, bak);
        if (dat.exists && dat.has_modes && (bak.mode & ~dat.mode) != 0) {
            check.found(looked_at(backup_file_name) + ": práva " + octal(bak.mode) +
                        " jsou širší než u " + looked_at(data_file_name) + " (" + octal(dat.mode) +
                        "); příští změna je srovná");
        }
    }
    platform::FileFacts history;
    if (platform::file_facts(history_file_name, history).ok && history.exists) {
        check_history(check);
        check_modes(check, history_file_name, history);
        if (dat.exists && dat.has_modes && (history.mode & ~dat.mode) != 0) {
            check.found(looked_at(history_file_name) + ": práva " + octal(history.mode) +
                        " jsou širší než u " + looked_at(data_file_name) + " (" + octal(dat.mode) +
                        "); příští změna je srovná");
        }
    }
    if (tmp.exists) {
        check.found(looked_at(tmp_name) + ": zbytek přerušené změny (příští změna ho smaže)");
        check_modes(check, tmp_name.c_str(), tmp);
    }
    check_sync_states(check, dat);
    if (check.failed) {
        finish_output();
        return exit_failure;
    }
    if (check.findings == 0) {
        say("V pořádku.\n");
    }
    if (!finish_output()) {
        return exit_failure;
    }
    return check.findings == 0 ? exit_ok : exit_nothing;
}
