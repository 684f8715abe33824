// import: vCard, CSV (the book's own and other programs'), LDIF, abook's file and mutt's
// aliases into the book. The reader is picked for each file by its name and content, or as
// asked. All or nothing: every input is read and checked first, and then one rewrite through
// the backup, under its lock, appends the new entries.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/duplicates/likely_same.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/counts.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/misfits.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/abook/abook.h"
#include "formats/csv/columns.h"
#include "formats/entry/charset.h"
#include "formats/entry/contact.h"
#include "formats/ldif/ldif.h"
#include "formats/ldif/ldif_map.h"
#include "formats/mail/aliases.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_read.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace {

// The entries read, their texts packed one after another in chunks: about a third of the
// records' size, so that memory grows with the input's texts. A record is made again from them
// when it is written.
class Entries {
  public:
    void add(const polozka& pol, std::uint64_t hash) {
        constexpr std::size_t most = field_count + record_size;  // one entry at its largest
        if (chunks_.empty() || chunks_.back().size() + most > chunk) {
            chunks_.emplace_back();
            chunks_.back().reserve(chunk);
        }
        std::string& pack = chunks_.back();
        entries_.push_back({chunks_.size() - 1, pack.size(), hash, false});
        for (std::size_t i = 0; i < field_count; ++i) {
            const std::string_view text = stored_text(pol, i);
            pack += static_cast<char>(text.size());  // at most 148
            pack += text;
        }
    }
    std::size_t size() const { return entries_.size(); }
    std::uint64_t hash(std::size_t i) const { return entries_[i].hash; }
    bool in_book(std::size_t i) const { return entries_[i].in_book; }
    void set_in_book(std::size_t i, bool in) { entries_[i].in_book = in; }

    // The entry's texts, the way stored_texts gives a record's.
    RecordViews texts(std::size_t i) const {
        RecordViews views;
        const std::string& pack = chunks_[entries_[i].chunk];
        std::size_t at = entries_[i].at;
        for (std::size_t k = 0; k < field_count; ++k) {
            const auto length = static_cast<unsigned char>(pack[at]);
            views[k] = std::string_view(pack).substr(at + 1, length);
            at += 1 + length;
        }
        return views;
    }
    // The record again: each text, its terminator, zero bytes after it.
    polozka record(std::size_t i) const {
        polozka pol{};
        const RecordViews views = texts(i);
        for (std::size_t k = 0; k < field_count; ++k) {
            std::memcpy(field_text(pol, fields[k]), views[k].data(), views[k].size());
        }
        return pol;
    }

  private:
    static constexpr std::size_t chunk = 1 << 20;
    struct Entry {
        std::size_t chunk;
        std::size_t at;
        std::uint64_t hash;
        bool in_book;  // equal to an entry already in the book
    };
    std::vector<std::string> chunks_;
    std::vector<Entry> entries_;
};

struct Input {
    Entries entries;
    long empty = 0;   // cards, rows and records that held nothing the book keeps
    long groups = 0;  // groups of contacts and mailing lists, which are no entries
};

constexpr std::size_t piece_size = 1 << 16;

// Feeds first, then the rest of a file's bytes, to feed() a piece at a time; false when it
// cannot be read (told).
template <typename Feed>
bool read_pieces(std::string_view first, std::FILE* stream, const std::string& shown_name,
                 Feed feed) {
    if (!first.empty() && !feed(first)) {
        return true;  // the reader stopped; it says why
    }
    static char piece[piece_size];
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(piece, 1, sizeof piece, stream);
        if (got > 0 && !feed(std::string_view(piece, got))) {
            return true;  // the reader stopped; it says why
        }
        if (got < sizeof piece) {
            if (std::ferror(stream)) {
                tell("nelze číst " + shown_name + ": " + std::strerror(errno));
                return false;
            }
            return true;
        }
    }
}

