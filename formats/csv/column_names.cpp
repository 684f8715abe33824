// The names of columns: which field of the book each column a header names holds, whichever
// program wrote it.
#include <algorithm>
#include <array>

#include "formats/csv/columns.h"
#include "formats/csv/outlook_columns.h"
#include "formats/entry/contact_builder.h"

std::string csv_column_key(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, char>, 30> letters = {{
        {"á", 'a'}, {"č", 'c'}, {"ď", 'd'}, {"é", 'e'}, {"ě", 'e'}, {"í", 'i'},
        {"ň", 'n'}, {"ó", 'o'}, {"ř", 'r'}, {"š", 's'}, {"ť", 't'}, {"ú", 'u'},
        {"ů", 'u'}, {"ý", 'y'}, {"ž", 'z'}, {"Á", 'a'}, {"Č", 'c'}, {"Ď", 'd'},
        {"É", 'e'}, {"Ě", 'e'}, {"Í", 'i'}, {"Ň", 'n'}, {"Ó", 'o'}, {"Ř", 'r'},
        {"Š", 's'}, {"Ť", 't'}, {"Ú", 'u'}, {"Ů", 'u'}, {"Ý", 'y'}, {"Ž", 'z'},
    }};
    std::string key;
    bool space = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char ch = name[i];
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            space = !key.empty();
            continue;
        }
        if (space) {
            key += ' ';
            space = false;
        }
        if (static_cast<unsigned char>(ch) >= 0x80) {
            const auto it = std::find_if(letters.begin(), letters.end(), [&](const auto& l) {
                return name.substr(i, l.first.size()) == l.first;
            });
            if (it != letters.end()) {
                key += it->second;
                i += it->first.size() - 1;
                continue;
            }
        }
        key += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return key;
}

