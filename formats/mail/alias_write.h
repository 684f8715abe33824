// Writing mutt's (and neomutt's) alias file: a line an entry with an e-mail,
// "alias KEY Name <mail>", as mutt's own alias command writes it.
//
// The keys are made from the given name and the surname folded to ASCII, lower case, their
// words joined by "-" ("Ing. Jan Dvořák" is jan-dvorak), or from the e-mail's part before "@"
// where there is neither. A key taken already gets the first free number from 2 on (jan-novak2,
// jan-novak3), in slot order: the same book gives the same keys at every export.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "formats/entry/contact.h"

class AliasKeys {
  public:
    // The key of the next entry, in slot order; never one given before.
    std::string next(const Contact& c);

  private:
    std::unordered_set<std::string> taken_;
};

// The key as it comes from the names or the e-mail, before clashes are told apart: ASCII letters
// and digits, words joined by "-"; "kontakt" where nothing is left.
std::string alias_key_of(const Contact& c);

// Appends the entry's alias line. False, nothing appended, when it has no e-mail: an alias is
// an address. Characters mutt's configuration reads as its own (a backtick, "$", a quote, "#",
// ";", a backslash) are escaped with a backslash, so that reading the file runs nothing.
bool write_alias(std::string& out, std::string_view key, const Contact& c);
