#include "formats/mail/header.h"

#include "formats/mail/address_list.h"
#include "formats/mail/header_text.h"

namespace {

bool is_wsp(char c) {
    return c == ' ' || c == '\t';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool FromFieldReader::feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !done()) {
        if (state_ != State::skip_line && state_ != State::in_from) {
            take(bytes[i++]);
            continue;
        }
        // The rest of a line, at once.
        const std::size_t break_at = bytes.find('\n', i);
        const std::size_t end = break_at == std::string_view::npos ? bytes.size() : break_at + 1;
        if (state_ == State::in_from) {
            if (field_.size() + (end - i) > field_bound) {
                state_ = State::too_long;
                field_.clear();
                field_.shrink_to_fit();
                return false;
            }
            field_.append(bytes.substr(i, end - i));
            from_open_ = break_at != std::string_view::npos;
        }
        if (break_at != std::string_view::npos) {
            state_ = State::line_start;
        }
        i = end;
    }
    return !done();
}

void FromFieldReader::finish() {
    if (done()) {
        return;
    }
    if (state_ == State::in_from || from_open_) {
        end_field();
    } else {
        state_ = State::header_end;
    }
}

void FromFieldReader::take(char c) {
    switch (state_) {
        case State::line_start:
            line_starts_with(c);
            return;
        case State::line_start_cr:
            if (c == '\n') {
                line_starts_with(c);  // CR LF: the empty line
            } else if (from_open_) {
                end_field();
            } else {
                state_ = State::skip_line;
            }
            return;
        case State::name:
            if (matched_ < 4 && lower(c) == "from"[matched_]) {
                ++matched_;
                return;
            }
            if (matched_ == 4 && (c == ':' || is_wsp(c))) {
                state_ = c == ':' ? State::in_from : State::before_colon;
                return;
            }
            state_ = c == '\n' ? State::line_start : State::skip_line;
            return;
        case State::before_colon:
            if (c == ':') {
                state_ = State::in_from;
            } else if (!is_wsp(c)) {
                state_ = c == '\n' ? State::line_start : State::skip_line;
            }
            return;
        default:
            return;  // the other states take whole lines in feed
    }
}

void FromFieldReader::line_starts_with(char c) {
    if (from_open_ && is_wsp(c)) {
        field_ += c;  // a folded line of the From: field
        state_ = State::in_from;
        return;
    }
    if (c == '\r') {
        state_ = State::line_start_cr;
        return;
    }
    if (from_open_) {
        end_field();
        return;
    }
    if (c == '\n') {
        state_ = State::header_end;
        return;
    }
    if (is_wsp(c)) {
        state_ = State::skip_line;  // a folded line of another field
        return;
    }
    matched_ = 0;
    state_ = State::name;
    take(c);
}

void FromFieldReader::end_field() {
    if (!field_.empty() && field_.back() == '\n') {
        field_.pop_back();
        if (!field_.empty() && field_.back() == '\r') {
            field_.pop_back();
        }
    }
    from_open_ = false;
    state_ = State::found;
}

bool sender_of_header(const FromFieldReader& reader, const Charsets& charsets, MailSender& sender,
                      std::string& why) {
    sender = MailSender{};
    if (reader.too_long()) {
        why = "pole From: je delší než 64 KiB";
        return false;
    }
    if (!reader.found()) {
        why = "zpráva nemá pole From:";
        return false;
    }
    std::string broken;
    if (!first_address(unfold(reader.field()), charsets, sender.name, sender.address, broken)) {
        sender = MailSender{};
        why = "pole From: " + broken;
        return false;
    }
    why.clear();
    return true;
}

bool sender_of_message(std::string_view message, const Charsets& charsets, MailSender& sender,
                       std::string& why) {
    FromFieldReader reader;
    reader.feed(message);
    reader.finish();
    return sender_of_header(reader, charsets, sender, why);
}
