#include "formats/vcard/card_lines.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/ascii.h"

namespace {

constexpr char bom[] = "\xEF\xBB\xBF";

// The bytes of base64 data, and the white space between them.
constexpr std::array<bool, 256> base64_byte = [] {
    std::array<bool, 256> t{};
    for (const char ch : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789+/= \t")) {
        t[static_cast<unsigned char>(ch)] = true;
    }
    return t;
}();

// What a byte is to the scan of a head.
enum : std::uint8_t { plain, separator, quote, colon_byte, control };
constexpr std::array<std::uint8_t, 256> head_byte = [] {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        t[c] = control;
    }
    t['\t'] = plain;
    t[';'] = t['.'] = separator;  // a group or parameters
    t['"'] = quote;
    t[':'] = colon_byte;
    return t;
}();

// BEGIN, END and VERSION: read whatever the user keeps.
bool structural(std::string_view name) {
    switch (name.size()) {
        case 3:
            return name == "END";
        case 5:
            return name == "BEGIN";
        case 7:
            return name == "VERSION";
        default:
            return false;
    }
}

}  // namespace

CardLineReader::CardLineReader(Lines& lines, Cards cards, std::size_t value_bound)
    : lines_(lines), cards_(cards), value_bound_(value_bound) {}

bool CardLineReader::fail(std::string why, std::size_t line) {
    if (error_.empty()) {
        error_ = std::move(why);
        error_line_ = line != 0 ? line : line_;
    }
    stopped_ = true;
    return false;
}

bool CardLineReader::in_base64_21() const {
    return open_ && mode_ != Mode::head && base64_ && folds_as_21();
}

bool CardLineReader::feed(std::string_view piece) {
    if (!form_known_) {
        const std::size_t wanted = unit_form_bytes - start_.size();
        start_.append(piece.substr(0, wanted));
        piece.remove_prefix(piece.size() < wanted ? piece.size() : wanted);
        if (start_.size() < unit_form_bytes) {
            return !stopped_;
        }
        if (!begin_form()) {
            return false;
        }
    }
    return feed_form(piece);
}

namespace {

// The form of a card file by its first bytes: a byte order mark's, else that of UTF-16 or UTF-32
// whose zero bytes stand around the first character of "BEGIN:VCARD" (or the white space before
// it). Any other start is UTF-8: binary data that starts with a zero byte stays that.
UnitForm card_form(std::string_view start) {
    const UnitForm form = unit_form_of(start);
    if (form == UnitForm::utf8) {
        return form;
    }
    std::string first;
    UnitDecoder decoder(form, false);
    decoder.decode(start.substr(0, unit_size(form)), first);
    const std::string_view known = "Bb \t\r\n\xEF";  // \xEF: U+FEFF, a byte order mark
    return !first.empty() && known.find(first.front()) != std::string_view::npos ? form
                                                                                 : UnitForm::utf8;
}

}  // namespace

bool CardLineReader::begin_form() {
    form_known_ = true;
    form_ = card_form(start_);
    decoder_ = UnitDecoder(form_, true);
    std::string start;
    start.swap(start_);
    return feed_form(start);
}

bool CardLineReader::feed_form(std::string_view piece) {
    if (form_ == UnitForm::utf8) {
        return feed_utf8(piece);
    }
    decoded_.clear();
    const bool whole = decoder_.decode(piece, decoded_);
    if (!decoded_.empty() && !feed_utf8(decoded_)) {
        return false;
    }
    return whole || fail("bajty, které nejsou znakem " + std::string(unit_form_name(form_)) +
                         ", nejde o vCard");
}

bool CardLineReader::feed_utf8(std::string_view piece) {
    std::size_t i = 0;
    // A byte order mark at the very start is no content; the bytes of one only begun are.
    while (first_bytes_ && i < piece.size()) {
        if (piece[i] == bom[bom_seen_]) {
            ++i;
            if (++bom_seen_ == 3) {
                first_bytes_ = false;
                line_start_ = 3;
            }
            continue;
        }
        first_bytes_ = false;
        if (bom_seen_ > 0 && !segment(std::string_view(bom, bom_seen_), false, 0)) {
            return false;
        }
    }
    // A physical line at a time, or the part of one that this piece holds.
    while (i < piece.size()) {
        if (stopped_) {
            return false;
        }
        const char* start = piece.data() + i;
        const void* lf = std::memchr(start, '\n', piece.size() - i);
        const std::size_t length =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start)
                          : piece.size() - i;
        i += length + (lf != nullptr ? 1 : 0);
        if (!segment(std::string_view(start, length), lf != nullptr, offset_ + i)) {
            return false;
        }
    }
    offset_ += piece.size();
    return !stopped_;
}

