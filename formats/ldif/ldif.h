// Reading LDIF (RFC 2849), the directory format address books export (abook, Thunderbird), from
// untrusted input a piece at a time: records of "name: value" lines between blank lines, each
// record starting with its dn; values plain, in base64 ("name:: ...") or by URL ("name:< ..."),
// which is never fetched; folded lines, comments, attribute options ("cn;lang-cs"). A file of
// changes to a directory (changetype: modify, delete) is refused: it holds no entries. Memory
// stays bounded: a value is kept up to a bound, and values nobody wants (a photo) are not kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/lines.h"

struct LdifAttribute {
    std::string name;   // lower case, without its options
    std::string value;  // decoded
    bool cut = false;   // longer than the reader keeps: its start only
    std::size_t line = 0;
};

struct LdifRecord {
    std::string dn;
    std::vector<LdifAttribute> attributes;  // those kept, in order
    std::vector<std::string> dropped;       // names of the attributes not kept, each once
    std::vector<std::string> by_url;        // names of the attributes given by URL, not fetched
    std::size_t line = 0;                   // the line of its dn
};

class LdifReader {
  public:
    static constexpr std::size_t value_bound = LineReader::line_bound;

    // record(r) receives each record at its end; false from it stops the reading.
    // keep(name) tells whether the value of an attribute of that name (lower case) is wanted.
    LdifReader(std::function<bool(LdifRecord&)> record,
               std::function<bool(std::string_view name)> keep);
    LdifReader(const LdifReader&) = delete;
    LdifReader& operator=(const LdifReader&) = delete;

    // False once the input is found not to be LDIF, or record() stopped it; error() says why.
    bool feed(std::string_view piece);
    // The end of the input: the last record.
    bool finish();
    const std::string& error() const { return error_; }
    std::size_t error_line() const { return error_line_; }

  private:
    bool physical(std::string_view text, bool cut, std::size_t number);
    bool logical();
    bool end_record();
    bool fail(std::string why, std::size_t line);

    std::function<bool(LdifRecord&)> record_;
    std::function<bool(std::string_view)> keep_;
    LineReader lines_;

    std::string logical_;  // the logical line being read, its folds joined
    bool logical_cut_ = false;
    bool pending_ = false;  // a logical line is open
    bool comment_ = false;  // and it is a comment
    std::size_t logical_line_ = 0;

    bool first_ = true;  // nothing read yet: a version line may come
    bool in_record_ = false;
    LdifRecord current_;
    std::string error_;
    std::size_t error_line_ = 0;
};

