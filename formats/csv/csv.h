// CSV (RFC 4180) in UTF-8: the header row of the book's field names, then one row an entry. The
// separator is a comma, or what spreadsheets of some locales write: a semicolon or a tab.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Appends a field, quoted where it needs to be (the separator, a quote, a line break, or a space
// at either end).
void append_csv_field(std::string& out, std::string_view text, char separator = ',');
// Appends a row of fields, ended with CRLF.
void append_csv_row(std::string& out, const std::vector<std::string_view>& row,
                    char separator = ',');

// The separator a file uses, told by its first row: the one of comma, semicolon and tab that
// stands there most often outside quotes (a comma when none does).
char csv_separator_of(std::string_view start);

// A CSV reader fed a piece at a time. Fields may be quoted, with doubled quotes and line breaks
// inside; rows end with CRLF or LF. A field is kept up to a bound and its length counted beyond.
class CsvReader {
  public:
    struct Row {
        std::vector<std::string> fields;
        std::vector<bool> cut;  // a field longer than the bound, kept to it
        std::size_t line = 0;   // where the row starts
    };
    // row() receives each complete row; false from it stops the reading.
    explicit CsvReader(std::function<bool(Row&)> row, std::size_t field_bound = 1 << 16,
                       char separator = ',');

    // False once a row was refused or the input is not CSV; error() says why.
    bool feed(std::string_view piece);
    // The end of the input: the last row, and an open quote is an error.
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return error_line_; }

  private:
    void end_field();
    // The separator, CR or LF after a field: the field's end, or the row's. -1 when ch is none of
    // them; otherwise whether the reading goes on.
    int separator(char ch);
    bool emit();
    bool fail(std::string why);
    void add(char ch);

    std::function<bool(Row&)> row_;
    std::size_t bound_;
    char separator_;
    Row current_;
    std::string field_;
    bool field_cut_ = false;
    enum class State {
        field_start,
        unquoted,
        quoted,
        quote_in_quoted,
        after_cr
    } state_ = State::field_start;
    bool row_open_ = false;
    std::size_t line_ = 1;
    std::string error_;
    std::size_t error_line_ = 0;
    bool stopped_ = false;
};
