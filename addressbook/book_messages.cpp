#include "addressbook/book_messages.h"

#include "addressbook/show.h"
#include "book/book.h"

namespace {

const char* step_text(platform::FileStep step) {
    switch (step) {
        case platform::FileStep::open:
            return "nelze otevrit";
        case platform::FileStep::read:
            return "nelze cist";
        case platform::FileStep::write:
            return "nelze zapsat";
        case platform::FileStep::sync:
            return "nelze ulozit na disk";
        case platform::FileStep::rename:
            return "nelze nahradit";
        case platform::FileStep::lock:
            return "nelze zamknout";
        case platform::FileStep::remove:
            return "nelze smazat";
        case platform::FileStep::close:
            return "nelze zavrit";
        case platform::FileStep::seek:
            return "nelze nastavit pozici v";
        case platform::FileStep::size:
            return "nelze zjistit velikost";
        case platform::FileStep::stat:
            return "nelze zjistit udaje o";
        case platform::FileStep::mode:
            return "nelze nastavit prava";
    }
    return "chyba souboru";
}

}  // namespace

void say_book_error(bool mid_line, const BookError& e, const char* nothing_done) {
    const char* path = e.path.c_str();
    const int count = static_cast<int>(e.count);
    const int wanted = static_cast<int>(e.wanted);
    using Kind = BookError::Kind;
    switch (e.kind) {
        case Kind::none:
        case Kind::refused:
            return;
        case Kind::file:
            print_message(mid_line, "Chyba: %s %s: %s", step_text(e.file.step), e.file.path.c_str(),
                          e.file.reason.c_str());
            return;
        case Kind::full:
            print_message(mid_line, "Soubor %s je plny (%d polozek), polozka nebyla ulozena", path,
                          count);
            return;
        case Kind::too_many:
            print_message(mid_line, "Soubor %s by mel %d mist, vic nez %d", path, count, wanted);
            return;
        case Kind::entry_changed:
            print_message(mid_line, "Polozka se v souboru %s mezitim zmenila, %s", path,
                          nothing_done);
            return;
        case Kind::book_changed:
            print_message(mid_line, "Soubor %s se mezitim zmenil, %s", path, nothing_done);
            return;
        case Kind::shrank:
            print_message(mid_line, "Chyba: nelze cist %s: soubor se mezitim zkratil", path);
            return;
        case Kind::copy_shrank:
            print_message(mid_line,
                          "Chyba: nelze cist %s: soubor se mezitim zkratil (%d z %d zaznamu)", path,
                          count, wanted);
            return;
        case Kind::backup_size:
            print_message(mid_line, "Chyba: nelze zapsat %s: zapsano %d bajtu misto %d", path,
                          count, wanted);
            return;
        case Kind::temporary_short:
            print_message(mid_line, "Chyba: nelze zapsat %s: zapsano %d z %d zaznamu", path, count,
                          wanted);
            return;
    }
}
