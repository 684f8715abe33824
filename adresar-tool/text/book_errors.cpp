#include "adresar-tool/text/book_errors.h"

#include "adresar-tool/text/counts.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"

namespace {

const char* step_text(platform::FileStep step) {
    switch (step) {
        case platform::FileStep::open:
            return "nelze otevřít";
        case platform::FileStep::read:
            return "nelze číst";
        case platform::FileStep::write:
            return "nelze zapsat";
        case platform::FileStep::sync:
            return "nelze uložit na disk";
        case platform::FileStep::rename:
            return "nelze nahradit";
        case platform::FileStep::lock:
            return "nelze zamknout";
        case platform::FileStep::remove:
            return "nelze smazat";
        case platform::FileStep::close:
            return "nelze zavřít";
        case platform::FileStep::seek:
            return "nelze nastavit pozici v";
        case platform::FileStep::size:
            return "nelze zjistit velikost";
        case platform::FileStep::stat:
            return "nelze zjistit údaje o";
        case platform::FileStep::mode:
            return "nelze nastavit práva";
    }
    return "chyba souboru";
}

}  // namespace

std::string book_error_text(const BookError& e) {
    const std::string wanted = std::to_string(e.wanted);
    const std::string path = looked_at(e.path);
    using Kind = BookError::Kind;
    switch (e.kind) {
        case Kind::none:
        case Kind::refused:
            return "";
        case Kind::file:
            return std::string(step_text(e.file.step)) + " " + looked_at(e.file.path) + ": " +
                   e.file.reason;
        case Kind::full:
            return "adresář " + path + " je plný (" + counts::entries(e.count) +
                   "), položka nebyla uložena";
        case Kind::too_many:
            return "adresář by měl " + counts::slots(e.count) + ", víc než " + wanted +
                   " (tolik jich adresář umí adresovat)";
        case Kind::entry_changed:
            return "položka se v souboru " + path + " mezitím změnila";
        case Kind::book_changed:
            return "soubor " + path + " se mezitím změnil";
        case Kind::shrank:
            return "nelze číst " + path + ": soubor se mezitím zkrátil";
        case Kind::copy_shrank:
            return "nelze číst " + path + ": soubor se mezitím zkrátil (" +
                   counts::records(e.count) + " z " + wanted + ")";
        case Kind::backup_size:
            return "nelze zapsat " + path + ": " + counts::bytes_written(e.count) + " místo " +
                   wanted;
        case Kind::temporary_short:
            return "nelze zapsat " + path + ": " + counts::records_written(e.count) + " z " +
                   wanted;
    }
    return "";
}

bool told(const BookError& e) {
    if (e.kind != BookError::Kind::none && e.kind != BookError::Kind::refused) {
        tell(book_error_text(e));
    }
    return !e.ok();
}
