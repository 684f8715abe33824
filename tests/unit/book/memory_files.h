// The file layer in memory, for the book layer's tests: files as a folder holds them, and as a
// disk would hold them after a crash. Any call of a kind can fail at its n-th occurrence, a
// write can be cut short, and a "crash" at a call stops the program there (an exception) and
// leaves the disk as it was last synced: each file's content as of its last sync, and the
// folder's names as of its last sync, so that a file created or renamed since is gone again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_layer.h"

enum class Call { open, read, write, seek, size, sync, cut, mode, rename };
inline constexpr Call all_calls[] = {Call::open, Call::read, Call::write, Call::seek,  Call::size,
                                     Call::sync, Call::cut,  Call::mode,  Call::rename};
const char* call_name(Call call);

// What an injected fault does: the call fails (with EIO's text), a write puts half its bytes
// and then fails, or the program stops at the call as if the machine went down.
enum class Fault { fail, short_write, crash };

// Thrown at a crash: the test catches it where the program would have ended.
struct Crashed {};

class MemoryFiles : public platform::Files {
  public:
    MemoryFiles();
    ~MemoryFiles() override;

    // ---- the folder, as a test sets it up and looks at it ----
    void put(const std::string& name, const std::string& bytes, unsigned mode = 0600);
    bool exists(const std::string& name) const;
    std::string content(const std::string& name) const;
    unsigned mode(const std::string& name) const;
    std::vector<std::string> names() const;
    void remove(const std::string& name);

    // ---- faults ----
    // The nth call of kind (1 for the first, counted from now) does what fault says.
    void inject(Call kind, int nth, Fault fault);
    // Calls made of each kind since the counts were last cleared.
    int calls(Call kind) const;
    void clear_counts();
    bool crashed() const { return crashed_; }
    // After a crash: the folder as the disk holds it, and the program may run again.
    void reboot();

    void set_now(std::int64_t seconds) { now_ = seconds; }

    // ---- platform::Files ----
    platform::FileResult open_locked(const char* name,
                                     std::unique_ptr<platform::File>& file) override;
    platform::FileResult open_for_reading(const char* name,
                                          std::unique_ptr<platform::File>& file) override;
    platform::FileResult open_for_update(const char* name,
                                         std::unique_ptr<platform::File>& file) override;
    platform::FileResult begin_replacement(const char* name,
                                           std::unique_ptr<platform::File>& file) override;
    std::int64_t now() override { return now_; }

    struct Inode {
        std::string data;
        std::string synced;
        unsigned mode = 0600;
    };
    // Counts a call; the fault it meets, if any (a crash is thrown from here).
    std::optional<Fault> call(Call kind);
    static platform::FileResult failure(platform::FileStep step, const std::string& name);
    void rename_over(const std::string& from, const std::string& to);
    void sync_folder() { durable_ = names_; }

  private:
    std::shared_ptr<Inode> created(const std::string& name);

    std::map<std::string, std::shared_ptr<Inode>> names_;
    std::map<std::string, std::shared_ptr<Inode>> durable_;
    std::map<Call, int> counts_;
    std::map<std::pair<Call, int>, Fault> faults_;
    bool crashed_ = false;
    std::int64_t now_ = 1700000000;
};
