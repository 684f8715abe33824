#include "book/data_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/files.h"

polozka cur_pol{};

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

bool reported(bool mid_line, const platform::FileResult& result) {
    if (!result.ok) {
        show_message(mid_line, "Chyba: %s %s: %s", step_text(result.step), result.path.c_str(),
                     result.reason.c_str());
    }
    return !result.ok;
}

struct StreamCloser {
    named_file& f;
    ~StreamCloser() {
        if (f.stream != nullptr) {
            std::fclose(f.stream);
            f.stream = nullptr;
        }
    }
};

// A backup emptied for a change that then fails is given back the records of the data file as
// it is then, so that a full disk or a closed folder leaves no half-written or foreign backup.
// The failure has been reported already; the backup is put right as far as it goes.
struct BackupRestore {
    platform::LockedFile& backup;
    bool armed = false;
    ~BackupRestore() {
        if (!armed) {
            return;
        }
        named_file f{data_file_name, nullptr};
        StreamCloser close_f{f};
        if (!platform::open_for_reading(data_file_name, f.stream).ok || !backup.truncate().ok) {
            return;
        }
        named_file f2{backup_file_name, backup.stream()};
        polozka pol;
        if (f.stream != nullptr) {
            copy_slots(f, f2, pol);
        }
        (void)platform::sync_stream(f2.stream, f2.name);
    }
};

}  // namespace

bool open_data_file(bool mid_line, named_file& f) {
    f.name = data_file_name;
    return !reported(mid_line, platform::open_for_reading(f.name, f.stream));
}

std::int32_t file_size(named_file& f) {
    const long position = std::ftell(f.stream);
    if (position < 0 || std::fseek(f.stream, 0, SEEK_END) != 0) {
        return -1;
    }
    const long end = std::ftell(f.stream);
    const int saved = errno;
    if (std::fseek(f.stream, position, SEEK_SET) != 0 || end < 0) {
        if (end < 0) {
            errno = saved;
        }
        return -1;
    }
    return end > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(end);
}

bool count_records(bool mid_line, named_file& f, std::int32_t& records) {
    errno = 0;
    const std::int32_t size = file_size(f);
    if (size < 0) {
        reported(mid_line, platform::file_failure(platform::FileStep::size, f.name));
        return false;
    }
    records = size / static_cast<std::int32_t>(record_size);
    return true;
}

bool seek_slot(bool mid_line, named_file& f, std::int32_t n) {
    errno = 0;
    if (std::fseek(f.stream, static_cast<long>(n) * static_cast<long>(record_size), SEEK_SET) !=
        0) {
        reported(mid_line, platform::file_failure(platform::FileStep::seek, f.name));
        return false;
    }
    return true;
}

bool read_slot(named_file& f, std::int32_t n, polozka& pol) {
    if (!seek_slot(false, f, n)) {
        return false;
    }
    errno = 0;
    if (std::fread(&pol, record_size, 1, f.stream) == 1) {
        return true;
    }
    if (std::ferror(f.stream)) {
        reported(false, platform::file_failure(platform::FileStep::read, f.name));
    } else {
        show_message(false, "Chyba: nelze cist %s: soubor se mezitim zkratil", f.name);
    }
    return false;
}

std::int32_t short_copy(bool mid_line, named_file& source, named_file& destination,
                        std::int32_t copied, std::int32_t wanted) {
    if (!stream_failed(mid_line, source, false) && !stream_failed(mid_line, destination, true)) {
        show_message(mid_line, "Chyba: nelze cist %s: soubor se mezitim zkratil (%d z %d zaznamu)",
                     source.name, static_cast<int>(copied), static_cast<int>(wanted));
    }
    return -1;
}

std::int32_t copy_slots(named_file& source, named_file& destination, polozka& buffer,
                        std::int32_t limit) {
    // Whole records, many to a call: a call per record would cost more than the copy itself.
    constexpr std::int32_t per_call = 64;
    polozka records[per_call];
    std::int32_t copied = 0;
    while (copied < limit) {
        const auto wanted = static_cast<std::size_t>(std::min(per_call, limit - copied));
        const std::size_t read = std::fread(records, record_size, wanted, source.stream);
        const std::size_t written =
            read > 0 ? std::fwrite(records, record_size, read, destination.stream) : 0;
        if (written > 0) {
            buffer = records[written - 1];  // as if each record had passed through it
        }
        copied += static_cast<std::int32_t>(written);
        if (read < wanted || written < read) {
            break;  // the end of the source, or an error the caller sees on a stream
        }
    }
    return copied;
}

