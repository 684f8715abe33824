// Outlook's CSV columns in the languages of its installations beside English: each column's
// name as Outlook writes it in its header, and the contact field it holds. The names are those of
// Microsoft Exchange's own table of the columns Outlook writes in each language (the table its
// import of an Outlook CSV reads them by; as published in the repository PiratesRE/exchange_diff,
// Microsoft.Exchange.Transport.Sync.Common/ImportContacts/OutlookCsvLanguageSelect.cs): Czech,
// German, Spanish, French, Polish and Slovak, the languages of most Czech users' correspondents
// and employers. (The English names are among the columns of every program, in columns.cpp.)
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The contact fields of Outlook's export, by the names of Exchange's table.
enum class OutlookField : std::uint8_t {
    title,
    first_name,
    middle_name,
    last_name,
    suffix,
    email_address,
    email2_address,
    email3_address,
    mobile_phone,
    primary_phone,
    home_phone,
    home_phone2,
    business_phone,
    business_phone2,
    other_phone,
    company_main_phone,
    car_phone,
    callback,
    radio_phone,
    isdn,
    assistant_phone,
    home_fax,
    business_fax,
    other_fax,
    pager,
    tty_or_tdd_phone,
    telex,
    web_page,
    home_street,
    home_street2,
    home_street3,
    home_po_box,
    home_city,
    home_state,
    home_postal_code,
    home_country_or_region,
    business_street,
    business_street2,
    business_street3,
    business_po_box,
    business_city,
    business_state,
    business_postal_code,
    business_country_or_region,
    other_street,
    other_street2,
    other_street3,
    other_po_box,
    other_city,
    other_state,
    other_postal_code,
    other_country_or_region,
    company,
    department,
    job_title,
    office_location,
    profession,
    manager_name,
    assistant_name,
    spouse,
    children,
    birthday,
    anniversary,
    hobby,
    location,
    notes,
    account,
    government_id_number,
    user1,
    user2,
    user3,
    user4,
    email_type,
    email2_type,
    email3_type,
    email_display_name,
    email2_display_name,
    email3_display_name,
    initials,
    gender,
    sensitivity,
    priority,
    categories,
    internet_free_busy,
    mileage,
    billing_information,
    given_yomi,
    surname_yomi,
    company_yomi,
};

struct OutlookColumn {
    std::string_view language;  // "cs", "de", "es", "fr", "pl", "sk"
    std::string_view name;      // as Outlook writes it
    OutlookField field;
};

// Every language's columns, one language after another.
extern const std::array<OutlookColumn, 533> outlook_columns;
