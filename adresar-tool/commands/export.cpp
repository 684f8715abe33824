// export: every entry, in slot order, as vCards (one file, standard output, or a vdir folder
// with one file a card), as CSV, or in the format of another program (LDIF, abook's file,
// mutt's aliases, Google's and Outlook's CSV).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/commands/output_file.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/counts.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/misfits.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/csv/csv.h"
#include "formats/entry/charset.h"
#include "formats/entry/contact.h"
#include "formats/export/peer_export.h"
#include "formats/vcard/vcard_write.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "sync/state.h"

namespace {

// How many entries so far had each text hash: the number that tells identical entries' UIDs
// apart. Open addressing, each slot the hash's top 48 bits and a count of 16, at least twice as
// many slots as the book has entries: sized once for the book before its first entry (512 KiB
// for a full book of 32,767 slots), it grows only when the file grew meanwhile. Entries whose
// hashes share their top 48 bits count as identical here; their UIDs still differ, by their
// numbers.
class UidCounter {
  public:
    UidCounter() : slots_(zeroed(size_)) {}
    // Before the first entry.
    void size_for(std::int32_t entries) {
        std::size_t size = smallest_size;
        while (size < 2 * static_cast<std::size_t>(entries)) {
            size *= 2;
        }
        if (size > size_) {
            size_ = size;
            slots_ = zeroed(size_);
        }
    }
    unsigned next(std::uint64_t hash) {
        if (used_ * 2 >= size_) {
            grow();
        }
        std::uint64_t& s = find(hash);
        if (s == 0) {
            s = key(hash);
            ++used_;
        }
        if ((s & count_mask) != count_mask) {
            ++s;
        }
        return static_cast<unsigned>(s & count_mask);
    }
    unsigned count(std::uint64_t hash) { return static_cast<unsigned>(find(hash) & count_mask); }

  private:
    // From calloc, which takes a large block straight from the system, already zero: a page is
    // touched when a slot on it is, not first by a clearing of the whole table.
    struct Free {
        void operator()(std::uint64_t* slots) const { std::free(slots); }
    };
    using Slots = std::unique_ptr<std::uint64_t[], Free>;
    static Slots zeroed(std::size_t size) {
        void* slots = std::calloc(size, sizeof(std::uint64_t));
        if (slots == nullptr) {
            throw std::bad_alloc();
        }
        return Slots(static_cast<std::uint64_t*>(slots));
    }
    static constexpr std::uint64_t count_mask = 0xFFFF;
    static std::uint64_t key(std::uint64_t hash) { return hash & ~count_mask; }
    std::uint64_t& find(std::uint64_t hash) {
        const std::size_t mask = size_ - 1;
        for (std::size_t i = static_cast<std::size_t>(hash >> 16) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0 || key(slots_[i]) == key(hash)) {
                return slots_[i];
            }
        }
    }
    void grow() {
        const std::size_t old_size = size_;
        Slots old = std::move(slots_);
        size_ *= 2;
        slots_ = zeroed(size_);
        for (std::size_t i = 0; i < old_size; ++i) {
            if (old[i] != 0) {
                find(old[i]) = old[i];
            }
        }
    }
    static constexpr std::size_t smallest_size = 64;
    std::size_t size_ = smallest_size;
    Slots slots_;
    std::size_t used_ = 0;
};

void warn_entry(std::int32_t slot, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) {
        warn("položka " + std::to_string(slot) + ": " + w);
    }
}

void warn_entry(std::int32_t slot, const Misfits& misfits) {
    if (!misfits.empty()) {
        warn_entry(slot, misfit_lines(misfits));
    }
}

constexpr std::size_t write_at = 1 << 16;

// CSV's texts in the character set asked for: UTF-8 as they are, windows-1250 here, any other
// through the platform. A character the set lacks becomes "?" and is told.
class CsvCharset {
  public:
    explicit CsvCharset(const std::string& name)
        : name_(name), charset_(name.empty() ? Charset::utf8 : charset_of_name(name)) {}

