#include "formats/csv/peer_csv.h"

#include <array>

#include "formats/entry/written_entry.h"

namespace {

// Google Contacts' export ("Google CSV") of today: a label beside each value.
constexpr std::array<std::string_view, 14> google = {
    "First Name",        "Last Name",         "Name Prefix",        "E-mail 1 - Label",
    "E-mail 1 - Value",  "Phone 1 - Label",   "Phone 1 - Value",    "Phone 2 - Label",
    "Phone 2 - Value",   "Address 1 - Label", "Address 1 - Street", "Address 1 - Postal Code",
    "Website 1 - Label", "Website 1 - Value"};

// Outlook's export to "Comma Separated Values", in English.
constexpr std::array<std::string_view, 9> outlook = {
    "Title",          "First Name", "Last Name",    "Home Street", "Home Postal Code",
    "E-mail Address", "Home Phone", "Mobile Phone", "Web Page"};

// The label of a value, where there is one.
std::string labelled(const std::string& value, std::string_view label) {
    return value.empty() ? std::string() : std::string(label);
}

}  // namespace

std::span<const std::string_view> peer_csv_header(PeerCsv program) {
    if (program == PeerCsv::google) {
        return google;
    }
    return outlook;
}

std::vector<std::string> peer_csv_row(PeerCsv program, const Contact& c) {
    const auto& t = c.text;
    const std::string street = street_with_number(c);
    if (program == PeerCsv::google) {
        return {t[field::jmeno],
                t[field::prijmeni],
                t[field::titul],
                labelled(t[field::email], "Home"),
                t[field::email],
                labelled(t[field::telefon], "Home"),
                t[field::telefon],
                labelled(t[field::mobil], "Mobile"),
                t[field::mobil],
                labelled(street + t[field::psc], "Home"),
                street,
                t[field::psc],
                labelled(t[field::url], "Home Page"),
                t[field::url]};
    }
    return {t[field::titul], t[field::jmeno],   t[field::prijmeni], street,       t[field::psc],
            t[field::email], t[field::telefon], t[field::mobil],    t[field::url]};
}
