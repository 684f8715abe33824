#include "formats/mail/aliases.h"

#include "formats/entry/contact_builder.h"

namespace {

bool is_space(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// A display name: its quoted parts without the quotes, backslash escapes taken, runs of white
// space as one.
std::string unquoted(std::string_view text) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (is_space(ch) && !quoted) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += ch;
        }
    }
    return trimmed(out);
}

// The next word of a command line (quotes and backslashes as mutt takes them); rest moves past
// it and the white space after it.
std::string next_word(std::string_view& rest) {
    std::string word;
    std::size_t i = 0;
    char quote = 0;
    for (; i < rest.size(); ++i) {
        const char ch = rest[i];
        if (quote != 0) {
            if (ch == quote) {
                quote = 0;
            } else if (ch == '\\' && quote == '"' && i + 1 < rest.size()) {
                word += rest[++i];
            } else {
                word += ch;
            }
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '\\' && i + 1 < rest.size()) {
            word += rest[++i];
        } else if (is_space(ch)) {
            break;
        } else {
            word += ch;
        }
    }
    rest.remove_prefix(i);
    while (!rest.empty() && is_space(rest.front())) {
        rest.remove_prefix(1);
    }
    return word;
}

// The line without its comment: from a "#" outside quotes that starts a word.
std::string_view without_comment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '\\') {
            ++i;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == '#' && !quoted && (i == 0 || is_space(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

MailAddress address_of(std::string_view text) {
    MailAddress a;
    // An angle address: the name before it.
    bool quoted = false;
    int depth = 0;
    std::size_t open = std::string_view::npos;
    std::string comment;
    std::string outside;  // the text outside comments
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\\' && i + 1 < text.size()) {
            (depth > 0 ? comment : outside) += text.substr(i, 2);
            ++i;
            continue;
        }
        if (depth == 0 && ch == '"') {
            quoted = !quoted;
        } else if (!quoted && ch == '(') {
            if (depth++ == 0) {
                continue;
            }
        } else if (!quoted && ch == ')' && depth > 0) {
            if (--depth == 0) {
                comment += ' ';
                continue;
            }
        } else if (!quoted && depth == 0 && ch == '<' && open == std::string_view::npos) {
            open = outside.size();
        }
        (depth > 0 ? comment : outside) += ch;
    }
    if (open != std::string_view::npos) {
        const std::size_t close = outside.find('>', open);
        a.address = trimmed(outside.substr(
            open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
        a.name = unquoted(outside.substr(0, open));
        if (a.name.empty()) {
            a.name = unquoted(comment);
        }
    } else {
        a.address = unquoted(outside);
        a.name = unquoted(comment);
    }
    return a;
}

}  // namespace

std::vector<MailAddress> parse_address_list(std::string_view text) {
    std::vector<MailAddress> list;
    bool quoted = false;
    int depth = 0;
    bool angle = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char ch = i < text.size() ? text[i] : ',';
        if (ch == '\\' && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (depth == 0 && ch == '"') {
            quoted = !quoted;
        } else if (!quoted && ch == '(') {
            ++depth;
        } else if (!quoted && ch == ')' && depth > 0) {
            --depth;
        } else if (!quoted && depth == 0 && ch == '<') {
            angle = true;
        } else if (!quoted && depth == 0 && ch == '>') {
            angle = false;
        } else if (ch == ',' && ((!quoted && depth == 0 && !angle) || i == text.size())) {
            MailAddress a = address_of(text.substr(start, i - start));
            if (!a.address.empty() || !a.name.empty()) {
                list.push_back(std::move(a));
            }
            start = i + 1;
        }
    }
    return list;
}

MuttAliasReader::MuttAliasReader(std::function<bool(MuttAlias&)> alias,
                                 std::function<void(std::string_view, std::size_t)> other)
    : alias_(std::move(alias)),
      other_(std::move(other)),
      lines_([this](std::string_view text, bool cut, std::size_t number) {
          return physical(text, cut, number);
      }) {}

bool MuttAliasReader::fail(std::string why, std::size_t line) {
    if (error_.empty()) {
        error_ = std::move(why);
        error_line_ = line;
    }
    return false;
}

bool MuttAliasReader::physical(std::string_view text, bool, std::size_t number) {
    if (!open_) {
        open_ = true;
        command_line_ = number;
        command_.clear();
    }
    // A backslash at the end goes on in the next line.
    std::size_t backslashes = 0;
    while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\') {
        ++backslashes;
    }
    if (backslashes % 2 == 1) {
        if (command_.size() < LineReader::line_bound) {
            command_.append(text.substr(0, text.size() - 1));
        }
        return true;
    }
    if (command_.size() < LineReader::line_bound) {
        command_.append(text);
    }
    if (command_.size() > LineReader::line_bound) {
        command_.resize(LineReader::line_bound);
    }
    open_ = false;
    return command();
}

bool MuttAliasReader::command() {
    std::string_view rest = without_comment(command_);
    while (!rest.empty() && is_space(rest.front())) {
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return true;
    }
    const std::string name = next_word(rest);
    if (name != "alias") {
        other_(name, command_line_);
        return true;
    }
    MuttAlias a;
    a.line = command_line_;
    for (;;) {
        a.key = next_word(rest);
        if (a.key != "-group") {
            break;
        }
        next_word(rest);  // the group's name
    }
    if (a.key.empty()) {
        return fail("alias bez jména", command_line_);
    }
    a.addresses = parse_address_list(rest);
    return alias_(a);
}

bool MuttAliasReader::feed(std::string_view piece) {
    if (!error_.empty()) {
        return false;
    }
    if (!lines_.feed(piece)) {
        if (error_.empty() && !lines_.error().empty()) {
            fail(lines_.error() + ", nejde o soubor aliasů", lines_.error_line());
        }
        return false;
    }
    return true;
}

bool MuttAliasReader::finish() {
    if (!error_.empty() || !lines_.finish()) {
        return false;
    }
    if (open_) {
        open_ = false;
        return command();  // a backslash at the very end
    }
    return true;
}

bool looks_like_mutt_aliases(std::string_view start) {
    while (!start.empty()) {
        const std::size_t end = start.find('\n');
        std::string line = trimmed(start.substr(0, end));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() != '#') {
            return line.size() > 6 && line.compare(0, 5, "alias") == 0 && is_space(line[5]);
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start.remove_prefix(end + 1);
    }
    return false;
}

Contact contact_of_alias(const MuttAlias& alias, Misfits& misfits) {
    ContactBuilder b;
    bool first = true;
    for (const MailAddress& a : alias.addresses) {
        std::string address = b.line(a.address);
        if (address.empty()) {
            continue;
        }
        if (first) {
            b.whole_name(b.line(a.name));
            first = false;
        }
        b.email(std::move(address));
    }
    return b.build(misfits);
}
