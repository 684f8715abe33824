// add-email as the mail program runs it, on arbitrary messages: the command itself, on a book of
// two entries in a folder of memory, the message on its standard input.
//
// What must hold:
// - the book gains at most one entry, and only at its end: the entries it had stay byte for
//   byte;
// - an entry added holds the sender the message's From: field gives (its address as the book
//   stores it in E-mail), and an address the book had already (in any case) adds nothing;
// - when the command fails (the exit status is not 0), the book is as it was, byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "base/polozka.h"
#include "formats/entry/contact.h"
#include "formats/mail/header.h"
#include "platform/text.h"

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

std::string read_all(const char* path) {
    std::string out;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            out.append(buffer, got);
        }
        std::fclose(f);
    }
    return out;
}

void write_all(const char* path, const std::string& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    check(f != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    check(std::fclose(f) == 0);
}

// The placeholder and two entries, one of them with the address jd@firma.cz.
std::string book() {
    polozka records[3]{};
    std::strcpy(records[1].jmeno, "Jan");
    std::strcpy(records[1].email, "jd@firma.cz");
    std::strcpy(records[2].prijmeni, "Nikdo");
    return std::string(reinterpret_cast<const char*>(records), sizeof records);
}

bool same_address(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A folder in memory: a rewrite syncs its files, and memory makes that cheap.
    char folder[] = "/dev/shm/add_email_fuzz.XXXXXX";
    check(mkdtemp(folder) != nullptr ||
          (std::strcpy(folder, "/tmp/add_email_fuzz.XXXXXX"), mkdtemp(folder) != nullptr));
    check(chdir(folder) == 0);
    return 0;
}

namespace {

// The command's output and messages are no finding: they go nowhere while it runs, and the
// fuzzer's own reports go where they went.
class Quiet {
  public:
    Quiet() {
        std::fflush(stdout);
        std::fflush(stderr);
        out_ = dup(1);
        err_ = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Quiet() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
    }

  private:
    int out_;
    int err_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string message(reinterpret_cast<const char*>(data), size);
    const std::string before = book();
    write_all("adresar.dat", before);
    unlink("adresar.history");  // each input starts from a book without a history
    write_all("message", message);
    check(std::freopen("message", "rb", stdin) != nullptr);

    int status = 0;
    {
        const Quiet quiet;
        status = run_add_email(AddEmailRequest{});
    }
    const std::string after = read_all("adresar.dat");

    MailSender sender;
    std::string why;
    const bool has_sender = sender_of_message(message, platform::system_charsets(), sender, why);
    if (status != exit_ok) {
        check(after == before);
        check(!has_sender || status == exit_failure);
        return 0;
    }
    check(has_sender);
    check(after.compare(0, before.size(), before) == 0);
    check(after.size() == before.size() || after.size() == before.size() + record_size);
    Misfits misfits;
    Contact c;
    c.text[field::email] = sender.address;
    const std::string stored(stored_text(record_of(c, misfits), field::email));
    if (same_address(stored, "jd@firma.cz")) {
        check(after == before);  // in the book already
    } else {
        check(after.size() == before.size() + record_size);
        polozka added;
        std::memcpy(&added, after.data() + before.size(), record_size);
        check(stored_text(added, field::email) == stored);
    }
    return 0;
}
