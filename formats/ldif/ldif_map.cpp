#include "formats/ldif/ldif_map.h"

#include <algorithm>
#include <array>

#include "formats/entry/address.h"
#include "formats/entry/person_name.h"
#include "formats/entry/telephone.h"

namespace {

enum class Role : std::uint8_t {
    cn,
    display_name,
    given,
    surname,
    personal_title,
    mail,
    phone,
    url,
    street,
    extended,
    city,
    region,
    postcode,
    country,
    po_box,
    postal_address,  // lines joined by "$"
};

struct Attribute {
    std::string_view name;
    Role role;
    int rank;   // telephones, e-mails, web pages: the order of preference
    int group;  // an address's parts: 0 the home address, 1 the other
    PhoneKind kind;
};

constexpr PhoneKind none = PhoneKind::unknown;

// Every attribute the mapping reads, lower case.
constexpr std::array<Attribute, 46> attributes = {{
    {"cn", Role::cn, 0, 0, none},
    {"commonname", Role::cn, 0, 0, none},
    {"displayname", Role::display_name, 0, 0, none},
    {"givenname", Role::given, 0, 0, none},
    {"gn", Role::given, 0, 0, none},
    {"sn", Role::surname, 0, 0, none},
    {"surname", Role::surname, 0, 0, none},
    {"personaltitle", Role::personal_title, 0, 0, none},
    {"mail", Role::mail, 0, 0, none},
    {"rfc822mailbox", Role::mail, 0, 0, none},
    {"mozillasecondemail", Role::mail, 1, 0, none},
    {"xmozillasecondemail", Role::mail, 1, 0, none},
    {"mobile", Role::phone, 0, 0, PhoneKind::mobile},
    {"mobiletelephonenumber", Role::phone, 0, 0, PhoneKind::mobile},
    {"cellphone", Role::phone, 0, 0, PhoneKind::mobile},
    {"homephone", Role::phone, 1, 0, PhoneKind::voice},
    {"hometelephonenumber", Role::phone, 1, 0, PhoneKind::voice},
    {"telephonenumber", Role::phone, 2, 0, PhoneKind::unknown},
    {"facsimiletelephonenumber", Role::phone, 3, 0, PhoneKind::fax},
    {"fax", Role::phone, 3, 0, PhoneKind::fax},
    {"pager", Role::phone, 4, 0, PhoneKind::pager},
    {"pagerphone", Role::phone, 4, 0, PhoneKind::pager},
    {"labeleduri", Role::url, 0, 0, none},
    {"mozillahomeurl", Role::url, 1, 0, none},
    {"homeurl", Role::url, 1, 0, none},
    {"mozillaworkurl", Role::url, 2, 0, none},
    {"workurl", Role::url, 2, 0, none},
    {"mozillahomestreet", Role::street, 0, 0, none},
    {"mozillahomestreet2", Role::extended, 0, 0, none},
    {"mozillahomelocalityname", Role::city, 0, 0, none},
    {"mozillahomestate", Role::region, 0, 0, none},
    {"mozillahomepostalcode", Role::postcode, 0, 0, none},
    {"mozillahomecountryname", Role::country, 0, 0, none},
    {"homepostaladdress", Role::postal_address, 0, 0, none},
    {"street", Role::street, 0, 1, none},
    {"streetaddress", Role::street, 0, 1, none},
    {"streetaddress2", Role::extended, 0, 1, none},
    {"mozillaworkstreet2", Role::extended, 0, 1, none},
    {"l", Role::city, 0, 1, none},
    {"locality", Role::city, 0, 1, none},
    {"st", Role::region, 0, 1, none},
    {"postalcode", Role::postcode, 0, 1, none},
    {"c", Role::country, 0, 1, none},
    {"countryname", Role::country, 0, 1, none},
    {"postofficebox", Role::po_box, 0, 1, none},
    {"postaladdress", Role::postal_address, 0, 1, none},
}};

// Attributes that carry no contact data of their own: not worth a warning when dropped.
bool silent(std::string_view name) {
    for (const char* s : {"objectclass", "modifytimestamp", "createtimestamp", "mozillausehtmlmail",
                          "xmozillausehtmlmail", "entryuuid", "uid", "co", "friendlycountryname"}) {
        if (name == s) {
            return true;
        }
    }
    return false;
}

const Attribute* attribute_of(std::string_view name) {
    const auto it = std::find_if(attributes.begin(), attributes.end(),
                                 [&](const Attribute& a) { return a.name == name; });
    return it == attributes.end() ? nullptr : &*it;
}

void join_into(std::string& out, std::string_view glue, const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (!out.empty()) {
        out += glue;
    }
    out += text;
}

}  // namespace

