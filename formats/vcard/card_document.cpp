#include "formats/vcard/card_document.h"

#include <algorithm>
#include <cstdint>

#include "formats/vcard/card_lines.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_read.h"

namespace {

// Every logical line into the document, its value whole, and where its bytes start.
class DocumentLines : public CardLineReader::Lines {
  public:
    explicit DocumentLines(CardDocument& document) : document_(document) {}

    bool keep(std::string_view) override { return true; }
    VcardProperty& next_property() override { return document_.lines.emplace_back().property; }
    bool line(CardLineReader::Line& line) override {
        document_.lines.back().head.assign(line.head);
        begins.push_back(line.begin);
        ends.push_back(line.end);
        end = line.end;
        return true;
    }

    std::vector<std::size_t> begins;  // of each line's bytes
    std::vector<std::size_t> ends;    // of each line's own physical lines
    std::size_t end = 0;              // of the last line's

  private:
    CardDocument& document_;
};

}  // namespace

bool read_card_document(std::string_view file, CardDocument& document, std::string& why) {
    document = CardDocument{};
    DocumentLines lines(document);
    CardLineReader reader(lines, CardLineReader::Cards::one, SIZE_MAX);
    if (!reader.feed(file) || !reader.finish()) {
        why = "řádek " + std::to_string(reader.error_line()) + ": " + reader.error();
        return false;
    }
    // The lines' places are in the text as UTF-8, which a file of another form decodes to (as
    // it did for the reader: it decodes whole).
    document.form = reader.form();
    std::string decoded;
    if (document.form != UnitForm::utf8) {
        decode_units(file, document.form, decoded);
    }
    const std::string_view bytes = document.form == UnitForm::utf8 ? file : decoded;
    const std::size_t lf = bytes.find('\n');
    document.newline =
        lf != std::string_view::npos && lf > 0 && bytes[lf - 1] == '\r' ? "\r\n" : "\n";
    if (!reader.any_card()) {
        why = "soubor nemá kartu";
        return false;
    }
    document.version = reader.version();
    // Each line's bytes run to the next one's: the blank lines after a line stay with it. What
    // stands before BEGIN (a byte order mark, blank lines) and after END is kept apart.
    document.before = bytes.substr(0, lines.begins.front());
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const std::size_t to = i + 1 < lines.begins.size() ? lines.begins[i + 1] : lines.end;
        document.lines[i].raw = bytes.substr(lines.begins[i], to - lines.begins[i]);
        document.lines[i].own = lines.ends[i] - lines.begins[i];
    }
    document.after = bytes.substr(lines.end);
    return true;
}

VcardCard card_of_document(const CardDocument& document, std::vector<std::size_t>* index) {
    VcardCard card;
    card.version = document.version;
    card.line = document.lines.empty() ? 1 : document.lines.front().property.line;
    if (index != nullptr) {
        index->clear();
    }
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const VcardProperty& property = document.lines[i].property;
        const std::string& name = property.name;
        if (name == "BEGIN" || name == "END" || name == "VERSION") {
            continue;
        }
        if (!wanted_property(name)) {
            if (std::find(card.dropped.begin(), card.dropped.end(), name) == card.dropped.end()) {
                card.dropped.push_back(name);
            }
            continue;
        }
        // The value to the bound import keeps it to, so that the mapping reads the same.
        VcardProperty& kept = card.properties.emplace_back();
        kept.group = property.group;
        kept.name = property.name;
        kept.params = property.params;
        kept.value.assign(property.value, 0, VcardReader::value_bound);
        kept.cut = property.value.size() > VcardReader::value_bound;
        kept.line = property.line;
        if (index != nullptr) {
            index->push_back(i);
        }
    }
    return card;
}

std::string write_card_document(const CardDocument& document) {
    std::string out = document.before;
    for (const CardLine& line : document.lines) {
        out += line.raw;
    }
    out += document.after;
    return document.form == UnitForm::utf8 ? out : encode_units(out, document.form);
}
