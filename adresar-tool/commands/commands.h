// The companion tool's commands. Each returns the tool's exit status.
//
// A command's request holds what its command line gave, each option and argument in a member
// of its own (command_line/command_table.cpp binds them). Texts are kept as given, in the
// system's bytes: the command makes text of what it shows (platform::argument_utf8).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/entry/contact.h"
#include "sync/plan.h"

inline constexpr int exit_ok = 0;
inline constexpr int exit_nothing = 1;  // nothing matched, or the check found a problem
inline constexpr int exit_failure = 2;  // a usage error, or a file that cannot be read or written

// The fields list sorts by; prijmeni sorts by the surname, then the given name.
enum class SortField { prijmeni, jmeno, email, psc };

struct ListRequest {
    std::optional<SortField> sort;  // none: slot order
};
int run_list(const ListRequest& request);
// The entries in Czech order of the field (sorted_list.cpp).
int run_sorted_list(SortField field);

struct FindRequest {
    std::vector<std::string> words;  // each in some field of an entry
};
int run_find(const FindRequest& request);
int run_mutt_query(const FindRequest& request);

enum class Format { vcard3, vcard4, csv, ldif, abook, mutt, google, outlook };

// True for the formats written as CSV, which take --separator and --charset.
inline bool written_as_csv(Format f) {
    return f == Format::csv || f == Format::google || f == Format::outlook;
}

struct ExportRequest {
    Format format = Format::vcard3;
    std::string output;             // a file, or empty for standard output
    std::string vdir;               // a folder, one file a card
    std::optional<char> separator;  // CSV: a comma (none given), a semicolon or a tab
    std::string charset;            // CSV: the character set, or empty for UTF-8
};
// Refuses (exit 2) --separator and --charset but for the CSV formats, and --vdir but for
// vCard.
int run_export(const ExportRequest& request);

// The formats import reads; detect tells each file's by its name and content.
enum class InputFormat { detect, vcard, csv, ldif, abook, mutt };

struct ImportRequest {
    InputFormat format = InputFormat::detect;
    std::string charset;  // asked for CSV, abook's file and mutt's aliases; empty: told by each
    bool dry_run = false;
    std::vector<std::string> files;  // "-" is standard input; a folder is a vdir
};
int run_import(const ImportRequest& request);

int run_check();

enum class ShowFormat { text, vcard3, vcard4 };

struct ShowRequest {
    std::string slot;
    ShowFormat format = ShowFormat::text;
};
// One entry in full: its fields with the address book's labels, or its card.
int run_show(const ShowRequest& request);

struct QrRequest {
    std::string slot;
    std::string output;  // a PNG file; empty: the code in the terminal
};
// The entry's card as a QR code, in the terminal or in a PNG image.
int run_qr(const QrRequest& request);

struct EditRequest {
    std::string slot;               // as given: a slot number as list shows it
    std::vector<std::string> sets;  // FIELD=TEXT; none: the entry goes to the editor
    bool dry_run = false;
};
int run_edit(const EditRequest& request);

struct AddRequest {
    std::array<std::optional<std::string>, field_count> texts;  // as given, per field
    bool dry_run = false;
};
int run_add(const AddRequest& request);

struct DeleteRequest {
    std::string slot;
    bool dry_run = false;
};
int run_delete(const DeleteRequest& request);

struct AddEmailRequest {
    bool dry_run = false;
};
// Reads a mail message on standard input and adds its sender.
int run_add_email(const AddEmailRequest& request);

struct SyncRequest {
    std::string folder;  // as given
    Prefer prefer = Prefer::none;
    bool dry_run = false;
    bool force_delete = false;  // a sync that would empty a side goes through (sync/guard.h)
};
// Keeps the book and a folder of cards in step.
int run_sync(const SyncRequest& request);

struct HistoryRequest {
    std::string change;  // empty: every change, one line each
    bool clear = false;
};
// Shows the history of the book, or empties it.
int run_history(const HistoryRequest& request);

struct WayBackRequest {
    std::string change;  // restore: the change whose book comes back
    bool force = false;
    bool dry_run = false;
};
// The book as it was before the newest change (undo), or after change N (restore).
int run_undo(const WayBackRequest& request);
int run_restore(const WayBackRequest& request);

// The groups of entries that are likely one person; exit_nothing when there are none.
int run_duplicates();

// Which entry's text a field both entries of a merge have with different texts keeps.
enum class MergePrefer { none, a, b };

struct MergeRequest {
    std::vector<std::string> slots;  // A and B, as given
    MergePrefer prefer = MergePrefer::none;
    std::vector<std::string> sets;  // FIELD=TEXT: the merged entry's text of a field
    bool dry_run = false;
};
// Two entries made one in A's slot; B deleted.
int run_merge(const MergeRequest& request);
