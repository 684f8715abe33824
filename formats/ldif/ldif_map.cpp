#include "formats/ldif/ldif_map.h"

#include <algorithm>
#include <array>

#include "formats/entry/contact_builder.h"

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
    object_class,    // what the record is: a person, or a group (see group_class)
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
constexpr std::array<Attribute, 47> attributes = {{
    {"objectclass", Role::object_class, 0, 0, none},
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
    for (const char* s : {"modifytimestamp", "createtimestamp", "mozillausehtmlmail",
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

namespace {

bool same_letters(std::string_view a, std::string_view b) {
    const auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The object class of a group of names, as a directory keeps its groups and Thunderbird its
// mailing lists (groupOfNames, with a member line for each), or empty for another.
std::string_view group_class(const LdifRecord& record) {
    std::string_view group;
    for (const LdifAttribute& a : record.attributes) {
        if (a.name != "objectclass") {
            continue;
        }
        bool changed = false;
        const std::string value = one_line(a.value, changed);
        // A person's class beside a group's: a person, whom nothing is lost of.
        for (const char* person :
             {"person", "organizationalPerson", "inetOrgPerson", "mozillaAbPersonAlpha"}) {
            if (same_letters(value, person)) {
                return {};
            }
        }
        for (const char* of_names : {"groupOfNames", "groupOfUniqueNames", "groupOfURLs"}) {
            if (same_letters(value, of_names)) {
                group = of_names;
            }
        }
    }
    return group;
}

// One attribute's text into the builder, as its role says.
void take(ContactBuilder& b, const Attribute& known, std::string text, std::string& cn,
          std::string& display) {
    const auto address = [&]() -> PostalAddress& { return b.address(known.group); };
    switch (known.role) {
        case Role::object_class:
            break;
        case Role::cn:
            if (cn.empty()) {
                cn = std::move(text);
            }
            break;
        case Role::display_name:
            if (display.empty()) {
                display = std::move(text);
            }
            break;
        case Role::given:
            b.given_name(std::move(text));
            break;
        case Role::surname:
            b.surname(std::move(text));
            break;
        case Role::personal_title:
            b.title(std::move(text));
            break;
        case Role::mail:
            b.email(std::move(text), known.rank);
            break;
        case Role::url: {
            // labeledURI is the address, then a space and its label.
            const std::size_t space = text.find(' ');
            if (known.name == "labeleduri" && space != std::string::npos) {
                text.resize(space);
            }
            b.url(std::move(text), known.rank);
            break;
        }
        case Role::phone: {
            const PhoneKind kind =
                known.kind == PhoneKind::unknown ? phone_kind("", text) : known.kind;
            b.telephone(std::move(text), kind, known.rank);
            break;
        }
        case Role::street:
            join_into(address().street, ", ", text);
            break;
        case Role::extended:
            join_into(address().extended, ", ", text);
            break;
        case Role::city:
            address().city = std::move(text);
            break;
        case Role::region:
            address().region = std::move(text);
            break;
        case Role::postcode:
            address().postcode = std::move(text);
            break;
        case Role::country:
            address().country = std::move(text);
            break;
        case Role::po_box:
            address().po_box = std::move(text);
            break;
        case Role::postal_address:
            if (address().street.empty()) {
                address().street = std::move(text);
            }
            break;
    }
}

}  // namespace

Contact contact_of_ldif(const LdifRecord& record, Misfits& misfits) {
    if (const std::string_view group = group_class(record); !group.empty()) {
        std::string name;
        for (const LdifAttribute& a : record.attributes) {
            if ((a.name == "cn" || a.name == "commonname") && name.empty()) {
                bool changed = false;
                name = one_line(a.value, changed);
            }
        }
        misfits.push_back({Misfit::Kind::group, "objectClass: " + std::string(group), name});
        return Contact{};
    }
    ContactBuilder b;
    std::string cn;
    std::string display;
    for (const LdifAttribute& a : record.attributes) {
        const Attribute* known = attribute_of(a.name);
        if (known == nullptr || known->role == Role::object_class) {
            continue;
        }
        std::string text = b.line(a.value);
        if (known->role == Role::postal_address) {
            // The lines of a postal address stand between dollar signs.
            std::string lines;
            for (const char ch : text) {
                lines += ch == '$' ? std::string_view(", ") : std::string_view(&ch, 1);
            }
            text = b.line(std::move(lines));
        }
        if (!text.empty()) {
            take(b, *known, std::move(text), cn, display);
        }
    }
    b.whole_name(cn.empty() ? display : cn);
    for (const std::string& name : record.dropped) {
        if (!silent(name)) {
            b.not_kept(name);
        }
    }
    for (const std::string& name : record.by_url) {
        b.tell({Misfit::Kind::by_reference, name, ""});
    }
    return b.build(misfits);
}
