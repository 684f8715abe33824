#include "adresar-tool/entry/slot_entry.h"

#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/counts.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "platform/text.h"

namespace {

// A slot number of up to nine digits, no sign or space; false for anything else.
bool slot_number(const std::string& argument, std::int32_t& slot) {
    if (argument.empty() || argument.size() > 9) {
        return false;
    }
    slot = 0;
    for (const char ch : argument) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        slot = slot * 10 + (ch - '0');
    }
    return true;
}

}  // namespace

bool read_slot_entry(const std::string& argument, std::int32_t& slot, polozka& pol) {
    if (!slot_number(argument, slot)) {
        tell("„" + platform::argument_utf8(argument) +
             "“ není číslo položky (čísla ukazuje adresar-tool list)");
        return false;
    }
    SlotReader book;
    std::int32_t records = 0;
    if (told(book.open()) || told(book.count(records))) {
        return false;
    }
    const std::int32_t entries = records > 0 ? records - 1 : 0;
    if (slot == 0 || slot > entries) {
        tell(slot == 0 ? std::string("místo 0 je zástupný záznam, žádná položka")
                       : "položka " + std::to_string(slot) + " v adresáři není (má " +
                             counts::entries_object(entries) + ")");
        return false;
    }
    return !told(book.read(slot, pol));
}
