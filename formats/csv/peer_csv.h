// Writing the CSV that Google Contacts and Outlook import: their own English column names
// (as each program writes them in its export), one row an entry. Only the columns that carry
// the book's fields: both programs place a column by its name, and leave out those a file
// does not have.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"

enum class PeerCsv { google, outlook };

// The header's column names, in order.
std::span<const std::string_view> peer_csv_header(PeerCsv program);

// An entry's row, a text for each column of the header.
std::vector<std::string> peer_csv_row(PeerCsv program, const Contact& c);
