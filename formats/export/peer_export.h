// The formats of other programs that an export writes (LDIF, abook's file, mutt's aliases,
// Google's and Outlook's CSV), each entry read back as the import reads that format, so that
// what would not come back as it was is told, field by field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/csv/columns.h"
#include "formats/entry/contact.h"
#include "formats/entry/misfit.h"
#include "formats/mail/alias_write.h"

enum class PeerFormat { ldif, abook, mutt, google, outlook };

// True for the two CSV formats: rows of texts, which the caller puts in its character set.
bool is_csv(PeerFormat format);

class PeerExport {
  public:
    explicit PeerExport(PeerFormat format);

    // The header of a CSV format; empty for the others.
    std::vector<std::string_view> header() const;
    // Appends the start of the file of LDIF or abook (version: the writing program's).
    void begin(std::string& out, std::string_view version) const;

    // Appends an entry of LDIF, abook or mutt. False, nothing appended and why in misfits,
    // when the format cannot hold the entry (an alias without an e-mail).
    bool write(std::string& out, const Contact& c, Misfits& misfits);
    // The row of an entry of a CSV format, a text a column of header().
    std::vector<std::string> row(const Contact& c, Misfits& misfits) const;

  private:
    // Each field that the import would not give back as c has it (Misfit::Kind::not_carried).
    void tell_what_comes_back(const Contact& c, const Contact& back, Misfits& misfits) const;

    PeerFormat format_;
    std::size_t written_ = 0;  // abook's sections
    AliasKeys keys_;
    CsvColumns columns_;  // the CSV header as the import places it
};