// Takes one contact into the input; what does not fit of it is told under the label that
// label() makes, which is made only then.
template <typename Label>
void take(Input& in, const Contact& c, Label label, Misfits& misfits) {
    if (has_misfit(misfits, Misfit::Kind::group)) {
        const std::string where = label();
        for (const std::string& line : misfit_lines(misfits)) {
            warn(where + ": " + line);
        }
        ++in.groups;
        return;
    }
    const bool nothing =
        std::all_of(c.text.begin(), c.text.end(), [](const std::string& t) { return t.empty(); });
    if (nothing) {
        warn(label() + ": nic, co adresář má, záznam přeskočen");
        ++in.empty;
        return;
    }
    const polozka record = record_of(c, misfits);
    in.entries.add(record, text_hash(record));
    if (!misfits.empty()) {
        const std::string where = label();
        for (const std::string& line : misfit_lines(misfits)) {
            warn(where + ": " + line);
        }
    }
}

std::string card_label(const std::string& file, std::size_t line, const Contact& c) {
    const std::string name = full_name(c);
    return file + ":" + std::to_string(line) +
           (name.empty() ? std::string() : " (" + shown(name) + ")");
}

// A reader fed the input as it is read, in pieces, the first of which was read already; its
// error, if any, told with the file and line.
template <typename Reader>
bool feed_stream(Reader& reader, std::string_view first, std::FILE* stream,
                 const std::string& file) {
    if (!read_pieces(first, stream, file,
                     [&](std::string_view piece) { return reader.feed(piece); })) {
        return false;
    }
    if (!reader.error().empty() || !reader.finish()) {
        tell(file + ":" + std::to_string(reader.error_line()) + ": " + reader.error());
        return false;
    }
    return true;
}

// That a text that is no UTF-8 and names no character set was read as windows-1250: said once a
// file, for CSV and vCard alike.
void tell_guessed(const std::string& file) {
    const Misfit guessed{Misfit::Kind::guessed_charset, "", "windows-1250"};
    warn(file + ": " + misfit_lines({guessed}).front() + " (jinou znakovou sadu určí --charset)");
}

bool read_vcards(const ImportRequest& request, std::string_view first, std::FILE* stream,
                 const std::string& file, Input& in) {
    bool guessed = false;
    VcardReader reader(
        [&](VcardCard& card) {
            Misfits misfits;
            const Contact c = contact_of_card(card, platform::system_charsets(), misfits, nullptr,
                                              request.charset);
            const auto guess = std::remove_if(misfits.begin(), misfits.end(), [](const Misfit& m) {
                return m.kind == Misfit::Kind::guessed_charset;
            });
            if (guess != misfits.end() && !guessed) {
                guessed = true;
                tell_guessed(file);
            }
            misfits.erase(guess, misfits.end());
            take(
                in, c, [&] { return card_label(file, card.line, c); }, misfits);
            return true;
        },
        wanted_property);
    return feed_stream(reader, first, stream, file);
}

// UTF-16 or UTF-32, whose text holds zero bytes.
bool is_wide(const CharsetChoice& choice) {
    return choice.charset == Charset::utf16le || choice.charset == Charset::utf16be ||
           choice.charset == Charset::utf32le || choice.charset == Charset::utf32be;
}

// The whole of a file's bytes, first and then the rest, into text; false when it cannot be
// read (told). A zero byte stops the reading unless the text is UTF-16 or UTF-32: it is binary
// data, which the reader refuses at that place, and a sparse file of gigabytes is not read whole.
bool read_whole(std::string_view first, std::FILE* stream, const std::string& shown_name,
                std::string& text, bool wide) {
    text.assign(first);
    if (!wide && text.find('\0') != std::string::npos) {
        return true;
    }
    return read_pieces({}, stream, shown_name, [&](std::string_view piece) {
        text.append(piece);
        return wide || piece.find('\0') == std::string_view::npos;
    });
}