    bool is_utf8() const { return charset_ == Charset::utf8; }
    // False when neither this tool nor the platform knows the character set.
    bool known() const {
        std::string bytes;
        return charset_ == Charset::utf8 || charset_ == Charset::windows1250 ||
               (charset_ == Charset::other && platform::encode_charset(name_, "", bytes));
    }
    // A field's text, or the header's; a loss is told in warnings under the field's label.
    void convert(std::string& text, std::string_view label, std::vector<std::string>& warnings) {
        if (charset_ == Charset::utf8) {
            return;
        }
        std::string bytes;
        std::string missing;
        std::size_t invalid = 0;
        bool lost = false;
        if (charset_ == Charset::windows1250) {
            bytes = utf8_to_windows1250(text, missing, invalid);
            lost = !missing.empty() || invalid > 0;
        } else {
            std::string back;
            (void)platform::encode_charset(name_, text, bytes);
            lost = !platform::decode_charset(name_, bytes, back) || back != text;
        }
        if (lost && !label.empty()) {
            warnings.push_back(std::string(label) + ": znaky, které " + name_ +
                               " nemá, nahrazeny „?“" + (missing.empty() ? "" : ": ") + missing);
        }
        text = std::move(bytes);
    }

  private:
    std::string name_;
    Charset charset_;
};

// The room of the text written in blocks, taken at once and reused after each write: grown by
// doubling it would touch twice as many pages on the way. No more than the book needs: the
// room a small book leaves unused still costs the heap's growth, a good part of its export.
std::size_t text_room(std::int32_t entries) {
    constexpr std::size_t most = write_at + (write_at >> 2);
    constexpr std::size_t per_entry = 512;  // an entry's card or row, rarely more
    return std::min(most, (static_cast<std::size_t>(entries) + 1) * per_entry);
}

// The UID into a buffer, without a string of its own.
std::string_view uid_text(char (&buffer)[48], std::uint64_t hash, unsigned nth) {
    return {buffer, format_uid(buffer, hash, nth)};
}

// The format of another program that the export writes; none for vCard and the book's CSV.
// The format's name in messages ("LDIF", "aliasy muttu").
std::string_view peer_format_name(PeerFormat format) {
    switch (format) {
        case PeerFormat::ldif:
            return "LDIF";
        case PeerFormat::abook:
            return "soubor abooku";
        case PeerFormat::mutt:
            return "aliasy muttu";
        case PeerFormat::google:
            return "CSV Google";
        case PeerFormat::outlook:
            return "CSV Outlooku";
    }
    return {};
}

// What the format has no place for at all, told once an export; empty when it has a place for
// every field.
std::string_view peer_format_limits(PeerFormat format) {
    switch (format) {
        case PeerFormat::mutt:
            return "aliasy muttu nesou jen jméno a e-mail: adresa, PSČ, URL a telefony vynechány, "
                   "položky bez e-mailu také";
        case PeerFormat::abook:
            return "soubor abooku nese jméno celé (titul, jméno a příjmení v jednom)";
        default:
            return {};
    }
}

std::optional<PeerFormat> peer_format(Format f) {
    switch (f) {
        case Format::ldif:
            return PeerFormat::ldif;
        case Format::abook:
            return PeerFormat::abook;
        case Format::mutt:
            return PeerFormat::mutt;
        case Format::google:
            return PeerFormat::google;
        case Format::outlook:
            return PeerFormat::outlook;
        case Format::vcard3:
        case Format::vcard4:
        case Format::csv:
            break;
    }
    return std::nullopt;
}

// The ten texts of a record, each control character as "?" (told).
void fill_clean_contact(Contact& c, const polozka& pol, std::vector<std::string>& warnings) {
    fill_contact(c, pol);
    for (std::size_t i = 0; i < field_count; ++i) {
        if (has_control(c.text[i])) {
            const Misfit control{Misfit::Kind::control_characters, std::string(field_names[i]), ""};
            const std::vector<std::string> lines = misfit_lines({control});
            warnings.insert(warnings.end(), lines.begin(), lines.end());
            c.text[i] = shown(c.text[i]);
        }
    }
}

// A CSV row in the character set asked for.
void append_converted_row(std::string& out, std::vector<std::string>& cells,
                          std::span<const std::string_view> labels, CsvCharset& charset,
                          char separator, std::vector<std::string>& warnings) {
    std::vector<std::string_view> row;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        charset.convert(cells[i], i < labels.size() ? labels[i] : std::string_view(), warnings);
        row.push_back(cells[i]);
    }
    append_csv_row(out, row, separator);
}

