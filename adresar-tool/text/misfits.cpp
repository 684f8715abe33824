#include "adresar-tool/text/misfits.h"

#include <string_view>

#include "adresar-tool/text/counts.h"
#include "base/cp852.h"
#include "formats/entry/contact.h"

namespace {

using Kind = Misfit::Kind;

std::string label_of(const std::string& field) {
    const int i = field_by_name(field);
    return i < 0 ? shown(field) : std::string(field_label(static_cast<std::size_t>(i)));
}

std::size_t room_of(const std::string& field) {
    const int i = field_by_name(field);
    return i < 0 ? 0 : field_room(static_cast<std::size_t>(i));
}

std::string_view part_name(const std::string& part) {
    if (part == "po_box") {
        return "P.O. box";
    }
    if (part == "extended") {
        return "doplněk adresy";
    }
    if (part == "city") {
        return "obec";
    }
    if (part == "region") {
        return "kraj";
    }
    return "země";
}

// What became of a field's text, in the words a field's line joins with "; ".
bool field_kind(Kind kind) {
    return kind == Kind::control_characters || kind == Kind::missing_characters ||
           kind == Kind::not_utf8 || kind == Kind::cut;
}

std::string what_became(const Misfit& m) {
    switch (m.kind) {
        case Kind::control_characters:
            return "řídicí znaky nahrazeny „?“";
        case Kind::missing_characters:
            return "znaky, které kódová stránka 852 nemá, nahrazeny „?“: " + shown(m.text);
        case Kind::not_utf8:
            return "bajty, které nejsou UTF-8, nahrazeny „?“";
        default:  // cut
            return "zkráceno na " + counts::characters(static_cast<long>(room_of(m.field))) + ": " +
                   shown(m.text);
    }
}

// Why an address (an e-mail, a URL) was not stored: too long, or with characters the field
// would change.
std::string why_not_stored(const Misfit& m) {
    char converted[256];
    Cp852Loss loss;
    const std::size_t room = room_of(m.field);
    const std::size_t length = utf8_to_cp852(m.text, converted, room, loss);
    if (length > room) {
        return "má " + std::to_string(length) + " znaků, pole pojme nejvýš " +
               std::to_string(room) + ", a zkrácená adresa by byla chybná";
    }
    if (!loss.missing.empty()) {
        return "obsahuje znaky, které kódová stránka 852 nemá (" + shown(loss.missing) +
               "), a pozměněná adresa by byla chybná";
    }
    return "obsahuje řídicí znaky nebo bajty, které nejsou UTF-8, a pozměněná adresa by byla "
           "chybná";
}

// The line of a misfit that stands alone.
std::string line_of(const Misfit& m, std::string_view format = {}) {
    const std::string text = shown(m.text);
    switch (m.kind) {
        case Kind::not_carried:
            return label_of(m.field) + ": " + std::string(format) +
                   " to beze změny neunese, import vrátí „" + text + "“";
        case Kind::not_read_back:
            return std::string(format) + ": zapsaná položka se nedá znovu načíst";
        case Kind::alias_needs_email:
            return "vynechána, alias muttu potřebuje e-mail";
        case Kind::another_email:
            return "další e-mail vynechán (adresář má pro e-mail jedno pole): " + text;
        case Kind::another_url:
            return "další URL vynecháno: " + text;
        case Kind::another_telephone:
            return "další telefon vynechán (adresář má pole Telefon a Mobil): " + text;
        case Kind::fax:
            return "fax vynechán (adresář nemá pole pro fax): " + text;
        case Kind::pager:
            return "pager vynechán (adresář nemá pole pro pager): " + text;
        case Kind::other_number:
            return "číslo druhu " + shown(m.field) +
                   " vynecháno (adresář pro ně nemá pole): " + text;
        case Kind::guessed_charset:
            return "text není UTF-8, čten jako " + text;
        case Kind::group:
            return (text.empty() ? "" : "„" + text + "“: ") +
                   "skupina kontaktů nebo seznam adres (" + shown(m.field) +
                   "), ne osoba, přeskočeno";
        case Kind::not_stored:
            return label_of(m.field) + ": adresa „" + text + "“ vynechána: " + why_not_stored(m);
        case Kind::another_address:
            return "další adresa vynechána" + (text.empty() ? "" : ": " + text);
        case Kind::by_reference:
            return shown(m.field) + ": hodnota odkazem (URL) vynechána, soubory se nenačítají";
        case Kind::unknown_charset:
            return shown(m.field) + ": neznámá znaková sada " + text + ", čteno jako UTF-8";
        case Kind::line_breaks:
            return "konce řádků a tabulátory nahrazeny mezerami";
        case Kind::too_long:
            return label_of(m.field) + ": text delší, než pole pojme";
        default:
            return label_of(m.field) + ": " + what_became(m);
    }
}

}  // namespace

std::vector<std::string> misfit_lines(const Misfits& misfits, std::string_view format) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < misfits.size();) {
        const Misfit& m = misfits[i];
        // Those that belong together: the run of the same kind (of one field's text, the same
        // field).
        std::size_t end = i + 1;
        const auto together = [&](const Misfit& next) {
            if (field_kind(m.kind)) {
                return field_kind(next.kind) && next.field == m.field;
            }
            return (m.kind == Kind::not_kept || m.kind == Kind::address_part) &&
                   next.kind == m.kind;
        };
        while (end < misfits.size() && together(misfits[end])) {
            ++end;
        }
        std::string line;
        if (m.kind == Kind::not_kept) {
            line = "vynecháno, adresář to nemá: ";
            for (std::size_t k = i; k < end; ++k) {
                line += (k > i ? ", " : "") + shown(misfits[k].field);
            }
        } else if (m.kind == Kind::address_part) {
            line = "z adresy vynecháno (adresář má jen ulici, číslo a PSČ): ";
            for (std::size_t k = i; k < end; ++k) {
                line += (k > i ? ", " : "") + std::string(part_name(misfits[k].field)) + " " +
                        shown(misfits[k].text);
            }
        } else if (field_kind(m.kind)) {
            line = label_of(m.field) + ": ";
            for (std::size_t k = i; k < end; ++k) {
                line += (k > i ? "; " : "") + what_became(misfits[k]);
            }
        } else {
            line = line_of(m, format);
        }
        lines.push_back(std::move(line));
        i = end;
    }
    return lines;
}

std::vector<std::string> refusal_lines(const Misfits& refusals) {
    std::vector<std::string> lines;
    for (const Misfit& m : refusals) {
        const std::string label = label_of(m.field);
        switch (m.kind) {
            case Kind::control_characters:
                lines.push_back(label +
                                ": obsahuje řídicí znaky (konec řádku, tabulátor a podobně)");
                break;
            case Kind::not_utf8:
                lines.push_back(label + ": obsahuje bajty, které nejsou znaky UTF-8");
                break;
            case Kind::missing_characters:
                lines.push_back(
                    label + ": znaky, které kódová stránka 852 adresáře nemá: " + shown(m.text));
                break;
            case Kind::too_long: {
                // Counted as the field counts them: a character of code page 852 a byte.
                char converted[256];
                Cp852Loss loss;
                const std::size_t length = utf8_to_cp852(m.text, converted, room_of(m.field), loss);
                lines.push_back(label + ": „" + shown(m.text) + "“ má " +
                                counts::characters(static_cast<long>(length)) +
                                ", pole pojme nejvýš " + std::to_string(room_of(m.field)));
                break;
            }
            default:
                lines.push_back(line_of(m));
                break;
        }
    }
    return lines;
}