void copy_records(named_file& source, named_file& destination, polozka& buffer) {
    const std::int32_t copied =
        source.stream != nullptr ? copy_slots(source, destination, buffer) : 0;
    if (copied == 0 && (source.stream == nullptr || !std::ferror(source.stream))) {
        static const polozka placeholder{};
        std::fwrite(&placeholder, record_size, 1, destination.stream);
    }
}

bool stream_failed(bool mid_line, named_file& f, bool writing) {
    if (f.stream == nullptr || !std::ferror(f.stream)) {
        return false;
    }
    reported(mid_line, platform::file_failure(
                           writing ? platform::FileStep::write : platform::FileStep::read, f.name));
    return true;
}

namespace {

// The last guard before the data file is replaced: f must hold exactly the records the new
// content has, so that no unseen failure can shrink the address book.
bool holds_exactly(bool mid_line, named_file& f, std::int32_t records) {
    errno = 0;
    const std::int32_t size = file_size(f);
    if (size < 0) {
        return !reported(mid_line, platform::file_failure(platform::FileStep::size, f.name));
    }
    if (size != records * static_cast<std::int32_t>(record_size)) {
        show_message(mid_line, "Chyba: nelze zapsat %s: zapsano %d bajtu misto %d", f.name,
                     static_cast<int>(size), static_cast<int>(records * record_size));
        return false;
    }
    return true;
}

}  // namespace

bool rewrite_data_file(bool mid_line, const accept_change& accept, const write_change& write_new) {
    platform::LockedFile backup;
    if (reported(mid_line, backup.open(backup_file_name))) {
        return false;
    }
    named_file f1{data_file_name, nullptr};
    StreamCloser close_f1{f1};
    if (!open_data_file(mid_line, f1) || reported(mid_line, backup.take_mode_of(data_file_name))) {
        return false;
    }
    std::int32_t records = 0;
    if (f1.stream != nullptr && !count_records(mid_line, f1, records)) {
        return false;
    }
    if (!accept(f1, records)) {
        return false;
    }
    BackupRestore restore{backup, true};  // from its emptying until the new content is in place
    if (reported(mid_line, backup.truncate())) {
        return false;
    }

    // The new content goes to the backup first, synced before the data file is touched.
    named_file f2{backup_file_name, backup.stream()};
    errno = 0;
    const std::int32_t written = write_new(f1, f2, records);
    if (written < 0 || stream_failed(mid_line, f1, false) || stream_failed(mid_line, f2, true) ||
        reported(mid_line, platform::sync_stream(f2.stream, f2.name)) ||
        !holds_exactly(mid_line, f2, written)) {
        return false;
    }
    // The data file is read no more, and Windows replaces no file that is open, not even one
    // that this process holds.
    if (f1.stream != nullptr) {
        std::fclose(f1.stream);
        f1.stream = nullptr;
    }

    // Then the backup is copied to a file beside the data file, which replaces it in one step.
    platform::Replacement replacement;
    if (reported(mid_line, replacement.begin(data_file_name)) || !seek_slot(mid_line, f2, 0)) {
        return false;
    }
    named_file temporary{replacement.temporary_name(), replacement.stream()};
    polozka pol;
    const std::int32_t copied = copy_slots(f2, temporary, pol);
    if (stream_failed(mid_line, f2, false) || stream_failed(mid_line, temporary, true)) {
        return false;
    }
    if (copied != written) {
        show_message(mid_line, "Chyba: nelze zapsat %s: zapsano %d z %d zaznamu", temporary.name,
                     static_cast<int>(copied), static_cast<int>(written));
        return false;
    }
    if (reported(mid_line, replacement.commit())) {
        return false;
    }
    restore.armed = false;
    return true;
}
