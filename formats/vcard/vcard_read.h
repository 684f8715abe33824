// Reading vCards 2.1, 3.0 and 4.0 from untrusted input, a piece at a time: folded lines (with
// 2.1's rule, which keeps the white space, and 3.0's, which drops it), quoted-printable soft
// line breaks, 2.1's base64 values that run to a blank line, groups and parameters. Values are
// given as they stand in the card (still escaped and encoded); the card mapping decodes them.
// Memory stays bounded whatever the input: a value is kept up to a bound, and the values of
// properties nobody wants (a PHOTO of megabytes) are not kept at all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VcardProperty {
    std::string group;  // as written ("item1"), or empty
    std::string name;   // upper-case
    // Parameter names upper-case (a 2.1 parameter without a name is TYPE, or ENCODING for an
    // encoding); values as written, without their quotes.
    std::vector<std::pair<std::string, std::string>> params;
    std::string value;
    bool cut = false;  // the value was longer than the bound and is kept to it
    std::size_t line = 0;

    // The value of the first parameter of that name, or empty.
    std::string_view param(std::string_view name) const;
    // True when a TYPE parameter (or a 2.1 bare one) lists type, in any case.
    bool has_type(std::string_view type) const;
};

struct VcardCard {
    std::string version;                    // as VERSION says, or empty when it says nothing
    std::vector<VcardProperty> properties;  // those kept, in order
    std::vector<std::string> dropped;       // names of the properties not kept, each once
    std::size_t line = 0;                   // the line of its BEGIN
};

// Reads a property's head, its group, name and parameters up to the colon, into property (whose
// group and parameters are empty). simple: the head is known to hold a name alone. False with
// why when it is no property's head.
bool parse_property_head(std::string_view head, bool simple, VcardProperty& property,
                         std::string& why);

class VcardReader {
  public:
    static constexpr std::size_t value_bound = 1 << 16;
    static constexpr std::size_t head_bound = 1 << 13;  // name and parameters

    // card(c) receives each card when its END is read; false from it stops the reading.
    // keep(name) tells whether the value of a property of that name (upper-case) is wanted.
    VcardReader(std::function<bool(VcardCard&)> card,
                std::function<bool(std::string_view name)> keep);

    // False once the input is found not to be vCards, or card() stopped it; error() says why.
    bool feed(std::string_view piece);
    // The end of the input: a card without END is an error.
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return error_line_; }

  private:
    enum class Mode { head, value, skip };
    bool byte(char ch);
    // A whole physical line (without its LF) taken at once: 1 when taken, 0 when it failed, -1
    // when it must go byte by byte.
    int whole_line(std::string_view line);
    bool end_of_physical_line();
    bool start_physical_line(char ch);
    bool byte_after_start(char ch);
    // A new logical line: its property emptied, at line_.
    void begin_property();
    // simple: the head is known to hold a name alone.
    bool parse_head(bool simple = false);
    bool flush();
    bool fail(std::string why, std::size_t line = 0);
    bool in_base64_21() const;

    std::function<bool(VcardCard&)> card_;
    std::function<bool(std::string_view)> keep_;

    // The logical line being read.
    bool open_ = false;  // a logical line has begun
    Mode mode_ = Mode::head;
    std::string head_;  // name and parameters, up to the colon
    bool in_quotes_ = false;
    VcardProperty property_;
    bool qp_ = false;
    bool base64_ = false;

    // The physical line.
    std::size_t line_ = 1;
    bool at_line_start_ = true;
    bool line_empty_ = true;   // nothing but the line break so far
    bool soft_break_ = false;  // the last physical line ended with a quoted-printable "="
    char last_ = 0;            // the last byte of the physical line so far
    bool probing_ = false;     // a line after a 2.1 base64 value: data or a new property?
    std::string probe_;
    bool first_bytes_ = true;  // for the byte order mark
    std::size_t bom_seen_ = 0;

    bool in_card_ = false;
    VcardCard current_;
    std::size_t kept_ = 0;  // properties of current_ in use
    std::string error_;
    std::size_t error_line_ = 0;
    bool stopped_ = false;
};
