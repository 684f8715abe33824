// Reading a file of vCards 2.1, 3.0 and 4.0 from untrusted input, a piece at a time, as import
// reads one: the cards the one reader of a card file's lines (card_lines.h) makes, each with the
// properties the card mapping wants. Values are given as they stand in the card (unfolded, but
// still escaped and encoded); the card mapping decodes them. Memory stays bounded whatever the
// input: a value is kept up to a bound, and the values of properties nobody wants (a PHOTO of
// megabytes) are not kept at all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "formats/vcard/card_lines.h"
#include "formats/vcard/vcard_property.h"

class VcardReader : private CardLineReader::Lines {
  public:
    static constexpr std::size_t value_bound = 1 << 16;
    static constexpr std::size_t head_bound = CardLineReader::head_bound;

    // card(c) receives each card when its END is read; false from it stops the reading.
    // keep(name) tells whether the value of a property of that name (upper-case) is wanted.
    VcardReader(std::function<bool(VcardCard&)> card,
                std::function<bool(std::string_view name)> keep);
    VcardReader(const VcardReader&) = delete;
    VcardReader& operator=(const VcardReader&) = delete;

    // False once the input is found not to be vCards, or card() stopped it; error() says why.
    bool feed(std::string_view piece) { return lines_.feed(piece); }
    // The end of the input: a card without END is an error.
    bool finish() { return lines_.finish(); }
    const std::string& error() const { return lines_.error(); }
    std::size_t error_line() const { return lines_.error_line(); }

  private:
    bool keep(std::string_view name) override { return keep_(name); }
    VcardProperty& next_property() override;
    bool line(CardLineReader::Line& line) override;

    std::function<bool(VcardCard&)> card_;
    std::function<bool(std::string_view)> keep_;
    CardLineReader lines_;
    VcardCard current_;
    std::size_t kept_ = 0;  // properties of current_ kept; the one after is read into
};
