#include "formats/mail/header_text.h"

#include <vector>

#include "base/ascii.h"
#include "base/cp852.h"
#include "formats/mail/encoded_word.h"

namespace {

bool is_wsp(char c) {
    return c == ' ' || c == '\t';
}

bool only_white_space(std::string_view text) {
    for (const char c : text) {
        if (!is_wsp(c) && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

bool is_utf8_name(std::string_view charset) {
    return same_ascii_letters(charset, "UTF-8") || same_ascii_letters(charset, "UTF8");
}

// UTF-8 with each byte that starts no character as "?".
void append_clean_utf8(std::string& out, std::string_view bytes) {
    if (valid_utf8(bytes)) {
        out += bytes;
        return;
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t start = at;
        const char32_t c = next_utf8(bytes, at);
        if (c == 0xFFFD && bytes.substr(start, at - start) != "\xEF\xBF\xBD") {
            out += '?';
        } else {
            out += bytes.substr(start, at - start);
        }
    }
}

// Bytes in a character set, appended as UTF-8; false when the character set is not known.
bool append_decoded(std::string& out, std::string_view charset, std::string_view bytes,
                    const Charsets& charsets) {
    if (is_utf8_name(charset)) {
        append_clean_utf8(out, bytes);
        return true;
    }
    std::string utf8;
    if (!charsets.decode(charset, bytes, utf8)) {
        return false;
    }
    append_clean_utf8(out, utf8);  // the conversion's output, on every platform
    return true;
}

// A text taken apart into plain text and runs of encoded words, each with the white space
// before it. Adjacent encoded words in one character set make one run, whose bytes are converted
// together, so that a character split between two words (which RFC 2047 forbids but mail
// programs write) comes out whole. The white space between two runs that decode goes; next to
// a run kept as written (its character set not known) it stays.
class Pieces {
  public:
    explicit Pieces(const Charsets& charsets) : charsets_(charsets) {}

    void plain(std::string_view gap, std::string utf8) {
        pieces_.push_back({std::string(gap), false, {}, {}, {}, std::move(utf8)});
    }
    void encoded(std::string_view gap, const EncodedWord& word, std::string_view written) {
        if (!pieces_.empty() && pieces_.back().encoded &&
            same_ascii_letters(pieces_.back().charset, word.charset)) {
            Piece& run = pieces_.back();
            run.bytes += word.bytes;
            run.written += gap;
            run.written += written;
            return;
        }
        pieces_.push_back({std::string(gap),
                           true,
                           std::string(word.charset),
                           word.bytes,
                           std::string(written),
                           {}});
    }
    std::string joined() {
        std::string out;
        bool decoded_before = false;
        for (Piece& p : pieces_) {
            const bool decoded = p.encoded && append_decoded(p.utf8, p.charset, p.bytes, charsets_);
            if (p.encoded && !decoded) {
                p.utf8 = utf8_of_raw(p.written, charsets_);
            }
            if (!(decoded && decoded_before)) {
                out += p.gap;
            }
            out += p.utf8;
            decoded_before = decoded;
        }
        return out;
    }

  private:
    struct Piece {
        std::string gap;
        bool encoded;
        std::string charset, bytes, written;  // of a run of encoded words
        std::string utf8;                     // the piece as UTF-8
    };
    const Charsets& charsets_;
    std::vector<Piece> pieces_;
};

}  // namespace

std::string unfold(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        const bool crlf = body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n';
        const std::size_t after = i + (crlf ? 2 : 1);
        if ((crlf || body[i] == '\n') && after < body.size() && is_wsp(body[after])) {
            i = after - 1;  // the break goes, the white space after it stays
            continue;
        }
        out += body[i];
    }
    return out;
}

std::string utf8_of_raw(std::string_view bytes, const Charsets& charsets) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out += bytes[i++];
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) {
            ++end;
        }
        const std::string_view high = bytes.substr(i, end - i);
        std::string utf8;
        if (valid_utf8(high)) {
            out += high;
        } else if (charsets.decode("windows-1250", high, utf8)) {
            append_clean_utf8(out, utf8);
        } else {
            out.append(high.size(), '?');
        }
        i = end;
    }
    return out;
}

std::string decode_text(std::string_view text, const Charsets& charsets) {
    Pieces pieces(charsets);
    EncodedWord word;
    bool after_word = false;
    std::size_t plain_start = 0;  // where the text not yet taken starts
    std::size_t at = text.find("=?");
    while (at != std::string_view::npos) {
        if (!encoded_word_at(text, at, word)) {
            at = text.find("=?", at + 1);
            continue;
        }
        std::string_view between = text.substr(plain_start, at - plain_start);
        if (!after_word || !only_white_space(between)) {
            pieces.plain("", utf8_of_raw(between, charsets));
            between = {};
        }
        pieces.encoded(between, word, text.substr(at, word.length));
        after_word = true;
        plain_start = at + word.length;
        at = text.find("=?", plain_start);
    }
    pieces.plain("", utf8_of_raw(text.substr(plain_start), charsets));
    return pieces.joined();
}

std::string decode_phrase(const std::vector<PhraseWord>& words, const Charsets& charsets) {
    Pieces pieces(charsets);
    EncodedWord word;
    for (const PhraseWord& w : words) {
        const std::string_view gap = w.space_before ? " " : "";
        if (w.kind == PhraseWord::Kind::atom && encoded_word_at(w.text, 0, word) &&
            word.length == w.text.size()) {
            pieces.encoded(gap, word, w.text);
        } else if (w.kind == PhraseWord::Kind::quoted) {
            pieces.plain(gap, decode_text(w.text, charsets));
        } else {
            pieces.plain(gap, utf8_of_raw(w.text, charsets));
        }
    }
    return pieces.joined();
}

std::string tidy_name(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool space = false;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t start = at;
        const char32_t c = next_utf8(utf8, at);
        if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        if (c == 0xFFFD) {
            append_utf8(out, c);  // the real U+FFFD, or bytes that were no character
        } else {
            out += utf8.substr(start, at - start);
        }
    }
    return out;
}
