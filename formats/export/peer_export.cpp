#include "formats/export/peer_export.h"

#include "formats/abook/abook.h"
#include "formats/abook/abook_write.h"
#include "formats/csv/peer_csv.h"
#include "formats/ldif/ldif.h"
#include "formats/ldif/ldif_map.h"
#include "formats/ldif/ldif_write.h"
#include "formats/mail/aliases.h"

namespace {

PeerCsv csv_program(PeerFormat format) {
    return format == PeerFormat::google ? PeerCsv::google : PeerCsv::outlook;
}

// The contact that the import makes of one written entry; false when it made none.
bool read_back_entry(PeerFormat format, std::string_view text, Contact& back) {
    Misfits ignored;
    bool got = false;
    switch (format) {
        case PeerFormat::ldif: {
            LdifReader reader(
                [&](LdifRecord& r) {
                    back = contact_of_ldif(r, ignored);
                    got = true;
                    return true;
                },
                wanted_ldif_attribute);
            return reader.feed(text) && reader.finish() && got;
        }
        case PeerFormat::abook: {
            AbookReader reader([&](AbookRecord& r) {
                back = contact_of_abook(r, ignored);
                got = true;
                return true;
            });
            return reader.feed(text) && reader.finish() && got;
        }
        case PeerFormat::mutt: {
            MuttAliasReader reader(
                [&](MuttAlias& a) {
                    back = contact_of_alias(a, ignored);
                    got = true;
                    return true;
                },
                [](std::string_view, std::size_t) {});
            return reader.feed(text) && reader.finish() && got;
        }
        case PeerFormat::google:
        case PeerFormat::outlook:
            break;
    }
    return false;
}

}  // namespace

bool is_csv(PeerFormat format) {
    return format == PeerFormat::google || format == PeerFormat::outlook;
}

PeerExport::PeerExport(PeerFormat format) : format_(format) {
    if (is_csv(format)) {
        const auto names = peer_csv_header(csv_program(format));
        std::string why;
        columns_.place(std::vector<std::string>(names.begin(), names.end()), why);
    }
}

std::vector<std::string_view> PeerExport::header() const {
    if (!is_csv(format_)) {
        return {};
    }
    const auto names = peer_csv_header(csv_program(format_));
    return {names.begin(), names.end()};
}

void PeerExport::begin(std::string& out, std::string_view version) const {
    if (format_ == PeerFormat::ldif) {
        begin_ldif(out);
    } else if (format_ == PeerFormat::abook) {
        begin_abook(out, version);
    }
}

bool PeerExport::write(std::string& out, const Contact& c, Misfits& misfits) {
    const std::size_t start = out.size();
    switch (format_) {
        case PeerFormat::ldif:
            write_ldif(out, c);
            break;
        case PeerFormat::abook:
            write_abook(out, c, written_);
            break;
        case PeerFormat::mutt:
            if (!write_alias(out, keys_.next(c), c)) {
                misfits.push_back({Misfit::Kind::alias_needs_email, "email", ""});
                return false;
            }
            break;
        case PeerFormat::google:
        case PeerFormat::outlook:
            return false;
    }
    ++written_;
    Contact back;
    if (!read_back_entry(format_, std::string_view(out).substr(start), back)) {
        misfits.push_back({Misfit::Kind::not_read_back, "", ""});
        return true;
    }
    tell_what_comes_back(c, back, misfits);
    return true;
}

std::vector<std::string> PeerExport::row(const Contact& c, Misfits& misfits) const {
    std::vector<std::string> cells = peer_csv_row(csv_program(format_), c);
    Misfits ignored;
    tell_what_comes_back(c, columns_.contact_of(cells, ignored), misfits);
    return cells;
}

void PeerExport::tell_what_comes_back(const Contact& c, const Contact& read,
                                      Misfits& misfits) const {
    // As the import stores it: each text cut to its field.
    Misfits cuts;
    const Contact back = contact_of(record_of(read, cuts));
    for (std::size_t i = 0; i < field_count; ++i) {
        const bool carried = format_ != PeerFormat::mutt || i == field::titul ||
                             i == field::jmeno || i == field::prijmeni || i == field::email;
        if (carried && back.text[i] != c.text[i]) {
            misfits.push_back(
                {Misfit::Kind::not_carried, std::string(field_names[i]), back.text[i]});
        }
    }
}
