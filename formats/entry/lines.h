// The lines of a text from elsewhere, fed a piece at a time, for the formats that are lines of
// text (LDIF, abook's file, mutt's aliases). A line ends with LF or CR LF; a byte order mark at
// the very start is no content. A line is kept up to a bound and said to be cut beyond it, so
// that memory stays bounded whatever the input; a zero byte is no text and stops the reading.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class LineReader {
  public:
    static constexpr std::size_t line_bound = 1 << 16;

    // line(text, cut, number) receives each line without its end, kept to bound bytes; false
    // from it stops.
    explicit LineReader(
        std::function<bool(std::string_view text, bool cut, std::size_t number)> line,
        std::size_t bound = line_bound);

    // False once a zero byte was met or line() stopped the reading; error() says why.
    bool feed(std::string_view piece);
    // The end of the text: its last line, when it has no line break.
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return number_; }

  private:
    bool emit();

    std::function<bool(std::string_view, bool, std::size_t)> line_;
    std::size_t bound_;
    std::string text_;
    bool cut_ = false;
    bool open_ = false;  // a line has begun
    std::size_t number_ = 1;
    std::string error_;
    bool stopped_ = false;
};
