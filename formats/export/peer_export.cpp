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
    std::vector<std::string> warnings;
    bool got = false;
    switch (format) {
        case PeerFormat::ldif: {
            LdifReader reader(
                [&](LdifRecord& r) {
                    back = contact_of_ldif(r, warnings);
                    got = true;
                    return true;
                },
                wanted_ldif_attribute);
            return reader.feed(text) && reader.finish() && got;
        }
        case PeerFormat::abook: {
            AbookReader reader([&](AbookRecord& r) {
                back = contact_of_abook(r, warnings);
                got = true;
                return true;
            });
            return reader.feed(text) && reader.finish() && got;
        }
        case PeerFormat::mutt: {
            MuttAliasReader reader(
                [&](MuttAlias& a) {
                    back = contact_of_alias(a, warnings);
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

std::string_view peer_format_name(PeerFormat format) {
    switch (format) {
        case PeerFormat::ldif:
            return "LDIF";
        case PeerFormat::abook:
            return "soubor abooku";
        case PeerFormat::mutt:
            return "aliasy muttu";
        case PeerFormat::google:
            return "CSV Google";
        case PeerFormat::outlook:
            return "CSV Outlooku";
    }
    return {};
}

std::string_view peer_format_limits(PeerFormat format) {
    switch (format) {
        case PeerFormat::mutt:
            return "aliasy muttu nesou jen jméno a e-mail: adresa, PSČ, URL a telefony vynechány, "
                   "položky bez e-mailu také";
        case PeerFormat::abook:
            return "soubor abooku nese jméno celé (titul, jméno a příjmení v jednom)";
        default:
            return {};
    }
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

bool PeerExport::write(std::string& out, const Contact& c, std::vector<std::string>& warnings) {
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
                warnings.emplace_back("vynechána, alias muttu potřebuje e-mail");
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
        warnings.push_back(std::string(peer_format_name(format_)) +
                           ": zapsaná položka se nedá znovu načíst");
        return true;
    }
    tell_what_comes_back(c, back, warnings);
    return true;
}

std::vector<std::string> PeerExport::row(const Contact& c,
                                         std::vector<std::string>& warnings) const {
    std::vector<std::string> cells = peer_csv_row(csv_program(format_), c);
    std::vector<std::string> ignored;
    tell_what_comes_back(c, columns_.contact_of(cells, ignored), warnings);
    return cells;
}

void PeerExport::tell_what_comes_back(const Contact& c, const Contact& read,
                                      std::vector<std::string>& warnings) const {
    // As the import stores it: each text cut to its field.
    std::vector<std::string> cuts;
    const Contact back = contact_of(record_of(read, cuts));
    for (std::size_t i = 0; i < field_count; ++i) {
        const bool carried = format_ != PeerFormat::mutt || i == field::titul ||
                             i == field::jmeno || i == field::prijmeni || i == field::email;
        if (carried && back.text[i] != c.text[i]) {
            warnings.push_back(std::string(field_label(i)) + ": " +
                               std::string(peer_format_name(format_)) +
                               " to beze změny neunese, import vrátí „" + back.text[i] + "“");
        }
    }
}