// Text in the character set chosen for it, as UTF-8; false when the platform does not know a
// character set asked for (told).
bool text_as_utf8(std::string& text, const CharsetChoice& choice, const std::string& file) {
    if (choice.charset != Charset::other) {
        text = to_utf8(text, choice);
        return true;
    }
    std::string utf8;
    if (!platform::decode_charset(choice.name, text, utf8)) {
        tell(file + ": neznámá znaková sada " + platform::argument_utf8(choice.name));
        return false;
    }
    text = std::move(utf8);
    return true;
}

// Feeds text to a reader in pieces, as a file is read, then its end; false with the reader's
// error told.
template <typename Reader>
bool feed_text(Reader& reader, std::string_view text, const std::string& file) {
    bool fed = true;
    for (std::size_t at = 0; fed && at < text.size(); at += piece_size) {
        fed = reader.feed(text.substr(at, piece_size));
    }
    if (!fed || !reader.finish()) {
        tell(file + ":" + std::to_string(reader.error_line()) + ": " + reader.error());
        return false;
    }
    return true;
}

// A text file without a character set of its own (abook's, mutt's) as UTF-8: in the character
// set asked for, or else UTF-8, a byte order mark left out. Nothing is guessed here: bytes that
// are no UTF-8 are told as such.
bool read_text(const ImportRequest& request, std::string_view first, std::FILE* stream,
               const std::string& file, std::string& text) {
    const bool asked = !request.charset.empty();
    if (!read_whole(first, stream, file, text,
                    asked && is_wide(choose_charset(first, request.charset)))) {
        return false;
    }
    CharsetChoice choice;
    if (asked) {
        choice = choose_charset(text, request.charset);
    } else {
        choice.bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    }
    return text_as_utf8(text, choice, file);
}

bool read_csv(const ImportRequest& request, std::string_view first, std::FILE* stream,
              const std::string& file, Input& in) {
    std::string text;
    if (!read_whole(first, stream, file, text, is_wide(choose_charset(first, request.charset)))) {
        return false;
    }
    const CharsetChoice choice = choose_charset(text, request.charset);
    if (choice.guessed) {
        tell_guessed(file);
    }
    if (!text_as_utf8(text, choice, file)) {
        return false;
    }
    CsvContactReader reader(
        [&](const std::vector<std::string>& unknown) {
            std::string names;
            for (const std::string& name : unknown) {
                names += (names.empty() ? "" : ", ");
                names += shown(name.substr(0, 64));
            }
            if (!names.empty()) {
                warn(file + ": neznámé sloupce vynechány: " + names);
            }
        },
        [&](const Contact& c, std::size_t line, Misfits& misfits) {
            take(
                in, c, [&] { return card_label(file, line, c); }, misfits);
            return true;
        },
        csv_separator_of(std::string_view(text).substr(0, piece_size)));
    return feed_text(reader, text, file);
}

bool read_ldif(std::string_view first, std::FILE* stream, const std::string& file, Input& in) {
    LdifReader reader(
        [&](LdifRecord& record) {
            Misfits misfits;
            const Contact c = contact_of_ldif(record, misfits);
            take(
                in, c, [&] { return card_label(file, record.line, c); }, misfits);
            return true;
        },
        wanted_ldif_attribute);
    return feed_stream(reader, first, stream, file);
}

bool read_abook(const ImportRequest& request, std::string_view first, std::FILE* stream,
                const std::string& file, Input& in) {
    std::string text;
    if (!read_text(request, first, stream, file, text)) {
        return false;
    }
    AbookReader reader([&](AbookRecord& record) {
        Misfits misfits;
        const Contact c = contact_of_abook(record, misfits);
        take(
            in, c, [&] { return card_label(file, record.line, c); }, misfits);
        return true;
    });
    return feed_text(reader, text, file);
}

// True when some command of the text is an alias, or the reading stops at a fault (which the
// reading proper tells); false when there are other commands and none is an alias.
bool holds_aliases(std::string_view text) {
    bool alias = false;
    long others = 0;
    MuttAliasReader reader(
        [&](MuttAlias&) {
            alias = true;
            return false;  // one is enough
        },
        [&](std::string_view, std::size_t) { ++others; });
    (void)(reader.feed(text) && reader.finish());
    return alias || !reader.error().empty() || others == 0;
}

