// The one reader of a vCard file's lines, under import's reading of a file of cards and the
// sync's document of one card, so that both take the same bytes the same way:
// - physical lines end with LF; the CRs just before it (CR LF, or CR CR LF from a file whose line
//   ends were converted twice) and those at the very end of the input belong to the break; any
//   other CR is a byte of its line (in a value the mapping makes it a space, as a line break);
// - the text is UTF-8, or UTF-16 or UTF-32 of either byte order, with a byte order mark or
//   without one (Apple's Address Book writes UTF-16 without one): its first bytes tell
//   (unicode_units.h), and the lines are read as UTF-8; bytes that are no character of the form
//   stop the reading;
// - a byte order mark at the very start is no content; a zero byte is no text, and stops the
//   reading;
// - logical lines are joined from folded ones: 2.1 keeps the white space a fold starts with,
//   3.0 and 4.0 drop it (the card's first VERSION says which); a quoted-printable value whose
//   line ends with "=" goes on in the next whatever that starts with; a 2.1 base64 value goes on
//   in the lines of base64 after it, and a blank line ends it (as it ends any line);
// - each logical line's head (group, name, parameters) is parsed, and the lines make cards from
//   BEGIN:VCARD to END:VCARD.
// Fed a piece at a time. Memory stays bounded whatever the input where the user asks it to: a
// value is kept up to a bound, and the values of properties nobody wants are not kept at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/entry/unicode_units.h"
#include "formats/vcard/vcard_property.h"

class CardLineReader {
  public:
    static constexpr std::size_t head_bound = 1 << 13;  // name and parameters

    // A logical line, read to its end.
    struct Line {
        VcardProperty& property;  // the one next_property() gave, its value as far as kept
        bool kept;                // its value was wanted
        std::string_view head;    // group, name and parameters as written, unfolded
        std::size_t begin;        // where its first physical line starts in the input (as
                                  // UTF-8: the text decode_units makes of it)
        std::size_t end;          // where its last physical line ends, after its break
    };

    // What the reader's user does with the lines.
    class Lines {
      public:
        virtual ~Lines() = default;
        // True when the value of a property of that name (upper-case) is wanted; BEGIN, END and
        // VERSION are read whatever it says.
        virtual bool keep(std::string_view name) = 0;
        // Where the logical line that begins is read into (the reader empties it first), so
        // that a property kept is read in its place; valid until line() has it.
        virtual VcardProperty& next_property() = 0;
        // Each logical line, BEGIN, VERSION and END among them; false stops the reading.
        virtual bool line(Line& line) = 0;
    };

    // many: a file of cards, as import reads; one: a card file, with nothing but blank lines
    // after its END.
    enum class Cards { many, one };

    // value_bound: the most bytes of a value kept (the rest is read and said to be cut).
    CardLineReader(Lines& lines, Cards cards, std::size_t value_bound);

    // False once the input is found not to be vCards, or line() stopped it; error() says why.
    bool feed(std::string_view piece);
    // The end of the input: a card without END is an error.
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return error_line_; }
    // The version the card being read (or the last one read) says in its first VERSION.
    const std::string& version() const { return version_; }
    // The form of Unicode the text is in, once its first bytes were read.
    UnitForm form() const { return form_; }
    // True once a whole card was read.
    bool any_card() const { return cards_read_ > 0; }

  private:
    enum class Mode { head, value, skip };

    bool begin_form();
    bool feed_form(std::string_view piece);
    bool feed_utf8(std::string_view piece);
    bool segment(std::string_view text, bool ended, std::size_t next);
    // The usual line, whole in the piece, read at once: 1 when taken, 0 when it failed, -1 when
    // the byte-wise way reads it.
    int whole_line(std::string_view text, std::size_t next);
    bool content(std::string_view run);
    bool content_bytes(std::string_view run);
    bool start_physical_line(std::string_view& run);
    bool head_bytes(std::string_view& run);
    bool head_over_bound();
    bool probe_bytes(std::string_view& run);
    void append_value(std::string_view bytes);
    bool end_of_physical_line(std::size_t next);
    bool begin_property();
    bool parse_head(bool simple);
    bool flush();
    bool card_structure();
    bool fail(std::string why, std::size_t line = 0);
    bool in_base64_21() const;
    bool folds_as_21() const { return version_ == "2.1"; }

    Lines& lines_;
    const Cards cards_;
    const std::size_t value_bound_;

    // The input's form, told by its first bytes (held in start_ until there are enough), and
    // the text it decodes to.
    bool form_known_ = false;
    std::string start_;
    UnitForm form_ = UnitForm::utf8;
    UnitDecoder decoder_{UnitForm::utf8, true};
    std::string decoded_;

    // The input, as UTF-8.
    std::size_t offset_ = 0;      // bytes fed before the piece being read
    std::size_t line_ = 1;        // the physical line being read
    std::size_t line_start_ = 0;  // where it starts
    std::size_t held_crs_ = 0;    // CRs at the end of what was fed: a break's, or bytes of it
    bool first_bytes_ = true;     // for the byte order mark
    std::size_t bom_seen_ = 0;

    // The physical line.
    bool at_line_start_ = true;     // nothing of it taken yet
    char last_ = 0;                 // its last byte so far
    bool soft_break_ = false;       // the line before ended a quoted-printable line with "="
    bool probing_ = false;          // a line after a 2.1 base64 value: data, or a new property?
    std::string probe_;             // its bytes so far, up to head_bound
    bool probe_over_ = false;       // it has more than that
    std::size_t probe_kept_ = 0;    // the value's size before it
    std::size_t probe_length_ = 0;  // the value's length before it

    // The logical line.
    bool open_ = false;
    Mode mode_ = Mode::head;
    std::string head_;
    bool in_quotes_ = false;
    bool simple_head_ = true;            // no group, parameters or quotes seen in the head
    bool structural_ = false;            // BEGIN, END or VERSION
    VcardProperty* property_ = nullptr;  // the user's, from next_property()
    std::size_t length_ = 0;             // of the value as read, kept or not
    bool qp_ = false;
    bool base64_ = false;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;

    // The cards.
    bool in_card_ = false;
    std::size_t card_line_ = 0;
    bool version_said_ = false;
    std::string version_;
    std::size_t cards_read_ = 0;

    std::string error_;
    std::size_t error_line_ = 0;
    bool stopped_ = false;
};
