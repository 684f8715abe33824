// adresar-tool: lets the address book's data in and out. It lists and searches the entries,
// answers a mail program's address query, exports and imports vCard and CSV, adds, edits and
// deletes entries (and the sender of a mail), and checks the data files. The address book
// itself is untouched: the same files, changed the same way.
#include <algorithm>
#include <string>
#include <vector>

#include "adresar-tool/command_line/command_line.h"
#include "adresar-tool/commands/commands.h"
#include "adresar-tool/text/say.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace {

int export_command(const Request& r) {
    ExportRequest e;
    if (r.format == "vcard4") {
        e.format = Format::vcard4;
    } else if (r.format == "csv") {
        e.format = Format::csv;
    } else if (!r.format.empty() && r.format != "vcard") {
        tell("neznámý formát " + platform::argument_utf8(r.format) + " (vcard, vcard4, csv)");
        return exit_failure;
    }
    e.output = r.output;
    e.vdir = r.vdir;
    if (!e.vdir.empty() && e.format == Format::csv) {
        tell("--vdir je jen pro vCard");
        return exit_failure;
    }
    if ((!r.separator.empty() || !r.charset.empty()) && e.format != Format::csv) {
        tell("--separator a --charset jsou jen pro --format csv");
        return exit_failure;
    }
    if (r.separator == ";" || r.separator == "tab" || r.separator == "\t") {
        e.separator = r.separator == ";" ? ';' : '\t';
    } else if (!r.separator.empty() && r.separator != ",") {
        tell("neznámý oddělovač " + platform::argument_utf8(r.separator) + " (, ; tab)");
        return exit_failure;
    }
    e.charset = platform::argument_utf8(r.charset);
    return run_export(e);
}

int import_command(const Request& r) {
    ImportRequest i;
    const std::pair<const char*, InputFormat> formats[] = {{"vcard", InputFormat::vcard},
                                                           {"csv", InputFormat::csv},
                                                           {"ldif", InputFormat::ldif},
                                                           {"abook", InputFormat::abook},
                                                           {"mutt", InputFormat::mutt}};
    const auto known = std::find_if(std::begin(formats), std::end(formats),
                                    [&](const auto& f) { return r.format == f.first; });
    if (!r.format.empty() && known == std::end(formats)) {
        tell("neznámý formát " + platform::argument_utf8(r.format) +
             " (vcard, csv, ldif, abook, mutt)");
        return exit_failure;
    }
    if (known != std::end(formats)) {
        i.format = known->second;
    }
    i.charset = platform::argument_utf8(r.charset);
    i.dry_run = r.dry_run;
    i.files = r.files;
    return run_import(i);
}

int add_command(const Request& r) {
    AddRequest a;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (r.given[i]) {
            a.texts[i] = r.texts[i];
        }
    }
    a.dry_run = r.dry_run;
    return run_add(a);
}

int sync_command(const Request& r) {
    SyncRequest q;
    q.folder = r.sync_folder;
    q.dry_run = r.dry_run;
    if (r.prefer == "book") {
        q.prefer = Prefer::book;
    } else if (r.prefer == "folder") {
        q.prefer = Prefer::folder;
    } else if (!r.prefer.empty()) {
        tell("--prefer chce book nebo folder, ne „" + platform::argument_utf8(r.prefer) + "“");
        return exit_failure;
    }
    return run_sync(q);
}

std::vector<std::string> words_of(const Request& r) {
    std::vector<std::string> words;
    for (const std::string& w : r.words) {
        words.push_back(platform::argument_utf8(w));
    }
    return words;
}

int run(Command command, const Request& r) {
    switch (command) {
        case Command::list:
            return run_list();
        case Command::find:
            return run_find(words_of(r));
        case Command::mutt_query:
            return run_mutt_query(words_of(r));
        case Command::export_:
            return export_command(r);
        case Command::import:
            return import_command(r);
        case Command::add:
            return add_command(r);
        case Command::edit:
            return run_edit(EditRequest{r.slot, r.sets, r.dry_run});
        case Command::del:
            return run_delete(DeleteRequest{r.slot, r.dry_run});
        case Command::add_email:
            return run_add_email(r.dry_run);
        case Command::sync:
            return sync_command(r);
        case Command::history:
            return run_history(HistoryRequest{r.change, r.clear});
        case Command::undo:
            return run_undo(WayBackRequest{"", r.force, r.dry_run});
        case Command::restore:
            return run_restore(WayBackRequest{r.change, r.force, r.dry_run});
        case Command::check:
            break;
    }
    return run_check();
}

}  // namespace

int main(int argc, char** argv) {
    platform::binary_standard_streams();
    const CommandLine line = read_command_line(platform::arguments(argc, argv));
    if (!line.command) {
        return line.status;
    }
    const Request& r = line.request;
    if (!r.folder.empty()) {
        const platform::FileResult changed = platform::change_folder(r.folder.c_str());
        if (!changed.ok) {
            tell("nelze přejít do složky " + platform::argument_utf8(r.folder) + ": " +
                 changed.reason);
            return exit_failure;
        }
    }
    return run(*line.command, r);
}