bool CardLineReader::segment(std::string_view text, bool ended, std::size_t next) {
    if (ended && held_crs_ == 0 && at_line_start_ && !soft_break_ && !in_base64_21()) {
        const int taken = whole_line(text, next);
        if (taken >= 0) {
            return taken == 1;
        }
    }
    // CRs at the end are held until the next byte tells: an LF makes them part of the break,
    // anything else bytes of the line.
    std::size_t crs = 0;
    while (crs < text.size() && text[text.size() - 1 - crs] == '\r') {
        ++crs;
    }
    const std::string_view body = text.substr(0, text.size() - crs);
    if (!body.empty()) {
        if (held_crs_ > 0) {
            const std::string held(held_crs_, '\r');
            held_crs_ = 0;
            if (!content(held)) {
                return false;
            }
        }
        if (!content(body)) {
            return false;
        }
    }
    held_crs_ += crs;
    if (!ended) {
        return true;
    }
    held_crs_ = 0;
    return end_of_physical_line(next);
}

int CardLineReader::whole_line(std::string_view text, std::size_t next) {
    std::string_view body = text;
    while (!body.empty() && body.back() == '\r') {
        body.remove_suffix(1);
    }
    if (body.empty() || body.front() == ' ' || body.front() == '\t') {
        return -1;  // a blank line, a folded one, or white space before anything
    }
    std::size_t colon = std::string_view::npos;
    bool simple = true;
    for (std::size_t i = 0; i < body.size() && i <= head_bound; ++i) {
        const std::uint8_t kind = head_byte[static_cast<unsigned char>(body[i])];
        if (kind == plain) {
            continue;
        }
        if (kind != separator) {
            if (kind == colon_byte) {
                colon = i;
            }
            break;  // the colon, or quotes and control bytes, which the byte-wise way reads
        }
        simple = false;
    }
    if (colon == std::string_view::npos) {
        return -1;
    }
    const std::string_view value = body.substr(colon + 1);
    if (std::memchr(value.data(), '\0', value.size()) != nullptr) {
        return -1;
    }
    if (!begin_property()) {
        return 0;
    }
    head_.assign(body.data(), colon);
    if (!parse_head(simple)) {
        return 0;
    }
    if (mode_ == Mode::value) {
        append_value(value);
    }
    at_line_start_ = false;
    last_ = body.back();
    return end_of_physical_line(next) ? 1 : 0;
}

bool CardLineReader::content(std::string_view run) {
    const void* zero = std::memchr(run.data(), '\0', run.size());
    if (zero == nullptr) {
        return content_bytes(run);
    }
    // What stands before the zero byte is read first: an error there comes first.
    const auto before = static_cast<std::size_t>(static_cast<const char*>(zero) - run.data());
    if (before > 0 && !content_bytes(run.substr(0, before))) {
        return false;
    }
    return fail("binární data (bajt 0), nejde o vCard");
}

bool CardLineReader::content_bytes(std::string_view run) {
    last_ = run.back();
    if (at_line_start_ && !start_physical_line(run)) {
        return false;
    }
    while (!run.empty()) {
        if (probing_) {
            if (!probe_bytes(run)) {
                return false;
            }
            continue;
        }
        switch (mode_) {
            case Mode::head:
                if (!head_bytes(run)) {
                    return false;
                }
                break;
            case Mode::value:
                append_value(run);
                run = {};
                break;
            case Mode::skip:
                run = {};
                break;
        }
    }
    return true;
}

