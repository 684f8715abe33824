// Names kept one after another in one text that owns them, each known by its place in it: a
// sync holds tens of thousands of short file names and UIDs, and a string each would cost more
// than the names themselves. A place means something only to the text that gave it; it stays
// good when the text is moved or copied, which a view into the text would not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct NamePlace {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

class NameText {
  public:
    // Appends a name; false when the text would pass what a place can say (4 GiB).
    bool add(std::string_view name, NamePlace& place) {
        if (name.size() > UINT32_MAX - text_.size()) {
            return false;
        }
        place = {static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(name.size())};
        text_ += name;
        return true;
    }
    std::string_view operator[](NamePlace place) const {
        return std::string_view(text_).substr(place.at, place.size);
    }

  private:
    std::string text_;
};
