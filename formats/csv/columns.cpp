#include "formats/csv/columns.h"

#include <algorithm>
#include <array>
#include <map>

#include "formats/entry/contact_builder.h"

namespace {

// A column's name as it is looked up: lower case, the Czech letters without their diacritics,
// white space runs as one space, none at the ends.
std::string key_of(std::string_view name) {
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

// Address groups: which address a part belongs to, in the order of preference.
constexpr int home = 0;
constexpr int business = 1;
constexpr int other_address = 2;
constexpr int numbered = 10;  // Google's "Address 1", "Address 2", ...

// Columns that hold nothing anybody needs from the book: types and labels of other columns,
// phonetic names, flags.
constexpr std::array<std::string_view, 46> nothing_needed = {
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
    // Outlook in Czech.
    "typ e-mailu",
    "zobrazovane jmeno e-mailu",
    "typ e-mailu 2",
    "zobrazovane jmeno e-mailu 2",
    "typ e-mailu 3",
    "zobrazovane jmeno e-mailu 3",
    "inicialy",
    "pohlavi",
    "utajeni",
    "priorita",
    "kategorie",
    "informace o volnem case v siti internet",
    "vzdalenost",
    "fakturacni udaje",
};

// Columns of other programs the book has no field for: their contents are told.
constexpr std::array<std::string_view, 72> kept_nowhere = {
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
    "telex",
    "tty/tdd phone",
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
    // Outlook in Czech.
    "spolecnost",
    "oddeleni",
    "funkce",
    "umisteni pracoviste",
    "poznamky",
    "narozeniny",
    "vyroci",
    "manzel/manzelka",
    "deti",
    "jmeno spravce",
    "jmeno asistenta",
    "zaliby",
    "profese",
    "umisteni",
    "uzivatel 1",
    "uzivatel 2",
    "uzivatel 3",
    "uzivatel 4",
    "ucet",
    "rodne cislo",
    "dalnopis",
    "pro neslysici",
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
};

}  // namespace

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
    static const std::array<Named, 125> names = {{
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
        // Outlook in Czech (its columns as a published table of Outlook's CSV headers in each
        // language names them; Titul, Jméno and Příjmení are the book's own columns).
        {"2. krestni jmeno", r(R::middle), 0, 0},
        {"za prijmenim", r(R::suffix), 0, 0},
        {"e-mailova adresa", r(R::email), 0, 0},
        {"e-mailova adresa 2", r(R::email), 1, 0},
        {"e-mailova adresa 3", r(R::email), 2, 0},
        {"mobilni telefon", r(R::phone), 0, 0},
        {"primarni telefon", r(R::phone), 1, 0},
        {"telefon domu", r(R::phone), 2, 0},
        {"telefon 2 domu", r(R::phone), 3, 0},
        {"telefon (zam.)", r(R::phone), 4, 0},
        {"telefon 2 (zam.)", r(R::phone), 5, 0},
        {"jiny telefon", r(R::phone), 6, 0},
        {"telefon spolecnosti", r(R::phone), 7, 0},
        {"telefon do auta", r(R::phone), 8, 0},
        {"zpetne volani", r(R::phone), 9, 0},
        {"radiotelefon", r(R::phone), 10, 0},
        {"telefon asistenta", r(R::phone), 12, 0},
        {"fax domu", r(R::phone), 20, 0},
        {"fax (zam.)", r(R::phone), 21, 0},
        {"jiny fax", r(R::phone), 22, 0},
        {"operator", r(R::phone), 23, 0},  // the pager
        {"webova stranka", r(R::url), 0, 0},
        {"ulice (dom.)", r(R::street), 0, home},
        {"ulice 2 (dom.)", r(R::extended), 0, home},
        {"ulice 3 (dom.)", r(R::extended), 1, home},
        {"postovni prihradka domu", r(R::po_box), 0, home},
        {"mesto (dom.)", r(R::city), 0, home},
        {"zeme (dom.)", r(R::region), 0, home},  // Outlook's "Home State"
        {"psc (dom.)", r(R::postcode), 0, home},
        {"zeme (domu)", r(R::country), 0, home},
        {"ulice (zam.)", r(R::street), 0, business},
        {"ulice 2 (zam.)", r(R::extended), 0, business},
        {"ulice 3 (zam.)", r(R::extended), 1, business},
        {"postovni prihradka zamestnani", r(R::po_box), 0, business},
        {"mesto (zam.)", r(R::city), 0, business},
        {"zeme (zam.)", r(R::region), 0, business},  // Outlook's "Business State"
        {"psc (zam.)", r(R::postcode), 0, business},
        {"zeme (zamestnani)", r(R::country), 0, business},
        {"jina ulice", r(R::street), 0, other_address},
        {"jina ulice 2", r(R::extended), 0, other_address},
        {"jina ulice 3", r(R::extended), 1, other_address},
        {"jina postovni prihradka", r(R::po_box), 0, other_address},
        {"jine mesto", r(R::city), 0, other_address},
        {"jiny okres", r(R::region), 0, other_address},
        {"jine psc", r(R::postcode), 0, other_address},
        {"jina zeme", r(R::country), 0, other_address},
    }};
    for (const Named& n : names) {
        if (key == n.key) {
            col.role = static_cast<Role>(n.role);
            col.rank = n.rank;
            col.group = n.group;
            return col;
        }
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

bool CsvColumns::place(const std::vector<std::string>& header, std::string& why) {
    columns_.clear();
    unknown_.clear();
    for (const std::string& name : header) {
        columns_.push_back(column_of(name));
    }
    const auto has_column = [&](const std::string& key) {
        return std::any_of(columns_.begin(), columns_.end(),
                           [&](const Column& c) { return c.key == key; });
    };
    for (Column& col : columns_) {
        const std::string& key = col.key;
        // Outlook writes the whole address beside its street ("Home Address" beside "Home
        // Street"); Thunderbird's "Home Address" is the street.
        if (col.role == Role::street && key.size() > 8 &&
            key.compare(key.size() - 8, 8, " address") == 0 &&
            has_column(key.substr(0, key.size() - 8) + " street")) {
            col.role = Role::formatted;
        }
        // Google's telephones take their kind from the label beside them.
        if (col.role == Role::phone && key.size() > 8 &&
            key.compare(key.size() - 8, 8, " - value") == 0) {
            const std::string stem = key.substr(0, key.size() - 8);
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                if (columns_[i].key == stem + " - type" || columns_[i].key == stem + " - label") {
                    col.label = static_cast<int>(i);
                }
            }
        }
    }
    bool any = false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& col = columns_[i];
        if (col.role == Role::none || col.role == Role::unkept) {
            if (col.role == Role::none && col.rank >= 0) {
                unknown_.push_back(col.name);
            }
            continue;
        }
        any = true;
        for (std::size_t j = 0; j < i; ++j) {
            if (columns_[j].key == col.key) {
                why = "sloupec " + shown(col.name.substr(0, 64)) + " je v záhlaví dvakrát";
                return false;
            }
        }
    }
    if (!any) {
        why =
            "záhlaví nemá žádný ze sloupců, které adresář zná; hledány sloupce: "
            "titul, jmeno, prijmeni, adresa, cp, psc, email, url, telefon, mobil (jeho vlastní, "
            "jak je píše export); Name, Given Name, Family Name, E-mail 1 - Value, "
            "Phone 1 - Value, Address 1 - Street (Google); First Name, Last Name, "
            "E-mail Address, Mobile Phone, Home Phone, Home Street (Outlook); First Name, "
            "Last Name, Display Name, Primary Email, Mobile Number, Home Address (Thunderbird)";
        return false;
    }
    return true;
}

