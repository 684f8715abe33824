// The data file "adresar.dat" and its backup "adresar.bak": sizes, slots, whole-record copies,
// and the rewrite through the backup that every change makes.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "base/polozka.h"

// The record through which entries are typed, shown and copied; all zero bytes at start.
extern polozka cur_pol;

// A file name paired with the stream open on it.
struct named_file {
    const char* name;
    std::FILE* stream;
};

inline constexpr const char* data_file_name = "adresar.dat";
inline constexpr const char* backup_file_name = "adresar.bak";

// Slot numbers are 16-bit: a walk reaches slots 1 to 32,766 of a larger file.
inline constexpr std::int32_t max_slots = 32767;

// Opens the data file for reading into f. A missing file is no failure: the stream is then null
// (an empty address book). False, with the failure reported, when it cannot be opened.
bool open_data_file(bool mid_line, named_file& f);

// The file's length in bytes; the stream's position is unchanged. -1 when a seek or a tell
// fails (errno says why). A file larger than the 32-bit range counts as its largest value.
std::int32_t file_size(named_file& f);

// The number of whole records in f. False, with the failure reported, when it cannot be measured.
bool count_records(bool mid_line, named_file& f, std::int32_t& records);

// Puts f's stream at the start of slot n. False, with the failure reported, when it cannot.
bool seek_slot(bool mid_line, named_file& f, std::int32_t n);

// Reads slot n of f into pol. False (with the failure reported) when it cannot be read whole.
bool read_slot(named_file& f, std::int32_t n, polozka& pol);

// Reports a copy from source to destination that gave copied of wanted records: a read or a
// write error, or a source that has shrunk. Always -1, the result of a change whose new content
// failed.
std::int32_t short_copy(bool mid_line, named_file& source, named_file& destination,
                        std::int32_t copied, std::int32_t wanted);

// Copies every whole record of source, from its position to its end, to destination through
// buffer. When the source holds no whole record, one placeholder record of zero bytes is written
// instead, so that a rewrite of an empty data file produces slot 0.
void copy_records(named_file& source, named_file& destination, polozka& buffer);

// Copies whole records like copy_records, without a placeholder, at most limit of them; the
// number copied. buffer holds the last record copied.
std::int32_t copy_slots(named_file& source, named_file& destination, polozka& buffer,
                        std::int32_t limit = INT32_MAX);

// Prints a message on a line of its own. mid_line: the cursor is not at a line's start. Each
// program that uses this layer says where its messages go: the address book on the console
// (addressbook/show.cpp), the companion tool on standard error (adresar-tool/text/say.cpp).
void show_message(bool mid_line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A change's look at the data file as it is under the rewrite's lock (f1; its stream is null
// when the file does not exist), with its number of whole records: true to go on, false when the
// change is refused, having said why.
using accept_change = std::function<bool(named_file& f1, std::int32_t records)>;
// Writes the new content to the backup (f2) and gives the number of records written; -1 when a
// step failed, having said so. A failed stream is reported by the rewrite.
using write_change =
    std::function<std::int32_t(named_file& f1, named_file& f2, std::int32_t records)>;

// Rewrites the data file through the backup. Under a lock that excludes every other rewrite,
// accept() sees the data file as it is then; write_new() then writes the new content to the
// backup, which is emptied in place first and has the data file's permission bits. The backup,
// synced and checked to hold exactly the records written, is copied to a temporary file, which
// must receive every one of them before it replaces the data file in one step, so the data file
// always holds its old or its new content in full. Every failure is reported on a line of its own
// (mid_line: the cursor is not at a line's start) and leaves the data file as it was. True when
// the new content is in place.
bool rewrite_data_file(bool mid_line, const accept_change& accept, const write_change& write_new);

// Reports a failed read or write on f (its stream's error flag), and says whether it failed.
bool stream_failed(bool mid_line, named_file& f, bool writing);
