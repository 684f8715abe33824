#include "formats/csv/columns.h"

#include <algorithm>
#include <array>
#include <map>

#include "formats/entry/contact_builder.h"

namespace {

// The values of a column of a row's kind that make the row a group or a list, as their keys.
constexpr std::array<std::string_view, 11> list_kinds = {"group",
                                                         "list",
                                                         "mailing list",
                                                         "distribution list",
                                                         "contact group",
                                                         "contact list",
                                                         "group list",
                                                         "skupina",
                                                         "seznam",
                                                         "skupina kontaktu",
                                                         "distribucni seznam"};

}  // namespace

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
        if (col.role == Role::none || col.role == Role::unkept || col.role == Role::record_kind) {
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

std::string CsvColumns::list_mark(const std::vector<std::string>& row) const {
    for (std::size_t i = 0; i < columns_.size() && i < row.size(); ++i) {
        if (columns_[i].role == Role::record_kind &&
            std::find(list_kinds.begin(), list_kinds.end(), csv_column_key(row[i])) !=
                list_kinds.end()) {
            return columns_[i].name + ": " + row[i];
        }
    }
    return {};
}

Contact CsvColumns::contact_of(const std::vector<std::string>& row, Misfits& misfits) const {
    if (const std::string mark = list_mark(row); !mark.empty()) {
        // The list's name, from the columns of a person's.
        std::string name;
        for (const Role role : {Role::whole, Role::family, Role::given}) {
            for (std::size_t i = 0; i < columns_.size() && i < row.size() && name.empty(); ++i) {
                if (columns_[i].role == role) {
                    bool changed = false;
                    name = one_line(row[i], changed);
                }
            }
        }
        misfits.push_back({Misfit::Kind::group, shown(mark), name});
        return Contact{};
    }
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
                const PhoneKind kind =
                    col.kind != PhoneKind::unknown ? col.kind : phone_kind(label, number);
                b.telephone(std::move(number), kind, col.rank, -1, col.name);
            }
            break;
        }
        case Role::record_kind:
            break;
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
    if (row.fields.size() > columns_.size()) {
        // The counts in brackets, as values: the words around them agree with none.
        return fail("řádek má víc polí (" + std::to_string(row.fields.size()) + ") než záhlaví (" +
                        std::to_string(columns_.size()) + ")",
                    row.line);
    }
    row.fields.resize(columns_.size());  // the trailing fields left off are empty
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
