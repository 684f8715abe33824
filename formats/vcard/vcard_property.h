// A vCard's content line as the readers give it, parsed: its group, name, parameters and value,
// and a card as the card mapping reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VcardProperty {
    std::string group;  // as written ("item1"), or empty
    std::string name;   // upper-case
    // Parameter names upper-case (a 2.1 parameter without a name is TYPE, or ENCODING for an
    // encoding); values as written, without their quotes.
    std::vector<std::pair<std::string, std::string>> params;
    std::string value;
    bool cut = false;  // the value was longer than the bound and is kept to it
    std::size_t line = 0;

    // The value of the first parameter of that name, or empty.
    std::string_view param(std::string_view name) const;
    // True when a TYPE parameter (or a 2.1 bare one) lists type, in any case.
    bool has_type(std::string_view type) const;
};

struct VcardCard {
    std::string version;                    // as its first VERSION says, or empty
    std::vector<VcardProperty> properties;  // those kept, in order
    std::vector<std::string> dropped;       // names of the properties not kept, each once
    std::size_t line = 0;                   // the line of its BEGIN
};

// Reads a property's head, its group, name and parameters up to the colon, into property (whose
// group and parameters are empty). simple: the head is known to hold a name alone. False with
// why when it is no property's head.
bool parse_property_head(std::string_view head, bool simple, VcardProperty& property,
                         std::string& why);