// The start of the file: the CSV header, LDIF's version, abook's header; Outlook's CSV in
// UTF-8 with a byte order mark, without which Outlook reads it in the system's code page.
void begin_file(std::string& out, const ExportRequest& request, const PeerExport* peer,
                CsvCharset& charset, char separator) {
    std::vector<std::string> unused;
    if (request.format == Format::csv) {
        append_csv_row(out, std::vector<std::string_view>(field_names.begin(), field_names.end()),
                       separator);
    } else if (peer != nullptr && written_as_csv(request.format)) {
        if (request.format == Format::outlook && charset.is_utf8()) {
            out += "\xEF\xBB\xBF";
        }
        std::vector<std::string> header;
        for (const std::string_view name : peer->header()) {
            header.emplace_back(name);
        }
        append_converted_row(out, header, {}, charset, separator, unused);
    } else if (peer != nullptr) {
        peer->begin(out, ADRESAR_VERSION);
    }
}

int export_stream(const ExportRequest& request) {
    CsvCharset charset(request.charset);
    if (!charset.known()) {
        tell("neznámá znaková sada " + platform::argument_utf8(request.charset));
        return exit_failure;
    }
    OutputFile sink(request.output);
    if (!sink.open()) {
        return exit_failure;
    }
    const char separator = request.separator.value_or(',');
    const std::optional<PeerFormat> other = peer_format(request.format);
    std::optional<PeerExport> peer;
    if (other) {
        peer.emplace(*other);
        if (!peer_format_limits(*other).empty()) {
            warn(peer_format_limits(*other));
        }
    }
    std::string out;
    begin_file(out, request, peer ? &*peer : nullptr, charset, separator);
    UidCounter uids;
    long written = 0;
    Contact c;  // reused: its strings keep their room from entry to entry
    std::vector<std::string> warnings;
    Misfits misfits;
    std::vector<std::string_view> row(field_count);
    char uid[48];
    const auto sized = [&](std::int32_t entries) {
        uids.size_for(entries);
        out.reserve(text_room(entries));
    };
    const EachEntry each = [&](std::int32_t slot, const polozka& pol) {
        warnings.clear();
        misfits.clear();
        bool counts = true;
        if (request.format == Format::csv) {
            fill_clean_contact(c, pol, warnings);
            for (std::size_t i = 0; i < field_count; ++i) {
                charset.convert(c.text[i], field_label(i), warnings);
                row[i] = c.text[i];
            }
            append_csv_row(out, row, separator);
        } else if (peer && written_as_csv(request.format)) {
            fill_clean_contact(c, pol, warnings);
            std::vector<std::string> cells = peer->row(c, misfits);
            append_converted_row(out, cells, peer->header(), charset, separator, warnings);
        } else if (peer) {
            fill_clean_contact(c, pol, warnings);
            counts = peer->write(out, c, misfits);
        } else {
            const RecordViews texts = stored_texts(pol);
            const std::uint64_t hash = text_hash(texts);
            write_vcard(out, pol, texts, request.format == Format::vcard4,
                        uid_text(uid, hash, uids.next(hash)), misfits);
            warn_entry(slot, misfits);
        }
        warn_entry(slot, warnings);
        if (peer) {
            warn_entry(slot, misfit_lines(misfits, peer_format_name(*other)));
        }
        written += counts ? 1 : 0;
        return out.size() < write_at || sink.write(out);
    };
    const bool read = !told(Book().read_entries(each, sized));
    if (!read) {
        return exit_failure;
    }
    sink.write(out);  // a failed write, here or above, is told by close
    if (!sink.close()) {
        return exit_failure;
    }
    if (!request.output.empty()) {
        tell(counts::entries_written(written) + " do " + looked_at(request.output));
    }
    return exit_ok;
}

bool told(const platform::FileResult& r, const char* what) {
    if (!r.ok) {
        tell(std::string(what) + " " + looked_at(r.path) + ": " + r.reason);
    }
    return !r.ok;
}

