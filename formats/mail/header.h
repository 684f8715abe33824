// The sender of a mail message (RFC 5322) from the bytes of its header: the first address of
// its first From: field, with the display name decoded to UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/charsets.h"

// The first From: field of a message, taken from its header as the bytes come; nothing else of
// the header, and nothing of the body, is kept.
class FromFieldReader {
  public:
    // The longest From: field kept, its line breaks counted; a longer one is refused.
    static constexpr std::size_t field_bound = 64 * 1024;

    // Takes the next bytes of the message. False once no more are needed: the first From:
    // field has ended, was too long, or the header has ended (at its first empty line).
    bool feed(std::string_view bytes);
    // The end of the message: a From: field on the header's last line ends there.
    void finish();

    [[nodiscard]] bool found() const { return state_ == State::found; }
    [[nodiscard]] bool too_long() const { return state_ == State::too_long; }
    // The field's body as written, from after its colon, with the breaks of folded lines and
    // without the break that ends it (when found()).
    [[nodiscard]] const std::string& field() const { return field_; }

  private:
    enum class State : unsigned char {
        line_start,     // at the start of a header line
        line_start_cr,  // a CR at the start of a line: an empty line when LF follows
        name,           // in a field name that may still be "From"
        before_colon,   // "From" and white space (the obsolete syntax allows it before the colon)
        skip_line,      // in a line of another field, or of no field
        in_from,        // in a line of the From: field
        found,          // done: the field is complete
        too_long,       // done: the field was longer than field_bound
        header_end,     // done: the header ended without a From: field
    };
    [[nodiscard]] bool done() const {
        return state_ == State::found || state_ == State::too_long || state_ == State::header_end;
    }
    void take(char c);
    void line_starts_with(char c);
    void end_field();

    State state_ = State::line_start;
    bool from_open_ = false;   // the From: field may still go on in a folded line
    std::size_t matched_ = 0;  // letters of "From" matched in the field name
    std::string field_;
};

struct MailSender {
    std::string name;     // the display name (or the old form's comment) as UTF-8; may be empty
    std::string address;  // local-part@domain as written, without comments and white space
};

// The sender a header names, as the reader took it. False with why (Czech) when there is no
// From: field, it is too long, or it holds no address (or none fit for an entry).
bool sender_of_header(const FromFieldReader& reader, const Charsets& charsets, MailSender& sender,
                      std::string& why);

// The sender of a message from its bytes (the whole message or its header alone), the same
// way.
bool sender_of_message(std::string_view message, const Charsets& charsets, MailSender& sender,
                       std::string& why);
