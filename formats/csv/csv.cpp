#include "formats/csv/csv.h"

void append_csv_field(std::string& out, std::string_view text, char separator) {
    const char specials[] = {separator, '"', '\r', '\n', '\0'};
    const bool quote = text.find_first_of(specials) != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char ch : text) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
}

void append_csv_row(std::string& out, const std::vector<std::string_view>& row, char separator) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        append_csv_field(out, row[i], separator);
    }
    out += "\r\n";
}

char csv_separator_of(std::string_view start) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    std::size_t tabs = 0;
    bool quoted = false;
    for (const char ch : start) {
        if (ch == '"') {
            quoted = !quoted;
        } else if (!quoted && (ch == '\n' || ch == '\r')) {
            break;
        } else if (!quoted) {
            commas += ch == ',' ? 1 : 0;
            semicolons += ch == ';' ? 1 : 0;
            tabs += ch == '\t' ? 1 : 0;
        }
    }
    if (semicolons > commas && semicolons >= tabs) {
        return ';';
    }
    if (tabs > commas && tabs > semicolons) {
        return '\t';
    }
    return ',';
}

CsvReader::CsvReader(std::function<bool(Row&)> row, std::size_t field_bound, char separator)
    : row_(std::move(row)), bound_(field_bound), separator_(separator) {}

void CsvReader::add(char ch) {
    if (field_.size() < bound_) {
        field_ += ch;
    } else {
        field_cut_ = true;
    }
}

bool CsvReader::fail(std::string why) {
    if (error_.empty()) {
        error_ = std::move(why);
        error_line_ = line_;
    }
    stopped_ = true;
    return false;
}

void CsvReader::end_field() {
    current_.fields.push_back(std::move(field_));
    current_.cut.push_back(field_cut_);
    field_.clear();
    field_cut_ = false;
}

bool CsvReader::emit() {
    end_field();
    const bool go_on = row_(current_);
    current_ = Row{};
    row_open_ = false;
    if (!go_on) {
        stopped_ = true;
    }
    return go_on;
}

int CsvReader::separator(char ch) {
    if (ch == separator_) {
        end_field();
        state_ = State::field_start;
        return 1;
    }
    if (ch == '\r') {
        state_ = State::after_cr;
        return 1;
    }
    if (ch == '\n') {
        ++line_;
        state_ = State::field_start;
        return emit() ? 1 : 0;
    }
    return -1;
}

bool CsvReader::feed(std::string_view piece) {
    for (const char ch : piece) {
        if (stopped_) {
            return false;
        }
        if (!row_open_) {
            row_open_ = true;
            current_.line = line_;
        }
        if (ch == '\0') {
            return fail("binární data (bajt 0)");
        }
        int separated = -1;
        switch (state_) {
            case State::after_cr:
                if (ch == '\n') {
                    separated = separator(ch);
                    break;
                }
                add('\r');  // a lone CR inside a field is kept
                state_ = State::unquoted;
                [[fallthrough]];
            case State::unquoted:
            case State::field_start:
                if (ch == '"' && state_ == State::field_start) {
                    state_ = State::quoted;
                } else if ((separated = separator(ch)) < 0) {
                    add(ch);  // a quote inside an unquoted field is kept as it is
                    state_ = State::unquoted;
                }
                break;
            case State::quoted:
                if (ch == '"') {
                    state_ = State::quote_in_quoted;
                } else {
                    if (ch == '\n') {
                        ++line_;
                    }
                    add(ch);
                }
                break;
            case State::quote_in_quoted:
                if (ch == '"') {
                    add('"');
                    state_ = State::quoted;
                } else if ((separated = separator(ch)) < 0) {
                    return fail("za uzavírací uvozovkou pole následuje další text");
                }
                break;
        }
        if (separated == 0) {
            return false;  // the row was refused
        }
    }
    return !stopped_;
}

bool CsvReader::finish() {
    if (stopped_) {
        return false;
    }
    if (state_ == State::quoted) {
        line_ = current_.line;
        return fail("pole v uvozovkách nemá konec");
    }
    if (state_ == State::after_cr) {
        state_ = State::field_start;
    }
    if (row_open_) {
        return emit();
    }
    return true;
}