bool CardLineReader::start_physical_line(std::string_view& run) {
    if (soft_break_) {
        soft_break_ = false;  // a quoted-printable value goes on, whatever the line starts with
        at_line_start_ = false;
        return true;
    }
    if (run.front() == ' ' || run.front() == '\t') {
        if (open_) {
            // A folded line. vCard 2.1 keeps the white space; 3.0 and 4.0 drop it.
            at_line_start_ = false;
            if (!folds_as_21()) {
                run.remove_prefix(1);
            }
            return true;
        }
        // White space before anything is passed over.
        const std::size_t text = run.find_first_not_of(" \t");
        run.remove_prefix(text == std::string_view::npos ? run.size() : text);
        if (run.empty()) {
            return true;
        }
    }
    at_line_start_ = false;
    if (in_base64_21()) {
        probing_ = true;
        probe_.clear();
        probe_over_ = false;
        probe_kept_ = property_->value.size();
        probe_length_ = length_;
        return true;
    }
    return begin_property();
}

bool CardLineReader::begin_property() {
    if (open_ && !flush()) {
        return false;
    }
    if (cards_ == Cards::one && cards_read_ > 0) {
        return fail("za kartou je další text (víc karet?)");
    }
    open_ = true;
    mode_ = Mode::head;
    head_.clear();
    in_quotes_ = false;
    simple_head_ = true;
    qp_ = false;
    base64_ = false;
    // Emptied, not made anew: a property that was not kept leaves its room for the next.
    property_ = &lines_.next_property();
    property_->group.clear();
    property_->name.clear();
    property_->params.clear();
    property_->value.clear();
    property_->cut = false;
    property_->line = line_;
    length_ = 0;
    begin_ = line_start_;
    end_ = line_start_;
    return true;
}

bool CardLineReader::head_over_bound() {
    return fail(
        "řádek bez dvojtečky delší než " + std::to_string(head_bound) + " bajtů, nejde o vCard",
        property_->line);
}

bool CardLineReader::head_bytes(std::string_view& run) {
    const auto append = [&](std::string_view bytes) {
        if (head_.size() + bytes.size() > head_bound) {
            return head_over_bound();
        }
        head_.append(bytes);
        return true;
    };
    for (std::size_t i = 0; i < run.size(); ++i) {
        const std::uint8_t kind = head_byte[static_cast<unsigned char>(run[i])];
        if (kind == plain || (kind == colon_byte && in_quotes_)) {
            continue;
        }
        if (kind == separator || kind == quote) {
            simple_head_ = false;
            in_quotes_ = in_quotes_ != (kind == quote);
            continue;
        }
        // The head's colon, or a byte no head holds.
        if (!append(run.substr(0, i))) {
            return false;
        }
        if (kind == control) {
            return fail("řídicí znak v názvu vlastnosti, nejde o vCard");
        }
        run.remove_prefix(i + 1);
        return parse_head(simple_head_);
    }
    if (!append(run)) {
        return false;
    }
    run = {};
    return true;
}

bool CardLineReader::parse_head(bool simple) {
    std::string why;
    if (!parse_property_head(head_, simple, *property_, why)) {
        return fail(std::move(why), property_->line);
    }
    const std::string_view encoding = property_->param("ENCODING");
    qp_ = same_ascii_letters(encoding, "QUOTED-PRINTABLE");
    base64_ = same_ascii_letters(encoding, "BASE64") || same_ascii_letters(encoding, "B");
    structural_ = structural(property_->name);
    mode_ = structural_ || lines_.keep(property_->name) ? Mode::value : Mode::skip;
    return true;
}

void CardLineReader::append_value(std::string_view bytes) {
    if (length_ < value_bound_) {
        const std::size_t room = value_bound_ - length_;
        property_->value.append(bytes.data(), bytes.size() < room ? bytes.size() : room);
    }
    length_ += bytes.size();
}

