// abook's own address book file (~/.abook/addressbook): an INI file of one section a contact,
// "[0]", "[1]", ..., of "key=value" lines (name, email, address, city, zip, phone, mobile, ...),
// with a "[format]" section naming the program. Read from untrusted input a piece at a time, a
// value kept up to a bound; what the book has no field for is told by its key.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/entry/contact.h"
#include "formats/entry/lines.h"

struct AbookRecord {
    std::string section;                                     // as written, without brackets
    std::vector<std::pair<std::string, std::string>> items;  // keys lower case, in order
    std::size_t line = 0;                                    // the line of its section
};

class AbookReader {
  public:
    // record(r) receives each contact's section at its end; false from it stops the reading.
    explicit AbookReader(std::function<bool(AbookRecord&)> record);
    AbookReader(const AbookReader&) = delete;
    AbookReader& operator=(const AbookReader&) = delete;

    // False once the input is found not to be abook's file, or record() stopped it.
    bool feed(std::string_view piece);
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return error_line_; }

  private:
    bool line(std::string_view text, std::size_t number);
    bool end_section();
    bool fail(std::string why, std::size_t line);

    std::function<bool(AbookRecord&)> record_;
    LineReader lines_;
    enum class In { nothing, format, contact } in_ = In::nothing;
    AbookRecord current_;
    std::string error_;
    std::size_t error_line_ = 0;
};

// True when text starts as abook's file does: its comment line, or a "[format]" section first.
bool looks_like_abook(std::string_view start);

// The entry a contact's section gives; what does not fit is told in misfits.
Contact contact_of_abook(const AbookRecord& record, Misfits& misfits);
