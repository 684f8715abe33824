// mutt's (and neomutt's) alias file: lines "alias [-group NAME]... KEY ADDRESS[, ADDRESS]...",
// each address "Name <mail>", "\"Surname, Given\" <mail>", "mail (Name)" or a bare mail, as
// mutt writes them and as abook exports them. Lines go on after a backslash at their end; "#"
// starts a comment. Other commands of a muttrc are not aliases: they are passed over and told.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"
#include "formats/entry/lines.h"

struct MailAddress {
    std::string name;     // the display name, unquoted, or the comment after a bare address
    std::string address;  // the mail address itself
};

// The addresses of an address list, commas between them (not those in quotes, angle brackets
// or comments).
std::vector<MailAddress> parse_address_list(std::string_view text);

struct MuttAlias {
    std::string key;
    std::vector<MailAddress> addresses;
    std::size_t line = 0;
};

class MuttAliasReader {
  public:
    // alias(a) receives each alias; false from it stops the reading. other(command, line) is
    // told of each line that is another command.
    MuttAliasReader(std::function<bool(MuttAlias&)> alias,
                    std::function<void(std::string_view command, std::size_t line)> other);
    MuttAliasReader(const MuttAliasReader&) = delete;
    MuttAliasReader& operator=(const MuttAliasReader&) = delete;

    bool feed(std::string_view piece);
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return error_line_; }

  private:
    bool physical(std::string_view text, bool cut, std::size_t number);
    bool command();
    bool fail(std::string why, std::size_t line);

    std::function<bool(MuttAlias&)> alias_;
    std::function<void(std::string_view, std::size_t)> other_;
    LineReader lines_;
    std::string command_;  // the command being read, its continued lines joined
    bool open_ = false;
    std::size_t command_line_ = 0;
    std::string error_;
    std::size_t error_line_ = 0;
};

// True when the first line that is neither blank nor a comment is an alias.
bool looks_like_mutt_aliases(std::string_view start);

// The contact of an alias: its first address, with the name split as every whole name is;
// further addresses are told.
Contact contact_of_alias(const MuttAlias& alias, Misfits& misfits);