namespace {

// A value of Google's that holds several, " ::: " between them.
std::vector<std::string> values_of(const std::string& text) {
    std::vector<std::string> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(" ::: ", start);
        std::string value = text.substr(start, at == std::string::npos ? at : at - start);
        bool changed = false;
        value = one_line(value, changed);
        if (!value.empty()) {
            values.push_back(std::move(value));
        }
        if (at == std::string::npos) {
            return values;
        }
        start = at + 5;
    }
}

void join_into(std::string& out, const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (!out.empty()) {
        out += ' ';
    }
    out += text;
}

}  // namespace

Contact CsvColumns::contact_of(const std::vector<std::string>& row, Misfits& misfits) const {
    ContactBuilder b;
    std::map<int, std::pair<std::string, bool>> formatted;  // and whether it had line breaks
    for (std::size_t i = 0; i < columns_.size() && i < row.size(); ++i) {
        const Column& col = columns_[i];
        if (col.role == Role::none) {
            continue;
        }
        if (col.role == Role::formatted) {
            bool changed = false;
            std::string text = one_line(row[i], changed);
            if (!text.empty()) {
                formatted[col.group] = {std::move(text), changed};  // told only where it is taken
            }
            continue;
        }
        const std::string text = b.line(row[i]);
        if (!text.empty()) {
            take(b, col, text, row);
        }
    }
    for (const auto& [group, text] : formatted) {
        PostalAddress& a = b.address(group);
        if (a.street.empty()) {
            a.street = text.first;  // the whole address in one: the street's field takes it
            if (text.second) {
                b.broke_lines();
            }
        }
    }
    return b.build(misfits);
}