int export_vdir(const ExportRequest& request) {
    const std::string& folder = request.vdir;
    // A folder still to be made is made, as private as the book; its parent must exist.
    bool created = false;
    std::string absolute;
    if (told(platform::make_private_folder(folder.c_str(), created), "nelze vytvořit složku") ||
        told(platform::absolute_path(folder.c_str(), absolute), "nelze zjistit cestu ke složce")) {
        return exit_failure;
    }
    // The cards of a folder the book is synced with belong to the sync: an export would give
    // edited entries new cards and lose what the phone added to the old ones.
    platform::FileFacts state;
    if (told(platform::file_facts(state_file_name(absolute).c_str(), state),
             "nelze zjistit údaje o")) {
        return exit_failure;
    }
    if (state.exists) {
        tell("složka " + looked_at(folder) + " se s adresářem synchronizuje (" +
             looked_at(state_file_name(absolute)) +
             "); export do ní nic nezměnil, použijte adresar-tool sync " +
             platform::argument_utf8(folder));
        return exit_failure;
    }
    platform::FolderWriter writer(folder);
    // Temporary files that an interrupted export left behind.
    std::vector<std::string> leftovers;
    if (told(platform::list_folder(
                 folder.c_str(),
                 [&](const std::string& name) {
                     std::uint64_t hash = 0;
                     unsigned nth = 0;
                     if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp" &&
                         is_own_file_name(name.substr(0, name.size() - 4), hash, nth)) {
                         leftovers.push_back(name);
                     }
                 }),
             "nelze číst složku")) {
        return exit_failure;
    }
    for (const std::string& name : leftovers) {
        if (told(writer.remove(name), "nelze smazat")) {
            return exit_failure;
        }
    }
    UidCounter uids;
    long changed = 0;
    long same = 0;
    long pending = 0;
    bool failed = false;
    std::string card;
    std::string existing;
    const auto sized = [&](std::int32_t entries) { uids.size_for(entries); };
    const EachEntry each = [&](std::int32_t slot, const polozka& pol) {
        const std::uint64_t hash = text_hash(pol);
        const std::string uid = entry_uid(hash, uids.next(hash));
        Misfits misfits;
        card.clear();
        write_vcard(card, pol, request.format == Format::vcard4, uid, misfits);
        warn_entry(slot, misfits);
        const std::string name = uid + ".vcf";
        // A file that already holds the card is left alone: sync programs see what changed.
        bool too_big = false;
        if (platform::read_small_file((folder + "/" + name).c_str(), card.size() + 1, existing,
                                      too_big)
                .ok &&
            !too_big && existing == card) {
            ++same;
            return true;
        }
        if (told(writer.put(name, card), "nelze zapsat")) {
            failed = true;
            return false;
        }
        ++changed;
        if (++pending == 256) {  // a batch at a time, so that memory does not grow
            pending = 0;
            if (told(writer.commit(), "nelze uložit")) {
                failed = true;
                return false;
            }
        }
        return true;
    };
    const bool read = !told(Book().read_entries(each, sized));
    if (!read || failed) {
        return exit_failure;
    }
    // Cards of entries that are gone: the tool's own files only, by their names.
    std::vector<std::string> gone;
    if (told(platform::list_folder(folder.c_str(),
                                   [&](const std::string& name) {
                                       std::uint64_t hash = 0;
                                       unsigned nth = 0;
                                       if (is_own_file_name(name, hash, nth) &&
                                           uids.count(hash) < nth) {
                                           gone.push_back(name);
                                       }
                                   }),
             "nelze číst složku")) {
        return exit_failure;
    }
    for (const std::string& name : gone) {
        if (told(writer.remove(name), "nelze smazat")) {
            return exit_failure;
        }
    }
    if (told(writer.commit(), "nelze uložit")) {
        return exit_failure;
    }
    tell("složka " + looked_at(folder) + ": " + counts::cards_written(changed) + ", " +
         counts::unchanged(same) + ", " + counts::removed(static_cast<long>(gone.size())));
    return exit_ok;
}

}  // namespace

int run_export(const ExportRequest& request) {
    if (!request.vdir.empty() && request.format != Format::vcard3 &&
        request.format != Format::vcard4) {
        tell("--vdir je jen pro vCard");
        return exit_failure;
    }
    if ((request.separator || !request.charset.empty()) && !written_as_csv(request.format)) {
        tell("--separator a --charset jsou jen pro --format csv, google a outlook");
        return exit_failure;
    }
    return request.vdir.empty() ? export_stream(request) : export_vdir(request);
}
