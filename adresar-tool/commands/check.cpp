// check: reads the data file and its backup, changes nothing, and reports each finding on a line
// of its own.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/text/say.h"
#include "base/utf8_in_cp852.h"
#include "book/data_file.h"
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
    const char* name = data_file_name;
    if (facts.size % static_cast<std::int64_t>(record_size) != 0) {
        check.found(std::string(name) + ": velikost " + std::to_string(facts.size) +
                    " bajtů není celý počet záznamů po 323 bajtech (" +
                    std::to_string(facts.size % static_cast<std::int64_t>(record_size)) +
                    " bajtů na konci adresář nečte)");
    }
    const std::int64_t slots = facts.size / static_cast<std::int64_t>(record_size);
    if (slots > max_slots) {
        check.found(std::string(name) + ": " + std::to_string(slots) + " míst, víc než " +
                    std::to_string(max_slots) + "; adresář ukáže jen první " +
                    std::to_string(max_slots - 1) + " položky");
    }
    named_file f{name, nullptr};
    const platform::FileResult opened = platform::open_for_reading(name, f.stream);
    if (!opened.ok || f.stream == nullptr) {
        tell(std::string("nelze otevřít ") + name + ": " + opened.reason);
        check.failed = true;
        return;
    }
    static polozka records[64];
    std::int64_t slot = 0;
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(records, record_size, 64, f.stream);
        for (std::size_t i = 0; i < got; ++i, ++slot) {
            const polozka& pol = records[i];
            if (slot == 0) {
                static const polozka zero{};
                if (std::memcmp(&pol, &zero, record_size) != 0) {
                    check.found(std::string(name) + ": místo 0 (zástupný záznam) není samé nuly");
                }
                continue;
            }
            for (std::size_t k = 0; k < field_count; ++k) {
                const std::string_view text = stored_text(pol, k);
                if (text.size() == fields[k].size) {
                    check.found(std::string(name) + ": položka " + std::to_string(slot) +
                                ": pole " + std::string(field_label(k)) + " nemá ukončovací nulu");
                } else if (has_control(text)) {
                    check.found(std::string(name) + ": položka " + std::to_string(slot) +
                                ": pole " + std::string(field_label(k)) + " obsahuje řídicí znaky");
                } else if (holds_utf8_letters(text)) {
                    check.found(std::string(name) + ": položka " + std::to_string(slot) +
                                ": pole " + std::string(field_label(k)) +
                                " obsahuje písmena v UTF-8, ne v kódové stránce 852");
                }
            }
        }
        if (got < 64) {
            if (std::ferror(f.stream)) {
                tell(std::string("nelze číst ") + name + ": " + std::strerror(errno));
                check.failed = true;
            }
            break;
        }
    }
    std::fclose(f.stream);
}

// The backup must hold the data file's records: after every change it does.
void check_backup(Check& check, const platform::FileFacts& dat, const platform::FileFacts& bak) {
    const std::int64_t dat_slots =
        dat.exists ? dat.size / static_cast<std::int64_t>(record_size) : 0;
    const std::int64_t bak_slots = bak.size / static_cast<std::int64_t>(record_size);
    const std::string tail = " (přerušená změna, nebo soubory změněné jinak než adresářem)";
    if (bak_slots != dat_slots) {
        check.found(std::string(backup_file_name) + ": " + std::to_string(bak_slots) +
                    " záznamů, " + data_file_name + " " + std::to_string(dat_slots) +
                    ": záloha se liší od dat" + tail);
        return;
    }
    named_file f{data_file_name, nullptr};
    named_file b{backup_file_name, nullptr};
    const platform::FileResult a = platform::open_for_reading(f.name, f.stream);
    const platform::FileResult c = platform::open_for_reading(b.name, b.stream);
    if (!a.ok || !c.ok || f.stream == nullptr || b.stream == nullptr) {
        tell(std::string("nelze otevřít ") + (a.ok ? backup_file_name : data_file_name) + ": " +
             (a.ok ? c.reason : a.reason));
        check.failed = true;
        if (f.stream)
            std::fclose(f.stream);
        if (b.stream)
            std::fclose(b.stream);
        return;
    }
    static polozka one[64];
    static polozka other[64];
    std::int64_t slot = 0;
    for (;;) {
        const std::size_t got = std::fread(one, record_size, 64, f.stream);
        const std::size_t got_b = std::fread(other, record_size, 64, b.stream);
        const std::size_t both = got < got_b ? got : got_b;
        bool differ = false;
        for (std::size_t i = 0; i < both; ++i, ++slot) {
            if (std::memcmp(&one[i], &other[i], record_size) != 0) {
                check.found(std::string(backup_file_name) + ": místo " + std::to_string(slot) +
                            " se liší od " + data_file_name + tail);
                differ = true;
                break;
            }
        }
        if (differ || got < 64 || got_b < 64) {
            break;
        }
    }
    if (std::ferror(f.stream) || std::ferror(b.stream)) {
        tell(std::string("nelze číst ") +
             (std::ferror(f.stream) ? data_file_name : backup_file_name));
        check.failed = true;
    }
    std::fclose(f.stream);
    std::fclose(b.stream);
}