bool CardLineReader::probe_bytes(std::string_view& run) {
    std::size_t n = 0;
    while (n < run.size() && base64_byte[static_cast<unsigned char>(run[n])]) {
        ++n;
    }
    // Taken as data until the line shows it is none.
    if (mode_ == Mode::value) {
        append_value(run.substr(0, n));
    }
    if (!probe_over_ && probe_.size() + n <= head_bound) {
        probe_.append(run.data(), n);
    } else {
        probe_over_ = true;
    }
    run.remove_prefix(n);
    if (run.empty()) {
        return true;
    }
    // Not base64 data: the 2.1 value ended with the line before, and this line is a property of
    // its own, its bytes so far the start of its head.
    probing_ = false;
    if (mode_ == Mode::value) {
        property_->value.resize(probe_kept_);
        length_ = probe_length_;
    }
    if (!begin_property()) {
        return false;
    }
    if (probe_over_) {
        return head_over_bound();
    }
    head_.swap(probe_);
    return true;
}

bool CardLineReader::end_of_physical_line(std::size_t next) {
    const bool empty = at_line_start_;
    ++line_;
    line_start_ = next;
    at_line_start_ = true;
    if (probing_) {
        probing_ = false;  // a whole line of base64: the 2.1 value goes on
        end_ = next;
        return true;
    }
    if (empty || !open_) {
        // A blank line ends whatever line was open (and a 2.1 base64 value).
        return !open_ || flush();
    }
    end_ = next;
    // A quoted-printable line that ends with "=" goes on in the next, whether its value is kept
    // or not, and whether or not it fit in the bound.
    if (qp_ && mode_ != Mode::head && last_ == '=') {
        soft_break_ = true;
        if (mode_ == Mode::value) {
            if (length_ <= value_bound_) {
                property_->value.pop_back();
            }
            --length_;
        }
    }
    return true;
}

bool CardLineReader::flush() {
    open_ = false;
    soft_break_ = false;
    if (mode_ == Mode::head) {
        return fail("řádek bez dvojtečky, nejde o vCard", property_->line);
    }
    property_->cut = mode_ == Mode::value && length_ > value_bound_;
    if ((structural_ || !in_card_) && !card_structure()) {
        return false;
    }
    Line line{*property_, mode_ == Mode::value, head_, begin_, end_};
    if (!lines_.line(line)) {
        stopped_ = true;
        return false;
    }
    return true;
}

bool CardLineReader::card_structure() {
    const std::string_view name = property_->name;
    if (!structural_) {
        return in_card_ || fail("text mimo kartu (před BEGIN:VCARD)", property_->line);
    }
    if (name == "BEGIN") {
        const std::string_view value = without_blanks(property_->value);
        if (!same_ascii_letters(value, "VCARD")) {
            return fail("BEGIN:" + std::string(value.substr(0, 32)) + " nezačíná vCard",
                        property_->line);
        }
        if (in_card_) {
            return fail("BEGIN:VCARD uvnitř karty, která začala na řádku " +
                            std::to_string(card_line_) + " (chybí jí END:VCARD)",
                        property_->line);
        }
        in_card_ = true;
        card_line_ = property_->line;
        version_said_ = false;
        version_.clear();
        return true;
    }
    if (!in_card_) {
        return fail(name == "END" ? "END bez BEGIN:VCARD" : "text mimo kartu (před BEGIN:VCARD)",
                    property_->line);
    }
    if (name == "END") {
        in_card_ = false;
        ++cards_read_;
    } else if (name == "VERSION" && !version_said_) {  // the first says it
        version_said_ = true;
        version_.assign(without_blanks(property_->value));
    }
    return true;
}

bool CardLineReader::finish() {
    if (stopped_ || (!form_known_ && !begin_form())) {
        return false;
    }
    if (form_ != UnitForm::utf8) {
        decoded_.clear();
        if (!decoder_.finish(decoded_)) {
            return fail("text končí uprostřed znaku " + std::string(unit_form_name(form_)) +
                        ", nejde o vCard");
        }
    }
    if (first_bytes_) {
        first_bytes_ = false;
        if (bom_seen_ > 0 && !segment(std::string_view(bom, bom_seen_), false, 0)) {
            return false;
        }
    }
    held_crs_ = 0;     // CRs at the very end: the last line's break
    probing_ = false;  // a last line of base64 data without a break stays in the value
    if (open_) {
        if (!at_line_start_) {
            end_ = offset_;  // the last line, without a break, is the open line's
        }
        if (!flush()) {
            return false;
        }
    }
    if (in_card_) {
        return fail("karta nemá END:VCARD", card_line_);
    }
    return true;
}
