// add-email: the sender of a mail message on standard input into the book, as a mail program's
// macro pipes the message shown. The whole input is read, so that the pipe never breaks; one
// line says what was done.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/misfits.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"
#include "formats/entry/person_name.h"
#include "formats/mail/header.h"
#include "platform/text.h"

namespace {

// Reads standard input to its end, the From: field kept as it goes by. False, told, when it
// cannot be read.
bool read_message(FromFieldReader& reader) {
    static char piece[1 << 16];
    bool wanted = true;
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(piece, 1, sizeof piece, stdin);
        if (got > 0 && wanted) {
            wanted = reader.feed(std::string_view(piece, got));
        }
        if (got < sizeof piece) {
            if (std::ferror(stdin)) {
                tell(std::string("nelze číst standardní vstup: ") + std::strerror(errno));
                return false;
            }
            reader.finish();
            return true;
        }
    }
}

// The entry for a sender: the name split into title, given names and surname, the address.
Contact contact_of_sender(const MailSender& sender) {
    Contact c;
    const PersonName name = split_person_name(sender.name);
    c.text[field::titul] = name.titul;
    c.text[field::jmeno] = name.jmeno;
    c.text[field::prijmeni] = name.prijmeni;
    c.text[field::email] = sender.address;
    return c;
}

bool same_address(std::string_view a, std::string_view b) {
    const auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The first entry whose e-mail is the address as the book would store it; 0 for none.
template <typename Walk>
BookError find_address(Walk walk, std::string_view stored, std::int32_t& found) {
    found = 0;
    return walk([&](std::int32_t slot, const polozka& pol) {
        if (same_address(stored_text(pol, field::email), stored)) {
            found = slot;
            return false;
        }
        return true;
    });
}

std::string with_warnings(std::string line, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) {
        line += "; varování: " + w;
    }
    return line + "\n";
}

}  // namespace

int run_add_email(const AddEmailRequest& request) {
    FromFieldReader reader;
    if (!read_message(reader)) {
        return exit_failure;
    }
    MailSender sender;
    std::string why;
    if (!sender_of_header(reader, platform::system_charsets(), sender, why)) {
        tell(why + "; nic nebylo přidáno");
        return exit_nothing;
    }
    Misfits misfits;
    const polozka pol = record_of(contact_of_sender(sender), misfits);
    if (left_out(misfits, field::email)) {
        // The first 30 characters of an address are another address: a text refused, as add
        // refuses one, and nothing is written.
        for (const std::string& line :
             refusal_lines(refusals_of_text(field::email, sender.address))) {
            tell(line);
        }
        tell("zkrácená nebo pozměněná adresa by byla chybná; nic nebylo přidáno");
        return exit_failure;
    }
    const std::vector<std::string> warnings = misfit_lines(misfits);
    const std::string what = described(contact_of(pol));
    const std::string_view address = stored_text(pol, field::email);

    std::int32_t found = 0;
    Book book(Origin{"adresar-tool add-email"});
    if (told(find_address([&](const auto& each) { return book.read_entries(each); }, address,
                          found))) {
        return exit_failure;
    }
    if (found == 0 && request.dry_run) {
        say(with_warnings("Zkouška nanečisto, nic nezměněno: přidáno by bylo: " + what, warnings));
        return finish_output() ? exit_ok : exit_failure;
    }
    // Under the lock the book decides again: two messages piped at once add one entry.
    const bool added =
        found == 0 && !told(book.apply([&](LockedBook& now, Change& change) {
            if (now.records() >= max_slots) {
                return BookError::about(BookError::Kind::full, data_file_name, max_slots);
            }
            if (BookError e = find_address([&](const auto& each) { return now.read_entries(each); },
                                           address, found);
                !e.ok() || found != 0) {
                return e.ok() ? BookError::about(BookError::Kind::refused, data_file_name) : e;
            }
            change.edits.push_back(appended(now, {pol}));
            return BookError{};
        }));
    if (found != 0) {
        say("Už v adresáři (položka " + std::to_string(found) + "): " + what + "\n");
        return finish_output() ? exit_ok : exit_failure;
    }
    if (!added) {
        tell("nic nebylo přidáno");
        return exit_failure;
    }
    say(with_warnings("Přidáno: " + what, warnings));
    return finish_output() ? exit_ok : exit_failure;
}