namespace {

std::string key_of(std::string_view name) {
    return csv_column_key(name);
}

// Address groups: which address a part belongs to, in the order of preference.
constexpr int home = 0;
constexpr int business = 1;
constexpr int other_address = 2;
constexpr int numbered = 10;  // Google's "Address 1", "Address 2", ...

// Columns that hold nothing anybody needs from the book: types and labels of other columns,
// phonetic names, flags.
constexpr std::array<std::string_view, 32> nothing_needed = {
    "e-mail type",
    "e-mail display name",
    "e-mail 2 type",
    "e-mail 2 display name",
    "e-mail 3 type",
    "e-mail 3 display name",
    "initials",
    "gender",
    "sensitivity",
    "priority",
    "private",
    "categories",
    "yomi name",
    "given name yomi",
    "additional name yomi",
    "family name yomi",
    "given yomi",
    "surname yomi",
    "company yomi",
    "group membership",
    "photo",
    "labels",
    "file as",
    "phonetic first name",
    "phonetic middle name",
    "phonetic last name",
    "internet free busy",
    "country code",
    "",
    "mileage",
    "directory server",
    "billing information",
};

// Columns of other programs the book has no field for: their contents are told.
constexpr std::array<std::string_view, 49> kept_nowhere = {
    "company",
    "department",
    "job title",
    "office location",
    "nickname",
    "notes",
    "birthday",
    "anniversary",
    "spouse",
    "children",
    "manager's name",
    "assistant's name",
    "hobby",
    "profession",
    "location",
    "language",
    "user 1",
    "user 2",
    "user 3",
    "user 4",
    "keywords",
    "referred by",
    "account",
    "organizational id number",
    "government id number",
    "screen name",
    "organization",
    "birth year",
    "birth month",
    "birth day",
    "custom 1",
    "custom 2",
    "custom 3",
    "custom 4",
    "short name",
    "maiden name",
    "occupation",
    "subject",
    "organization name",
    "organization title",
    "organization department",
    "related name",
    "im address",
    "nick name",
    "middle initial",
    "business web page",
    "web page 3",
    "ims",
    "relations",
};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

struct Named {
    std::string_view key;
    int role;  // a Role, as int: the table is outside the class
    int rank;
    int group;
    PhoneKind kind = PhoneKind::unknown;  // a telephone's, where its name does not say it
};

// The names of columns that say what each row is (a person, or a group or list, see
// CsvColumns::list_mark), as their keys.
constexpr std::array<std::string_view, 8> kind_columns = {
    "type", "kind", "contact type", "record type", "entry type", "typ", "druh", "typ kontaktu"};

// Outlook's columns in the other languages by their keys, the first of a key kept.
const std::vector<std::pair<std::string, OutlookField>>& outlook_keys() {
    static const std::vector<std::pair<std::string, OutlookField>> keys = [] {
        std::vector<std::pair<std::string, OutlookField>> k;
        for (const OutlookColumn& c : outlook_columns) {
            k.emplace_back(key_of(c.name), c.field);
        }
        std::stable_sort(k.begin(), k.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        k.erase(std::unique(k.begin(), k.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                k.end());
        return k;
    }();
    return keys;
}

}  // namespace

bool CsvColumns::outlook_column(Column& col) {
    const auto& keys = outlook_keys();
    const auto it = std::lower_bound(keys.begin(), keys.end(), col.key,
                                     [](const std::pair<std::string, OutlookField>& k,
                                        const std::string& key) { return k.first < key; });
    if (it == keys.end() || it->first != col.key) {
        return false;
    }
    using R = Role;
    using F = OutlookField;
    using K = PhoneKind;
    struct Taken {
        F field;
        R role;
        int rank;   // emails, telephones: the order of preference, as the English columns'
        int group;  // an address's parts: which address
        K kind;     // a telephone's
    };
    constexpr K any = K::unknown;
    // The telephones in the order of the English columns': the mobile first, then the person's
    // own before the work's. What is not here is nothing anybody needs (types and display names
    // of other columns, initials, flags, phonetic names).
    static constexpr std::array<Taken, 72> taken = {{
        {F::title, R::prefix, 0, 0, any},
        {F::first_name, R::given, 0, 0, any},
        {F::middle_name, R::middle, 0, 0, any},
        {F::last_name, R::family, 0, 0, any},
        {F::suffix, R::suffix, 0, 0, any},
        {F::email_address, R::email, 0, 0, any},
        {F::email2_address, R::email, 1, 0, any},
        {F::email3_address, R::email, 2, 0, any},
        {F::mobile_phone, R::phone, 0, 0, K::mobile},
        {F::primary_phone, R::phone, 1, 0, any},
        {F::home_phone, R::phone, 2, 0, K::voice},
        {F::home_phone2, R::phone, 3, 0, K::voice},
        {F::business_phone, R::phone, 4, 0, K::voice},
        {F::business_phone2, R::phone, 5, 0, K::voice},
        {F::other_phone, R::phone, 6, 0, any},
        {F::company_main_phone, R::phone, 7, 0, K::voice},
        {F::car_phone, R::phone, 8, 0, any},
        {F::callback, R::phone, 9, 0, any},
        {F::radio_phone, R::phone, 10, 0, any},
        {F::isdn, R::phone, 11, 0, K::voice},
        {F::assistant_phone, R::phone, 12, 0, any},
        {F::home_fax, R::phone, 20, 0, K::fax},
        {F::business_fax, R::phone, 21, 0, K::fax},
        {F::other_fax, R::phone, 22, 0, K::fax},
        {F::pager, R::phone, 23, 0, K::pager},
        {F::tty_or_tdd_phone, R::phone, 24, 0, K::other},
        {F::telex, R::phone, 25, 0, K::other},
        {F::web_page, R::url, 0, 0, any},
        {F::home_street, R::street, 0, home, any},
        {F::home_street2, R::extended, 0, home, any},
        {F::home_street3, R::extended, 1, home, any},
        {F::home_po_box, R::po_box, 0, home, any},
        {F::home_city, R::city, 0, home, any},
        {F::home_state, R::region, 0, home, any},
        {F::home_postal_code, R::postcode, 0, home, any},
        {F::home_country_or_region, R::country, 0, home, any},
        {F::business_street, R::street, 0, business, any},
        {F::business_street2, R::extended, 0, business, any},
        {F::business_street3, R::extended, 1, business, any},
        {F::business_po_box, R::po_box, 0, business, any},
        {F::business_city, R::city, 0, business, any},
        {F::business_state, R::region, 0, business, any},
        {F::business_postal_code, R::postcode, 0, business, any},
        {F::business_country_or_region, R::country, 0, business, any},
        {F::other_street, R::street, 0, other_address, any},
        {F::other_street2, R::extended, 0, other_address, any},
        {F::other_street3, R::extended, 1, other_address, any},
        {F::other_po_box, R::po_box, 0, other_address, any},
        {F::other_city, R::city, 0, other_address, any},
        {F::other_state, R::region, 0, other_address, any},
        {F::other_postal_code, R::postcode, 0, other_address, any},
        {F::other_country_or_region, R::country, 0, other_address, any},
        // What the book has no field for: told by the column's name.
        {F::company, R::unkept, 0, 0, any},
        {F::department, R::unkept, 0, 0, any},
        {F::job_title, R::unkept, 0, 0, any},
        {F::office_location, R::unkept, 0, 0, any},
        {F::profession, R::unkept, 0, 0, any},
        {F::manager_name, R::unkept, 0, 0, any},
        {F::assistant_name, R::unkept, 0, 0, any},
        {F::spouse, R::unkept, 0, 0, any},
        {F::children, R::unkept, 0, 0, any},
        {F::birthday, R::unkept, 0, 0, any},
        {F::anniversary, R::unkept, 0, 0, any},
        {F::hobby, R::unkept, 0, 0, any},
        {F::location, R::unkept, 0, 0, any},
        {F::notes, R::unkept, 0, 0, any},
        {F::account, R::unkept, 0, 0, any},
        {F::government_id_number, R::unkept, 0, 0, any},
        {F::user1, R::unkept, 0, 0, any},
        {F::user2, R::unkept, 0, 0, any},
        {F::user3, R::unkept, 0, 0, any},
        {F::user4, R::unkept, 0, 0, any},
    }};
    const auto t = std::find_if(taken.begin(), taken.end(),
                                [&](const Taken& x) { return x.field == it->second; });
    if (t == taken.end()) {
        col.role = Role::none;
        col.rank = -1;  // known: nothing needed
        return true;
    }
    col.role = t->role;
    col.rank = t->rank;
    col.group = t->group;
    col.kind = t->kind;
    return true;
}

CsvColumns::Column CsvColumns::column_of(const std::string& name) {
    Column col;
    col.name = name;
    col.key = key_of(name);
    const std::string& key = col.key;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (key == field_names[i]) {
            col.role = Role::own;
            col.field = i;
            return col;
        }
    }
    if (key == "e-mail") {
        col.role = Role::own;
        col.field = field::email;
        return col;
    }
    using R = Role;
    const auto r = [](R role) { return static_cast<int>(role); };
    static const std::array<Named, 81> names = {{
        // Names: Outlook, Thunderbird, Google.
        {"first name", r(R::given), 0, 0},
        {"given name", r(R::given), 0, 0},
        {"middle name", r(R::middle), 0, 0},
        {"additional name", r(R::middle), 0, 0},
        {"last name", r(R::family), 0, 0},
        {"family name", r(R::family), 0, 0},
        {"surname", r(R::family), 0, 0},
        {"name", r(R::whole), 0, 0},
        {"display name", r(R::whole), 0, 0},
        {"full name", r(R::whole), 0, 0},
        {"title", r(R::prefix), 0, 0},
        {"name prefix", r(R::prefix), 0, 0},
        {"suffix", r(R::suffix), 0, 0},
        {"name suffix", r(R::suffix), 0, 0},
        // E-mail.
        {"e-mail address", r(R::email), 0, 0},
        {"primary email", r(R::email), 0, 0},
        {"e-mail 2 address", r(R::email), 1, 0},
        {"secondary email", r(R::email), 1, 0},
        {"e-mail 3 address", r(R::email), 2, 0},
        // Telephones, the mobile first, then the person's own before the work's.
        {"mobile phone", r(R::phone), 0, 0},
        {"mobile number", r(R::phone), 0, 0},
        {"primary phone", r(R::phone), 1, 0},
        {"home phone", r(R::phone), 2, 0},
        {"home phone 2", r(R::phone), 3, 0},
        {"business phone", r(R::phone), 4, 0},
        {"work phone", r(R::phone), 4, 0},
        {"business phone 2", r(R::phone), 5, 0},
        {"other phone", r(R::phone), 6, 0},
        {"company main phone", r(R::phone), 7, 0},
        {"car phone", r(R::phone), 8, 0},
        {"callback", r(R::phone), 9, 0},
        {"radio phone", r(R::phone), 10, 0},
        {"isdn", r(R::phone), 11, 0},
        {"assistant's phone", r(R::phone), 12, 0},
        {"home fax", r(R::phone), 20, 0},
        {"business fax", r(R::phone), 21, 0},
        {"other fax", r(R::phone), 22, 0},
        {"fax number", r(R::phone), 20, 0},
        {"pager", r(R::phone), 23, 0},
        {"pager number", r(R::phone), 23, 0},
        {"tty/tdd phone", r(R::phone), 24, 0, PhoneKind::other},
        {"telex", r(R::phone), 25, 0, PhoneKind::other},
        // Web pages.
        {"web page", r(R::url), 0, 0},
        {"web page 1", r(R::url), 0, 0},
        {"personal web page", r(R::url), 1, 0},
        {"web page 2", r(R::url), 1, 0},
        // Addresses: Outlook's home, business and other; Thunderbird's home and work.
        {"home street", r(R::street), 0, home},
        {"home street 2", r(R::extended), 0, home},
        {"home street 3", r(R::extended), 1, home},
        {"home address", r(R::street), 0, home},  // Outlook: the whole address; see place()
        {"home address 2", r(R::extended), 0, home},
        {"home address po box", r(R::po_box), 0, home},
        {"home city", r(R::city), 0, home},
        {"home state", r(R::region), 0, home},
        {"home postal code", r(R::postcode), 0, home},
        {"home zipcode", r(R::postcode), 0, home},
        {"home country/region", r(R::country), 0, home},
        {"home country", r(R::country), 0, home},
        {"business street", r(R::street), 0, business},
        {"business street 2", r(R::extended), 0, business},
        {"business street 3", r(R::extended), 1, business},
        {"business address", r(R::street), 0, business},
        {"business address po box", r(R::po_box), 0, business},
        {"business city", r(R::city), 0, business},
        {"business state", r(R::region), 0, business},
        {"business postal code", r(R::postcode), 0, business},
        {"business country/region", r(R::country), 0, business},
        {"business country", r(R::country), 0, business},
        {"work address", r(R::street), 0, business},
        {"work address 2", r(R::extended), 0, business},
        {"work city", r(R::city), 0, business},
        {"work state", r(R::region), 0, business},
        {"work zipcode", r(R::postcode), 0, business},
        {"work country", r(R::country), 0, business},
        {"other street", r(R::street), 0, other_address},
        {"other street 2", r(R::extended), 0, other_address},
        {"other street 3", r(R::extended), 1, other_address},
        {"other address", r(R::street), 0, other_address},
        {"other address po box", r(R::po_box), 0, other_address},
        {"other city", r(R::city), 0, other_address},
        {"other postal code", r(R::postcode), 0, other_address},
    }};
    for (const Named& n : names) {
        if (key == n.key) {
            col.role = static_cast<Role>(n.role);
            col.rank = n.rank;
            col.group = n.group;
            col.kind = n.kind;
            return col;
        }
    }
    if (outlook_column(col)) {
        return col;
    }
    if (listed(kind_columns, key)) {
        col.role = Role::record_kind;
        return col;
    }
    if (key == "other state") {
        col.role = Role::region;
        col.group = other_address;
        return col;
    }
    if (key == "other country/region" || key == "other country") {
        col.role = Role::country;
        col.group = other_address;
        return col;
    }
    // Google's numbered columns: "E-mail 1 - Value", "Phone 2 - Type", "Address 1 - Street".
    const std::size_t dash = key.find(" - ");
    const std::size_t space =
        dash == std::string::npos ? std::string::npos : key.rfind(' ', dash - 1);
    if (dash != std::string::npos && space != std::string::npos && space + 1 < dash) {
        const std::string what = key.substr(0, space);
        const std::string number = key.substr(space + 1, dash - space - 1);
        const std::string part = key.substr(dash + 3);
        if (!std::all_of(number.begin(), number.end(),
                         [](char ch) { return ch >= '0' && ch <= '9'; }) ||
            number.size() > 4) {
            return col;
        }
        const int n = std::stoi(number);
        if (part == "type" || part == "label" || part == "service" || part == "yomi name" ||
            part == "symbol") {
            col.role = Role::none;
            col.rank = -1;  // known: nothing needed
            return col;
        }
        if (what == "e-mail" && part == "value") {
            col.role = Role::email;
            col.rank = numbered + n;
        } else if (what == "phone" && part == "value") {
            col.role = Role::phone;
            col.rank = numbered + n;
        } else if (what == "website" && part == "value") {
            col.role = Role::url;
            col.rank = numbered + n;
        } else if (what == "address") {
            col.group = numbered + n;
            const std::array<std::pair<std::string_view, Role>, 8> parts = {{
                {"street", Role::street},
                {"extended address", Role::extended},
                {"city", Role::city},
                {"region", Role::region},
                {"postal code", Role::postcode},
                {"country", Role::country},
                {"po box", Role::po_box},
                {"formatted", Role::formatted},
            }};
            for (const auto& [name_of_part, role] : parts) {
                if (part == name_of_part) {
                    col.role = role;
                }
            }
            if (col.role == Role::none) {
                col.role = Role::unkept;
            }
        } else {
            col.role = Role::unkept;  // an organization, an event, a relation, ...
        }
        return col;
    }
    if (listed(nothing_needed, key)) {
        col.rank = -1;
    } else if (listed(kept_nowhere, key)) {
        col.role = Role::unkept;
    }
    return col;
}