const char* other_format(InputFormat format, std::string_view start);

bool read_mutt(const ImportRequest& request, std::string_view first, std::FILE* stream,
               const std::string& file, Input& in) {
    std::string text;
    if (!read_text(request, first, stream, file, text)) {
        return false;
    }
    // A file of other commands alone is no alias file: told in a line, not a warning a line.
    if (!holds_aliases(text)) {
        const char* other = other_format(InputFormat::mutt, text);
        tell(file + ": nejde o aliasy muttu, žádný řádek nezačíná „alias“" +
             (other != nullptr ? std::string("; vypadá to na ") + other : ""));
        return false;
    }
    MuttAliasReader reader(
        [&](MuttAlias& alias) {
            Misfits misfits;
            const Contact c = contact_of_alias(alias, misfits);
            take(
                in, c, [&] { return card_label(file, alias.line, c); }, misfits);
            return true;
        },
        [&](std::string_view command, std::size_t line) {
            warn(file + ":" + std::to_string(line) + ": příkaz „" +
                 shown(std::string(command.substr(0, 32))) + "“ vynechán, čtou se jen aliasy");
        });
    return feed_text(reader, text, file);
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; });
    return out;
}

// True when the first line that is no comment starts as an LDIF file or record does.
bool looks_like_ldif(std::string_view start) {
    while (!start.empty()) {
        const std::size_t end = start.find('\n');
        const std::string line = lower_ascii(start.substr(0, end));
        if (!line.empty() && line != "\r" && line.front() != '#') {
            return line.compare(0, 8, "version:") == 0 || line.compare(0, 3, "dn:") == 0;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start.remove_prefix(end + 1);
    }
    return false;
}

// The format a file's start shows by what only that format starts with: vCard, LDIF, abook's
// file, mutt's aliases; detect when it shows none. text: past a byte order mark.
InputFormat format_shown(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n')) {
        ++at;
    }
    if (lower_ascii(text.substr(at, 11)) == "begin:vcard") {
        return InputFormat::vcard;
    }
    if (looks_like_ldif(text)) {
        return InputFormat::ldif;
    }
    if (looks_like_abook(text)) {
        return InputFormat::abook;
    }
    if (looks_like_mutt_aliases(text)) {
        return InputFormat::mutt;
    }
    return InputFormat::detect;
}

// True when the first row of text is a CSV header with columns the book knows.
bool known_csv_header(std::string_view text) {
    std::vector<std::string> header;
    CsvReader reader(
        [&](CsvReader::Row& row) {
            header = std::move(row.fields);
            return false;  // the header alone
        },
        1 << 12, csv_separator_of(text));
    (void)reader.feed(text);
    CsvColumns columns;
    std::string why;
    return !header.empty() && columns.place(header, why);
}

// A format as a sentence names it ("nejde o LDIF", "vypadá to na LDIF").
const char* format_name(InputFormat format) {
    switch (format) {
        case InputFormat::csv:
            return "CSV";
        case InputFormat::ldif:
            return "LDIF";
        case InputFormat::abook:
            return "soubor abooku";
        case InputFormat::mutt:
            return "aliasy muttu";
        default:
            return "vCard";
    }
}

// The start of a file as UTF-8 text, without its byte order mark: UTF-16 and UTF-32 (the CSV of
// spreadsheets, the cards of Apple's Address Book) decoded, so that it is told by how it starts
// as UTF-8 is.
std::string start_as_utf8(std::string_view start) {
    const CharsetChoice charset = choose_charset(start, "");
    return is_wide(charset) ? to_utf8(start, charset) : std::string(start.substr(charset.bom));
}