bool wanted_ldif_attribute(std::string_view name) {
    return attribute_of(name) != nullptr;
}

Contact contact_of_ldif(const LdifRecord& record, std::vector<std::string>& warnings) {
    Contact c;
    bool broken_lines = false;
    std::string cn;
    std::string display;
    std::string given;
    std::string surname;
    std::string titles;
    std::vector<std::pair<int, std::string>> mails;
    std::vector<std::pair<int, std::string>> urls;
    struct Number {
        int rank;
        PhoneKind kind;
        std::string text;
    };
    std::vector<Number> numbers;
    std::array<PostalAddress, 2> addresses;

    for (const LdifAttribute& a : record.attributes) {
        const Attribute* known = attribute_of(a.name);
        if (known == nullptr) {
            continue;
        }
        std::string text = one_line(a.value, broken_lines);
        if (known->role == Role::postal_address) {
            // The lines of a postal address stand between dollar signs.
            std::string lines;
            for (const char ch : text) {
                lines += ch == '$' ? std::string_view(", ") : std::string_view(&ch, 1);
            }
            text = one_line(lines, broken_lines);
        }
        if (text.empty()) {
            continue;
        }
        PostalAddress& address = addresses[static_cast<std::size_t>(known->group)];
        switch (known->role) {
            case Role::cn:
                if (cn.empty()) {
                    cn = text;
                }
                break;
            case Role::display_name:
                if (display.empty()) {
                    display = text;
                }
                break;
            case Role::given:
                join_into(given, " ", text);
                break;
            case Role::surname:
                join_into(surname, " ", text);
                break;
            case Role::personal_title:
                join_into(titles, " ", text);
                break;
            case Role::mail:
                mails.emplace_back(known->rank, text);
                break;
            case Role::url: {
                // labeledURI is the address, then a space and its label.
                const std::size_t space = text.find(' ');
                if (known->name == "labeleduri" && space != std::string::npos) {
                    text.resize(space);
                }
                urls.emplace_back(known->rank, text);
                break;
            }
            case Role::phone:
                numbers.push_back({known->rank, known->kind, text});
                break;
            case Role::street:
                join_into(address.street, ", ", text);
                break;
            case Role::extended:
                join_into(address.extended, ", ", text);
                break;
            case Role::city:
                address.city = text;
                break;
            case Role::region:
                address.region = text;
                break;
            case Role::postcode:
                address.postcode = text;
                break;
            case Role::country:
                address.country = text;
                break;
            case Role::po_box:
                address.po_box = text;
                break;
            case Role::postal_address:
                if (address.street.empty()) {
                    address.street = text;
                }
                break;
        }
    }

    place_person_name(c, given, surname, titles, cn.empty() ? display : cn);

    const auto ordered = [](std::vector<std::pair<int, std::string>>& items) {
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::string> texts;
        for (auto& [rank, text] : items) {
            texts.push_back(std::move(text));
        }
        return texts;
    };
    place_first(c, field::email, ordered(mails), another_email, warnings);
    place_first(c, field::url, ordered(urls), another_url, warnings);

    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const Number& x, const Number& y) { return x.rank < y.rank; });
    Telephones telephones;
    for (Number& n : numbers) {
        const PhoneKind kind = n.kind == PhoneKind::unknown ? phone_kind("", n.text) : n.kind;
        telephones.add(std::move(n.text), kind);
    }
    telephones.place(c, warnings);
    place_addresses({addresses[0], addresses[1]}, c, warnings);

    if (broken_lines) {
        warnings.push_back("konce řádků a tabulátory nahrazeny mezerami");
    }
    std::string dropped;
    for (const std::string& name : record.dropped) {
        if (!silent(name)) {
            dropped += (dropped.empty() ? "" : ", ");
            dropped += name;
        }
    }
    if (!dropped.empty()) {
        warnings.push_back("vynecháno, adresář to nemá: " + dropped);
    }
    for (const std::string& name : record.by_url) {
        warnings.push_back(name + ": hodnota odkazem (URL) vynechána, soubory se nenačítají");
    }
    return c;
}
