#include "formats/entry/lines.h"

#include <cstring>

LineReader::LineReader(std::function<bool(std::string_view, bool, std::size_t)> line,
                       std::size_t bound)
    : line_(std::move(line)), bound_(bound) {}

bool LineReader::emit() {
    std::string_view text = text_;
    if (!text.empty() && text.back() == '\r' && !cut_) {
        text.remove_suffix(1);
    }
    if (number_ == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    const bool go_on = line_(text, cut_, number_);
    text_.clear();
    cut_ = false;
    open_ = false;
    if (!go_on) {
        stopped_ = true;
    }
    return go_on;
}

bool LineReader::feed(std::string_view piece) {
    while (!piece.empty()) {
        if (stopped_) {
            return false;
        }
        open_ = true;
        const void* end = std::memchr(piece.data(), '\n', piece.size());
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - piece.data())
                           : piece.size();
        const std::string_view run = piece.substr(0, length);
        if (std::memchr(run.data(), '\0', run.size()) != nullptr) {
            error_ = "binární data (bajt 0)";
            stopped_ = true;
            return false;
        }
        // One byte more than the bound is kept for a CR that may end the line.
        const std::size_t room = text_.size() < bound_ + 1 ? bound_ + 1 - text_.size() : 0;
        text_.append(run.data(), run.size() < room ? run.size() : room);
        cut_ = cut_ || run.size() > room;
        if (end == nullptr) {
            return true;
        }
        if (cut_ || (text_.size() > bound_ && text_.back() != '\r')) {
            text_.resize(text_.size() < bound_ ? text_.size() : bound_);
            cut_ = true;
        }
        if (!emit()) {
            return false;
        }
        ++number_;
        piece.remove_prefix(length + 1);
    }
    return !stopped_;
}

bool LineReader::finish() {
    if (stopped_) {
        return false;
    }
    if (open_) {
        if (text_.size() > bound_) {
            text_.resize(bound_);
            cut_ = true;
        }
        return emit();
    }
    return true;
}