// What a file read as format clearly is instead, as a sentence names it; null when it is not
// clearly another format. Its reader would refuse it at its first line too, in its own words;
// this says what the file is. A CSV header may start with the word alias: no alias file for it.
const char* other_format(InputFormat format, std::string_view start) {
    const std::string text = start_as_utf8(start);
    InputFormat seen = format_shown(text);
    if (seen == InputFormat::detect && known_csv_header(text)) {
        seen = InputFormat::csv;
    }
    if (seen == InputFormat::detect || seen == format ||
        (format == InputFormat::csv && seen == InputFormat::mutt)) {
        return nullptr;
    }
    return format_name(seen);
}

// The format of a file: as asked; else by its name's end (.csv, .vcf, .ldif); else by how its
// text starts; else CSV when its first line has a separator, and vCard, whose reader says what
// is wrong, when it has none.
InputFormat format_of(const ImportRequest& request, const std::string& path,
                      std::string_view start) {
    if (request.format != InputFormat::detect) {
        return request.format;
    }
    const std::string name = lower_ascii(path);
    const auto ends_with = [&](std::string_view end) {
        return name.size() > end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (ends_with(".csv") || ends_with(".tsv")) {
        return InputFormat::csv;
    }
    if (ends_with(".vcf") || ends_with(".vcard")) {
        return InputFormat::vcard;
    }
    if (ends_with(".ldif") || ends_with(".ldi")) {
        return InputFormat::ldif;
    }
    const std::string text = start_as_utf8(start);
    const InputFormat by_start = format_shown(text);
    if (is_wide(choose_charset(start, ""))) {
        // Of the formats, only spreadsheets' CSV and cards are written in UTF-16 or UTF-32.
        return by_start == InputFormat::vcard ? InputFormat::vcard : InputFormat::csv;
    }
    if (by_start != InputFormat::detect) {
        return by_start;
    }
    const std::string_view first_line = std::string_view(text).substr(0, text.find('\n'));
    return first_line.find_first_of(",;\t") != std::string_view::npos ? InputFormat::csv
                                                                      : InputFormat::vcard;
}

bool read_stream(const ImportRequest& request, std::FILE* stream, const std::string& path,
                 const std::string& shown_name, Input& in) {
    // The first piece tells the format; it is fed to the reader before the rest.
    static char start[4096];
    errno = 0;
    const std::size_t got = std::fread(start, 1, sizeof start, stream);
    if (std::ferror(stream)) {
        tell("nelze číst " + shown_name + ": " + std::strerror(errno));
        return false;
    }
    const std::string_view first(start, got);
    const InputFormat format = format_of(request, path, first);
    if (!request.charset.empty() && format == InputFormat::ldif) {
        warn(shown_name + ": --charset se nepoužije, LDIF je vždy v UTF-8");
    }
    std::string unused;
    if (!request.charset.empty() && format == InputFormat::vcard &&
        !platform::decode_charset(request.charset, "", unused)) {
        tell(shown_name + ": neznámá znaková sada " + platform::argument_utf8(request.charset));
        return false;
    }
    // A file of another format: one line that says what it is (mutt's: once no line is an
    // alias, read_mutt).
    if (const char* other = format == InputFormat::mutt ? nullptr : other_format(format, first)) {
        tell(shown_name + ": nejde o " + format_name(format) + "; vypadá to na " + other);
        return false;
    }
    switch (format) {
        case InputFormat::csv:
            return read_csv(request, first, stream, shown_name, in);
        case InputFormat::ldif:
            return read_ldif(first, stream, shown_name, in);
        case InputFormat::abook:
            return read_abook(request, first, stream, shown_name, in);
        case InputFormat::mutt:
            return read_mutt(request, first, stream, shown_name, in);
        default:
            return read_vcards(request, first, stream, shown_name, in);
    }
}

bool read_file(const ImportRequest& request, const std::string& path, Input& in) {
    const std::string shown_name = path == "-" ? "standardní vstup" : looked_at(path);
    if (path == "-") {
        return read_stream(request, stdin, path, shown_name, in);
    }
    std::FILE* stream = platform::open_stream(path, "rb");
    if (stream == nullptr) {
        tell("nelze otevřít " + shown_name + ": " + std::strerror(errno));
        return false;
    }
    const bool read = read_stream(request, stream, path, shown_name, in);
    std::fclose(stream);
    return read;
}

// A vdir: every .vcf file in the folder, in the order of their names.
bool read_folder(const ImportRequest& request, const std::string& folder, Input& in) {
    std::vector<std::string> names;
    const platform::FileResult listed =
        platform::list_folder(folder.c_str(), [&](const std::string& name) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vcf") == 0 &&
                name[0] != '.') {
                names.push_back(name);
            }
        });
    if (!listed.ok) {
        tell("nelze číst složku " + looked_at(folder) + ": " + listed.reason);
        return false;
    }
    std::sort(names.begin(), names.end());
    ImportRequest as_vcards = request;
    as_vcards.format = InputFormat::vcard;
    for (const std::string& name : names) {
        if (!read_file(as_vcards, folder + "/" + name, in)) {
            return false;
        }
    }
    return true;
}