void CsvColumns::take(ContactBuilder& b, const Column& col, const std::string& text,
                      const std::vector<std::string>& row) const {
    switch (col.role) {
        case Role::own:  // the book's own columns stand as they are written
            b.field(col.field, col.field == field::psc ? czech_postcode(text) : text);
            break;
        case Role::unkept:
            b.not_kept(col.name);
            break;
        case Role::given:
            b.given_name(text);
            break;
        case Role::middle:
            b.additional_name(text);
            break;
        case Role::family:
            b.surname(text);
            break;
        case Role::whole:
            b.whole_name(text);
            break;
        case Role::prefix:
            b.title(text);
            break;
        case Role::suffix:
            b.title_after(text);
            break;
        case Role::email:
            for (std::string& v : values_of(text)) {
                b.email(std::move(v), col.rank);
            }
            break;
        case Role::url:
            for (std::string& v : values_of(text)) {
                b.url(std::move(v), col.rank);
            }
            break;
        case Role::phone: {
            const std::string& label =
                col.label >= 0 && static_cast<std::size_t>(col.label) < row.size()
                    ? row[static_cast<std::size_t>(col.label)]
                    : col.name;
            for (std::string& number : values_of(text)) {
                const PhoneKind kind = phone_kind(label, number);
                b.telephone(std::move(number), kind, col.rank);
            }
            break;
        }
        default:
            take_address_part(b.address(col.group), col.role, text);
            break;
    }
}

void CsvColumns::take_address_part(PostalAddress& a, Role role, const std::string& text) {
    switch (role) {
        case Role::street:
            join_into(a.street, text);
            break;
        case Role::extended:
            a.extended += (a.extended.empty() ? "" : ", ");
            a.extended += text;
            break;
        case Role::city:
            a.city = text;
            break;
        case Role::region:
            a.region = text;
            break;
        case Role::postcode:
            a.postcode = text;
            break;
        case Role::country:
            a.country = text;
            break;
        case Role::po_box:
            a.po_box = text;
            break;
        default:
            break;
    }
}

CsvContactReader::CsvContactReader(std::function<void(const std::vector<std::string>&)> header,
                                   std::function<bool(const Contact&, std::size_t, Misfits&)> row,
                                   char separator)
    : header_(std::move(header)),
      row_(std::move(row)),
      reader_([this](CsvReader::Row& r) { return take(r); }, 1 << 16, separator) {}

bool CsvContactReader::fail(std::string why, std::size_t line) {
    if (error_.empty()) {
        error_ = std::move(why);
        error_line_ = line;
    }
    return false;
}

bool CsvContactReader::take(CsvReader::Row& row) {
    if (!placed_) {
        std::string why;
        if (!columns_.place(row.fields, why)) {
            return fail(why, row.line);
        }
        placed_ = true;
        header_(columns_.unknown());
        return true;
    }
    if (row.fields.size() == 1 && row.fields[0].empty()) {
        return true;  // an empty line
    }
    if (row.fields.size() != columns_.size()) {
        // The counts in brackets, as values: the words around them agree with none.
        return fail("řádek má jiný počet polí (" + std::to_string(row.fields.size()) +
                        ") než záhlaví (" + std::to_string(columns_.size()) + ")",
                    row.line);
    }
    Misfits misfits;
    const Contact c = columns_.contact_of(row.fields, misfits);
    return row_(c, row.line, misfits);
}

bool CsvContactReader::feed(std::string_view piece) {
    if (!error_.empty()) {
        return false;
    }
    if (!reader_.feed(piece)) {
        if (error_.empty()) {
            fail(reader_.error(), reader_.error_line());
        }
        return false;
    }
    return true;
}

bool CsvContactReader::finish() {
    if (!error_.empty()) {
        return false;
    }
    if (!reader_.finish()) {
        if (error_.empty()) {
            fail(reader_.error(), reader_.error_line());
        }
        return false;
    }
    if (!placed_) {
        return fail("prázdný soubor, chybí záhlaví", 1);
    }
    return true;
}
