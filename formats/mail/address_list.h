// The address grammar of RFC 5322 (section 3.4, with the obsolete forms of section 4 that mail
// still carries) over an unfolded field body such as From:'s.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/charsets.h"

// One element of an address list, with its texts decoded.
struct ListedAddress {
    std::string display;  // the display name, as UTF-8, tidied; empty when there is none
    std::string comment;  // the comments around the mailbox (not those inside its address), joined
    // The address (local-part@domain) as written without CFWS: "local@domain", a quoted local part
    // kept quoted, a domain literal kept as it is. Empty for a phrase that no address follows, as
    // in the "Dvořák" of "Dvořák, Jiří <jd@firma.cz>", where the grammar reads an unquoted comma.
    std::string address;
    std::size_t group = 0;  // 0 outside a group; n for a member of the list's n-th group
};

// The elements of an address list in their order: mailboxes, the members of groups (an empty
// group gives none) and phrases without an address. True when the whole list is read; false
// with why (Czech) at the first place the grammar does not allow, the elements before it read.
bool read_address_list(std::string_view list, const Charsets& charsets,
                       std::vector<ListedAddress>& out, std::string& why);

// The sender a From: field names: its first address, with a phrase before it that an unquoted
// comma cut off joined to its name ("Dvořák, Jiří"). The name is the display name, or the
// comments where there is none; a name that is the address itself is no name. False with why
// when no address comes before the list ends or breaks, or when the address is not fit for an
// entry (a control character, bytes that are no UTF-8).
bool first_address(std::string_view list, const Charsets& charsets, std::string& name,
                   std::string& address, std::string& why);
