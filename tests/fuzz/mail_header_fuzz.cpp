// The sender of a mail message on arbitrary bytes: the header's From: field found and unfolded,
// its encoded words and character sets decoded, its address list read by the grammar.
//
// Input: a byte that sets how the message is cut into pieces for the reader (1 to 16 bytes
// each), then the message.
//
// What must hold:
// - the message read whole, read in pieces, and its header alone (the bytes before its first
//   empty line) give the same result: the same name, address and reason;
// - the reader finds a From: field (or refuses it as too long) exactly when a scan of the
//   header's lines of its own finds one, and keeps that field: unfolded, the two are the same;
// - a result is a sender or a reason: the reason is empty exactly when a sender was found, and
//   a failure leaves the name and the address empty;
// - an address has an "@" outside quoted strings with text before and after it, is UTF-8 and
//   holds no control character;
// - the address is a stretch of that unfolded field with white space and comments left out where
//   they stand outside quoted strings and domain literals, and nothing else changed (see
//   written_in);
// - the name is UTF-8 without control characters (C0, DEL, C1), without white space at its
//   ends or two spaces in a row, and is not the address.
// That there is at most one sender is the interface's own: one MailSender a message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/cp852.h"
#include "formats/entry/contact.h"
#include "formats/mail/header.h"
#include "formats/mail/header_text.h"
#include "platform/text.h"

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

struct Result {
    bool ok = false;
    MailSender sender;
    std::string why;

    bool operator==(const Result& o) const {
        return ok == o.ok && sender.name == o.sender.name && sender.address == o.sender.address &&
               why == o.why;
    }
};

Result whole(std::string_view message) {
    Result r;
    r.ok = sender_of_message(message, platform::system_charsets(), r.sender, r.why);
    return r;
}

struct Reading {
    Result result;
    bool found = false;
    bool too_long = false;
    std::string unfolded;  // the From: field the reader kept, unfolded
};

Reading in_pieces(std::string_view message, std::size_t piece) {
    FromFieldReader reader;
    for (std::size_t at = 0; at < message.size() && reader.feed(message.substr(at, piece));
         at += piece) {
    }
    reader.finish();
    Reading r;
    r.result.ok =
        sender_of_header(reader, platform::system_charsets(), r.result.sender, r.result.why);
    r.found = reader.found();
    r.too_long = reader.too_long();
    r.unfolded = unfold(reader.field());
    return r;
}

bool is_wsp(char c) {
    return c == ' ' || c == '\t';
}

bool is_white(char c) {
    return is_wsp(c) || c == '\r' || c == '\n';
}

// The lines of a header, up to its first empty line: each without its LF, and without the CR
// of a CR LF; next is false at the empty line (line then empty) or at the end.
struct HeaderLines {
    std::string_view rest;
    bool next(std::string_view& line) {
        if (rest.empty()) {
            return false;
        }
        const std::size_t lf = rest.find('\n');
        line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return !line.empty();
    }
};

// The header alone: the bytes before its first empty line (all of them when there is none).
std::string_view header_of(std::string_view message) {
    HeaderLines lines{message};
    std::string_view line = message;
    while (lines.next(line)) {
    }
    if (!line.empty()) {
        return message;
    }
    return message.substr(0, static_cast<std::size_t>(line.data() - message.data()));
}

// The body of a From: field line ("From", white space, ":"), or false for another line.
bool from_line(std::string_view line, std::string_view& body) {
    if (line.size() < 4) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if ((line[i] | 0x20) != "from"[i]) {
            return false;
        }
    }
    std::size_t i = 4;
    while (i < line.size() && is_wsp(line[i])) {
        ++i;
    }
    if (i == line.size() || line[i] != ':') {
        return false;
    }
    body = line.substr(i + 1);
    return true;
}

// The first From: field of the header, unfolded; false when there is none.
bool first_from_field(std::string_view message, std::string& unfolded) {
    HeaderLines lines{message};
    std::string_view line;
    bool in_from = false;
    bool found = false;
    while (lines.next(line)) {
        std::string_view body;
        if (in_from && is_wsp(line[0])) {
            unfolded += line;
        } else if (found) {
            break;
        } else if (from_line(line, body)) {
            unfolded = body;
            in_from = found = true;
        }
    }
    return found;
}

// Past a comment from its "(", nested ones and quoted-pairs in it; false when it is not closed.
bool skip_comment(std::string_view text, std::size_t& k) {
    std::size_t depth = 0;
    for (; k < text.size(); ++k) {
        if (text[k] == '\\') {
            ++k;
        } else if (text[k] == '(') {
            ++depth;
        } else if (text[k] == ')' && --depth == 0) {
            ++k;
            return true;
        }
    }
    return false;
}

// True when address is text from k on with white space and comments left out where they stand
// outside quoted strings and domain literals, after the address's first byte. Quoted-pairs
// inside those are matched as written.
bool written_at(std::string_view text, std::size_t k, std::string_view address) {
    bool quoted = false;
    bool literal = false;
    std::size_t j = 0;
    while (j < address.size()) {
        if (k >= text.size()) {
            return false;
        }
        const char c = text[k];
        if (c == address[j]) {
            if ((quoted || literal) && c == '\\') {
                if (k + 1 >= text.size() || j + 1 >= address.size() ||
                    text[k + 1] != address[j + 1]) {
                    return false;
                }
                k += 2;
                j += 2;
                continue;
            }
            if (!literal && c == '"') {
                quoted = !quoted;
            } else if (!quoted && c == '[') {
                literal = true;
            } else if (literal && c == ']') {
                literal = false;
            }
            ++k;
            ++j;
        } else if (quoted || literal || j == 0) {
            return false;
        } else if (is_white(c)) {
            ++k;
        } else if (c != '(' || !skip_comment(text, k)) {
            return false;
        }
    }
    return true;
}

bool written_in(std::string_view text, std::string_view address) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (written_at(text, k, address)) {
            return true;
        }
    }
    return false;
}

// An "@" outside quoted strings, with text before and after it.
bool has_local_part_and_domain(std::string_view address) {
    bool quoted = false;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (quoted && address[i] == '\\') {
            ++i;
        } else if (address[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && address[i] == '@') {
            return i > 0 && i + 1 < address.size();
        }
    }
    return false;
}

bool has_c1_control(std::string_view utf8) {
    std::size_t at = 0;
    while (at < utf8.size()) {
        const char32_t c = next_utf8(utf8, at);
        if (c >= 0x80 && c <= 0x9F) {
            return true;
        }
    }
    return false;
}

void check_name(const std::string& name, const std::string& address) {
    check(valid_utf8(name));
    check(!has_control(name) && !has_c1_control(name));
    check(name.empty() || (name.front() != ' ' && name.back() != ' '));
    check(name.find("  ") == std::string::npos);
    check(name != address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view message(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Result r = whole(message);
    const Reading pieces = in_pieces(message, piece);
    check(pieces.result == r);
    check(whole(header_of(message)) == r);
    std::string from;
    const bool has_from = first_from_field(message, from);
    check((pieces.found || pieces.too_long) == has_from);
    check(!pieces.found || pieces.unfolded == from);
    check(r.ok == r.why.empty());
    if (!r.ok) {
        check(r.sender.name.empty() && r.sender.address.empty());
        return 0;
    }
    const std::string& address = r.sender.address;
    check(has_local_part_and_domain(address));
    check(valid_utf8(address) && !has_control(address));
    check(written_in(from, address));
    check_name(r.sender.name, address);
    return 0;
}
