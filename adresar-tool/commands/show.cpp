// show and qr: one entry, named by its slot, in full: field by field for a person, as its
// vCard, or that card as a QR code for a phone's camera.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/commands/output_file.h"
#include "adresar-tool/entry/slot_entry.h"
#include "adresar-tool/qr/qr_drawing.h"
#include "adresar-tool/text/misfits.h"
#include "adresar-tool/text/say.h"
#include "formats/entry/contact.h"
#include "formats/vcard/vcard_write.h"
#include "platform/text.h"

namespace {

// The entry's card, as export writes it (3.0, or 4.0); what it cannot hold is told.
std::string card_of(std::int32_t slot, const polozka& pol, bool version4) {
    std::string card;
    Misfits misfits;
    write_vcard(card, pol, version4, entry_uid(text_hash(pol), 1), misfits);
    for (const std::string& w : misfit_lines(misfits)) {
        warn("položka " + std::to_string(slot) + ": " + w);
    }
    return card;
}

// Bytes as they are to standard output: a card is UTF-8 whatever the terminal speaks.
int written_as_is(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        tell("nelze zapsat na standardní výstup");
        return exit_failure;
    }
    return exit_ok;
}

// A new file readable by its owner alone, replacing the old one in one step (a device, a pipe
// or standard output's file written into).
bool write_file(const std::string& path, std::string bytes) {
    OutputFile file(path);
    if (!file.open()) {
        return false;
    }
    file.write(bytes);  // a failed write is told by close
    return file.close();
}

}  // namespace

int run_show(const ShowRequest& request) {
    std::int32_t slot = 0;
    polozka pol{};
    if (!read_slot_entry(request.slot, slot, pol)) {
        return exit_failure;
    }
    if (request.format != ShowFormat::text) {
        return written_as_is(card_of(slot, pol, request.format == ShowFormat::vcard4));
    }
    const Contact c = contact_of(pol);
    std::string text;
    for (std::size_t i = 0; i < field_count; ++i) {
        std::string label(field_label(i));
        label += ':';
        label.resize(10, ' ');
        text += label + shown(c.text[i]) + "\n";
    }
    say(text);
    return finish_output() ? exit_ok : exit_failure;
}

int run_qr(const QrRequest& request) {
    std::int32_t slot = 0;
    polozka pol{};
    if (!read_slot_entry(request.slot, slot, pol)) {
        return exit_failure;
    }
    QrModules code;
    std::string why;
    if (!qr_modules(card_of(slot, pol, false), code, why)) {
        tell(why);
        return exit_failure;
    }
    if (request.output.empty()) {
        say(code_in_half_blocks(code));
        return finish_output() ? exit_ok : exit_failure;
    }
    std::string png;
    if (!code_as_png(code, 8, png, why)) {
        tell(why);
        return exit_failure;
    }
    if (!write_file(request.output, std::move(png))) {
        return exit_failure;
    }
    tell("QR kód položky " + std::to_string(slot) + " zapsán do " +
         platform::argument_utf8(request.output));
    return exit_ok;
}