void check_modes(Check& check, const char* name, const platform::FileFacts& facts) {
    if (facts.has_modes && (facts.mode & 0006) != 0) {
        check.found(std::string(name) + ": práva " + octal(facts.mode) +
                    ", soubor mohou číst všichni uživatelé počítače (chmod o-rwx " + name + ")");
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
            check.found(name + ": zbytek přerušené synchronizace (příští zápis stavu ho smaže)");
            continue;
        }
        std::string bytes;
        bool too_big = false;
        platform::FileFacts facts;
        if (!platform::read_small_file(name.c_str(), std::size_t{1} << 26, bytes, too_big).ok ||
            !platform::file_facts(name.c_str(), facts).ok) {
            tell("nelze číst " + name);
            check.failed = true;
            continue;
        }
        SyncState state;
        std::string why;
        if (too_big || !read_state(bytes, state, why)) {
            check.found(name + ": stav synchronizace je poškozený: " + why);
            continue;
        }
        if (!platform::is_folder(state.folder.c_str())) {
            check.found(name + ": složka " + state.folder + " (" +
                        counted(static_cast<long>(state.pairs.size()), "karta", "karty", "karet") +
                        " při poslední synchronizaci) neexistuje");
        }
        check_modes(check, name.c_str(), facts);
        if (dat.exists && dat.has_modes && (facts.mode & ~dat.mode) != 0) {
            check.found(name + ": práva " + octal(facts.mode) + " jsou širší než u " +
                        data_file_name + " (" + octal(dat.mode) + ")");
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
    for (auto [name, facts] : {std::pair{data_file_name, &dat}, std::pair{backup_file_name, &bak},
                               std::pair{tmp_name.c_str(), &tmp}}) {
        const platform::FileResult looked = platform::file_facts(name, *facts);
        if (!looked.ok) {
            tell(std::string("nelze zjistit údaje o ") + name + ": " + looked.reason);
            return exit_failure;
        }
        if (facts->exists && !facts->regular) {
            check.found(std::string(name) + ": není obyčejný soubor");
            facts->exists = false;
        }
    }
    if (dat.exists) {
        check_records(check, dat);
        check_modes(check, data_file_name, dat);
    } else {
        say(std::string(data_file_name) + " neexistuje: prázdný adresář\n");
    }
    if (bak.exists) {
        check_backup(check, dat, bak);
        check_modes(check, backup_file_name, bak);
        if (dat.exists && dat.has_modes && (bak.mode & ~dat.mode) != 0) {
            check.found(std::string(backup_file_name) + ": práva " + octal(bak.mode) +
                        " jsou širší než u " + data_file_name + " (" + octal(dat.mode) +
                        "); příští změna je srovná");
        }
    }
    if (tmp.exists) {
        check.found(tmp_name + ": zbytek přerušené změny (příští změna ho smaže)");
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
