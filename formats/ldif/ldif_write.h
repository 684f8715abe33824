// Writing LDIF (RFC 2849) as address books read it: Thunderbird's and abook's import. One
// record an entry, of the person schemas' attributes both programs know (cn, givenName, sn,
// mail, homePhone, mobile, streetAddress, postalCode, homeurl) and personalTitle for the
// title; a value that is not plain ASCII in base64, so that any text passes as it is.
#pragma once

#include <string>

#include "formats/entry/contact.h"

// Appends the start of a file: its version line.
void begin_ldif(std::string& out);

// Appends an entry's record and the blank line after it. Its cn is the whole name, or what
// the entry is known by where it has none: abook drops a record without a cn, in silence.
void write_ldif(std::string& out, const Contact& c);