// Marks the incoming entries equal to an entry of the book: each entry of the book answers for
// one incoming entry, so that a file imported twice does not double the book, and entries that
// are there twice on purpose come in twice. Memory grows with the input only.
class Matcher {
  public:
    explicit Matcher(Entries& entries) : entries_(entries) {}
    bool operator()(std::int32_t, const polozka& pol) {
        if (index_.empty() && entries_.size() > 0) {
            index();  // at the book's first entry: an empty book needs no index
        }
        const RecordViews texts = stored_texts(pol);
        const std::uint64_t hash = text_hash(texts);
        auto it = std::lower_bound(index_.begin(), index_.end(), std::pair{hash, std::size_t{0}});
        for (; it != index_.end() && it->first == hash; ++it) {
            if (!entries_.in_book(it->second) && entries_.texts(it->second) == texts) {
                entries_.set_in_book(it->second, true);
                return true;
            }
        }
        return true;
    }

  private:
    void index() {
        index_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            index_.emplace_back(entries_.hash(i), i);
        }
        std::sort(index_.begin(), index_.end());
    }
    Entries& entries_;
    std::vector<std::pair<std::uint64_t, std::size_t>> index_;  // sorted by hash
};

long new_entries(const Entries& entries) {
    long count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        count += entries.in_book(i) ? 0 : 1;
    }
    return count;
}

bool room_for(std::int32_t records, long adding) {
    const long slots = (records > 0 ? records : 1) + adding;
    if (slots > max_slots) {
        tell("adresář by měl " + counts::slots(slots) + ", víc než " + std::to_string(max_slots) +
             " (tolik jich adresář umí adresovat)");
        return false;
    }
    return true;
}

// The new entries (those not in the book) to likely, as slots from first on give them; their
// places in entries.
std::vector<std::size_t> add_new(LikelySame& likely, const Entries& entries, std::int32_t first) {
    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries.in_book(i)) {
            likely.added(first++, entries.texts(i));
            added.push_back(i);
        }
    }
    return added;
}

// The entries added (added: their places in entries) that are likely the same person as one
// before them, and how to merge them.
void tell_likely(LikelySame& likely, const Entries& entries,
                 const std::vector<std::size_t>& added) {
    const std::vector<LikelySame::Hint> hints = likely.hints();
    for (const LikelySame::Hint& hint : hints) {
        say(likely_line(described(contact_of(entries.record(added[hint.added]))), hint) + "\n");
    }
    if (!hints.empty()) {
        say("(sloučí je adresar-tool merge A B; všechny takové ukáže adresar-tool duplicates)\n");
    }
}

void report(bool dry_run, long added, long skipped, long empty, long groups) {
    std::string text = dry_run
                           ? "Zkouška nanečisto, nic nezměněno: " + counts::would_be_added(added)
                           : "Importováno: " + counts::entries(added);
    if (skipped > 0) {
        text += "; " + counts::skipped(skipped) + ", už v adresáři";
    }
    if (empty > 0) {
        text += "; " + counts::empty_records(empty);
    }
    if (groups > 0) {
        text += "; " + counts::groups_skipped(groups);
    }
    say(text + "\n");
}

}  // namespace

