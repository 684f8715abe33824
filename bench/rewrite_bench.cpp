// The cost of one add and one delete on a full-size data file, against copying that file twice
// with a sync each: the backup and the new data file are those two copies, so a rewrite cannot do
// much better. Also the rewrite's peak memory for a small and a full-size file, which must not
// grow with the file. Everything runs in a temporary folder; prints median times and ratios.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/polozka.h"
#include "book/book.h"

namespace {

constexpr int rounds = 25;
constexpr std::int32_t full_entries = 32766;  // the most a walk can reach
constexpr double target = 1.2;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "rewrite_bench: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

polozka numbered(std::int32_t n) {
    polozka pol{};
    std::snprintf(pol.titul, sizeof pol.titul, "t%d", n % 1000);
    std::snprintf(pol.jmeno, sizeof pol.jmeno, "Jmeno%d", n);
    std::snprintf(pol.prijmeni, sizeof pol.prijmeni, "Prijmeni%d", n);
    std::snprintf(pol.adresa, sizeof pol.adresa, "Ulice %d", n);
    std::snprintf(pol.email, sizeof pol.email, "m%d@example.cz", n);
    std::snprintf(pol.mobil, sizeof pol.mobil, "7%08d", n);
    return pol;
}

// adresar.dat in the current folder: the placeholder and `entries` entries, written record by
// record so that this process stays small.
void make_book(std::int32_t entries) {
    std::FILE* f = std::fopen("adresar.dat", "wb");
    if (f == nullptr) {
        fail("create adresar.dat");
    }
    const polozka placeholder{};
    std::fwrite(&placeholder, record_size, 1, f);
    for (std::int32_t n = 1; n <= entries; ++n) {
        const polozka pol = numbered(n);
        std::fwrite(&pol, record_size, 1, f);
    }
    if (std::fclose(f) != 0) {
        fail("write adresar.dat");
    }
}

// A plain copy through a 64 KiB buffer, synced: what a rewrite must do twice at the least.
void copy_synced(const char* from, const char* to) {
    const int in = open(from, O_RDONLY);
    const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        fail("open for copy");
    }
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0) {
            fail("read for copy");
        }
        if (n == 0) {
            break;
        }
        if (write(out, buffer, static_cast<std::size_t>(n)) != n) {
            fail("write for copy");
        }
    }
    if (fsync(out) != 0) {
        fail("fsync copy");
    }
    close(in);
    close(out);
}

void baseline() {
    copy_synced("adresar.dat", "copy.1");
    copy_synced("copy.1", "copy.2");
}

std::int32_t slots_on_disk() {
    struct stat st {};
    if (stat("adresar.dat", &st) != 0) {
        fail("stat adresar.dat");
    }
    return static_cast<std::int32_t>(st.st_size / static_cast<off_t>(record_size));
}

// The add appends entry `n`; the delete takes the last slot away again, passing its bytes as the
// entry that was shown.
void add(std::int32_t n) {
    const BookError e = Book(Origin{"rewrite_bench"}).append(numbered(n));
    if (!e.ok()) {
        std::fprintf(stderr, "rewrite_bench: the add failed: %s %s\n", e.path.c_str(),
                     e.file.reason.c_str());
        std::exit(1);
    }
}

void remove_last() {
    const std::int32_t last = slots_on_disk() - 1;
    polozka shown{};
    std::FILE* f = std::fopen("adresar.dat", "rb");
    if (f == nullptr ||
        std::fseek(f, static_cast<long>(last) * static_cast<long>(record_size), SEEK_SET) != 0 ||
        std::fread(&shown, record_size, 1, f) != 1) {
        fail("read the last slot");
    }
    std::fclose(f);
    const BookError e = Book(Origin{"rewrite_bench"}).remove(last, shown);
    if (!e.ok()) {
        std::fprintf(stderr, "rewrite_bench: the delete failed: %s %s\n", e.path.c_str(),
                     e.file.reason.c_str());
        std::exit(1);
    }
}

template <typename F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 != 0 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Peak resident memory (KiB) of a child that makes one add, to a file that then holds `entries`
// entries, and one delete on that file, in folder.
long rewrite_peak_kib(const std::string& folder, std::int32_t entries) {
    if (mkdir(folder.c_str(), 0700) != 0 || chdir(folder.c_str()) != 0) {
        fail("make a folder");
    }
    make_book(entries - 1);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        fail("fork");
    }
    if (child == 0) {
        add(entries);
        remove_last();
        _exit(slots_on_disk() == entries ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "rewrite_bench: the rewrite in the child failed\n");
        std::exit(1);
    }
    if (chdir("..") != 0) {
        fail("chdir");
    }
    return usage.ru_maxrss;
}

void remove_files(const std::string& folder) {
    for (const char* name : {"adresar.dat", "adresar.bak", "copy.1", "copy.2"}) {
        unlink((folder + "/" + name).c_str());
    }
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rewrite_bench.XXXXXX";
    if (mkdtemp(root.data()) == nullptr || chdir(root.c_str()) != 0) {
        fail("make the temporary folder");
    }

    // The add starts from one entry fewer: an add to a file of 32,767 slots is refused.
    make_book(full_entries - 1);
    // Each operation is timed right after a baseline of its own, so that a slower spell of the
    // disk weighs on both sides of its ratio.
    std::vector<double> base, adds, deletes, add_ratios, delete_ratios;
    add(0);  // a warm-up round, not counted
    remove_last();
    baseline();
    for (int round = 0; round < rounds; ++round) {
        base.push_back(seconds(baseline));
        adds.push_back(seconds([&] { add(round); }));
        add_ratios.push_back(adds.back() / base.back());
        base.push_back(seconds(baseline));
        deletes.push_back(seconds(remove_last));
        delete_ratios.push_back(deletes.back() / base.back());
    }
    if (slots_on_disk() != full_entries) {
        std::fprintf(stderr, "rewrite_bench: the file ended with %d slots\n", slots_on_disk());
        return 1;
    }
    remove_files(root);

    const double a = median(add_ratios);
    const double d = median(delete_ratios);
    std::printf("delete on %d entries, add to %d (%.1f MiB); %d rounds, medians\n", full_entries,
                full_entries - 1, (full_entries + 1) * static_cast<double>(record_size) / (1 << 20),
                rounds);
    std::printf("baseline (two synced copies): %8.2f ms\n", median(base) * 1e3);
    std::printf("add:                          %8.2f ms  ratio %.2f  (target <= %.1f: %s)\n",
                median(adds) * 1e3, a, target, a <= target ? "met" : "NOT MET");
    std::printf("delete:                       %8.2f ms  ratio %.2f  (target <= %.1f: %s)\n",
                median(deletes) * 1e3, d, target, d <= target ? "met" : "NOT MET");

    const long small = rewrite_peak_kib(root + "/small", 1000);
    const long large = rewrite_peak_kib(root + "/large", full_entries);
    for (const std::string& folder : {root + "/small", root + "/large"}) {
        remove_files(folder);
        rmdir(folder.c_str());
    }
    rmdir(root.c_str());
    std::printf(
        "peak memory of an add and a delete: %ld KiB at 1,000 entries, %ld KiB at %d "
        "entries (%+ld KiB)\n",
        small, large, full_entries, large - small);
    return 0;
}