int run_import(const ImportRequest& request) {
    Book book(Origin{"adresar-tool import"});
    Input in;
    for (const std::string& path : request.files) {
        const bool read = path != "-" && platform::is_folder(path.c_str())
                              ? read_folder(request, path, in)
                              : read_file(request, path, in);
        if (!read) {
            tell("nic nebylo importováno");
            return exit_failure;
        }
    }
    if (static_cast<long>(in.entries.size()) >= max_slots) {
        room_for(1, static_cast<long>(in.entries.size()));
        tell("nic nebylo importováno");
        return exit_failure;
    }

    // The book as it is now, read without the lock, tells what would happen: all a dry run
    // does, and for an import the way to refuse it without touching a file. The rewrite decides
    // again under the lock, on the book as it is then.
    {
        Matcher match(in.entries);
        LikelySame likely;
        std::int32_t records = 0;
        if (told(book.read_entries([&](std::int32_t slot, const polozka& pol) {
                records = slot + 1;
                if (request.dry_run) {
                    likely.in_book(slot, pol);
                }
                return match(slot, pol);
            }))) {
            return exit_failure;
        }
        const long adding = new_entries(in.entries);
        if (adding > 0 && !room_for(records, adding)) {
            tell(request.dry_run ? "nic by nebylo importováno" : "nic nebylo importováno");
            return exit_failure;
        }
        if (request.dry_run || adding == 0) {
            report(request.dry_run, adding, static_cast<long>(in.entries.size()) - adding, in.empty,
                   in.groups);
            if (request.dry_run) {
                tell_likely(likely, in.entries,
                            add_new(likely, in.entries, std::max(records, std::int32_t{1})));
            }
            return finish_output() ? exit_ok : exit_failure;
        }
        for (std::size_t i = 0; i < in.entries.size(); ++i) {
            in.entries.set_in_book(i, false);  // matched afresh under the lock
        }
    }

    long adding = 0;
    bool nothing_new = false;
    std::vector<std::size_t> new_ones;  // the entries to append, by their place in the input
    LikelySame likely;
    std::int32_t first_new = 0;  // the slot of the first entry appended
    const BookError rewritten = book.apply([&](LockedBook& now, Change& change) {
        // Under the lock: the book as it is now decides what is new.
        Matcher match(in.entries);
        if (BookError e = now.read_entries([&](std::int32_t slot, const polozka& pol) {
                likely.in_book(slot, pol);
                return match(slot, pol);
            });
            !e.ok()) {
            return e;
        }
        for (std::size_t i = 0; i < in.entries.size(); ++i) {
            if (!in.entries.in_book(i)) {
                new_ones.push_back(i);
            }
        }
        adding = static_cast<long>(new_ones.size());
        if (adding == 0) {
            nothing_new = true;
            return BookError::about(BookError::Kind::refused, data_file_name);  // nothing to do
        }
        Edit edit = appended(now, {});
        first_new = edit.slot;
        edit.made_count = static_cast<std::int32_t>(new_ones.size());
        edit.made = [&](std::int32_t i, polozka& record) {
            record = in.entries.record(new_ones[static_cast<std::size_t>(i)]);
        };
        change.edits.push_back(std::move(edit));
        return BookError{};
    });
    if (told(rewritten) && !nothing_new) {
        tell("nic nebylo importováno");
        return exit_failure;
    }
    report(false, nothing_new ? 0 : adding,
           static_cast<long>(in.entries.size()) - (nothing_new ? 0 : adding), in.empty, in.groups);
    if (!nothing_new) {
        // The entries added compared once the book's lock is let go.
        tell_likely(likely, in.entries, add_new(likely, in.entries, first_new));
    }
    return finish_output() ? exit_ok : exit_failure;
}
