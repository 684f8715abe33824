#include "tests/unit/book/memory_files.h"

#include <algorithm>
#include <cstring>

namespace {

using platform::FileResult;
using platform::FileStep;

class MemoryFile : public platform::File {
  public:
    MemoryFile(MemoryFiles& folder, std::shared_ptr<MemoryFiles::Inode> inode, std::string name,
               std::string target = "")
        : folder_(folder),
          inode_(std::move(inode)),
          name_(std::move(name)),
          target_(std::move(target)) {}

    ~MemoryFile() override {
        // An uncommitted replacement's temporary file is removed, as the system's is.
        if (!target_.empty() && !committed_ && !folder_.crashed()) {
            folder_.remove(name_);
        }
    }

    const char* name() const override { return name_.c_str(); }

    std::size_t read(void* into, std::size_t size, std::size_t count) override {
        if (folder_.call(Call::read)) {
            fail(FileStep::read);
            return 0;
        }
        const std::string& data = inode_->data;
        const std::size_t available = position_ < data.size() ? data.size() - position_ : 0;
        const std::size_t items = std::min(count, available / size);
        std::memcpy(into, data.data() + position_, items * size);
        position_ += std::min(available, count * size);  // a part of an item is read too
        return items;
    }

    std::size_t write(const void* from, std::size_t size, std::size_t count) override {
        const std::optional<Fault> fault = folder_.call(Call::write);
        std::size_t bytes = size * count;
        if (fault == Fault::short_write) {
            bytes /= 2;
        }
        if (!fault || fault == Fault::short_write) {
            std::string& data = inode_->data;
            if (data.size() < position_ + bytes) {
                data.resize(position_ + bytes);
            }
            std::memcpy(data.data() + position_, from, bytes);
            position_ += bytes;
        }
        if (fault) {
            fail(FileStep::write);
            return bytes / size;
        }
        return count;
    }

    FileResult seek(std::int64_t offset) override {
        if (folder_.call(Call::seek)) {
            return MemoryFiles::failure(FileStep::seek, name_);
        }
        position_ = static_cast<std::size_t>(offset);
        return platform::file_ok();
    }

    FileResult size(std::int64_t& bytes) override {
        if (folder_.call(Call::size)) {
            return MemoryFiles::failure(FileStep::size, name_);
        }
        bytes = static_cast<std::int64_t>(inode_->data.size());
        return platform::file_ok();
    }

    bool failed() const override { return failure_.has_value(); }
    FileResult failure() const override {
        return failure_ ? *failure_ : MemoryFiles::failure(FileStep::write, name_);
    }

    FileResult flush() override {
        return failure_ ? *failure_ : platform::file_ok();  // every write is in place already
    }

    FileResult sync() override {
        if (failure_) {
            return *failure_;  // a stream's error flag makes its flush fail
        }
        if (folder_.call(Call::sync)) {
            return MemoryFiles::failure(FileStep::sync, name_);
        }
        inode_->synced = inode_->data;
        return platform::file_ok();
    }

    FileResult cut(std::int64_t length) override {
        if (folder_.call(Call::cut)) {
            return MemoryFiles::failure(FileStep::write, name_);
        }
        inode_->data.resize(static_cast<std::size_t>(length));
        position_ = length == 0 ? 0 : std::min(position_, inode_->data.size());
        return platform::file_ok();
    }

    FileResult take_mode_of(const char* model) override {
        if (folder_.call(Call::mode)) {
            return MemoryFiles::failure(FileStep::mode, name_);
        }
        inode_->mode = folder_.exists(model) ? folder_.mode(model) : platform::new_file_mode;
        return platform::file_ok();
    }

    FileResult commit() override {
        if (FileResult synced = sync(); !synced.ok) {
            return synced;
        }
        if (folder_.call(Call::rename)) {
            return MemoryFiles::failure(FileStep::rename, target_);
        }
        folder_.rename_over(name_, target_);
        committed_ = true;
        if (folder_.call(Call::sync)) {
            return MemoryFiles::failure(FileStep::sync, target_);
        }
        folder_.sync_folder();
        return platform::file_ok();
    }

  private:
    void fail(FileStep step) {
        if (!failure_) {
            failure_ = MemoryFiles::failure(step, name_);
        }
    }

    MemoryFiles& folder_;
    std::shared_ptr<MemoryFiles::Inode> inode_;
    std::string name_;
    std::string target_;  // a replacement's file
    std::size_t position_ = 0;
    std::optional<FileResult> failure_;
    bool committed_ = false;
};

}  // namespace

const char* call_name(Call call) {
    switch (call) {
        case Call::open:
            return "open";
        case Call::read:
            return "read";
        case Call::write:
            return "write";
        case Call::seek:
            return "seek";
        case Call::size:
            return "size";
        case Call::sync:
            return "sync";
        case Call::cut:
            return "cut";
        case Call::mode:
            return "mode";
        case Call::rename:
            return "rename";
    }
    return "?";
}

MemoryFiles::MemoryFiles() = default;
MemoryFiles::~MemoryFiles() = default;

void MemoryFiles::put(const std::string& name, const std::string& bytes, unsigned mode) {
    auto inode = std::make_shared<Inode>();
    inode->data = bytes;
    inode->synced = bytes;
    inode->mode = mode;
    names_[name] = inode;
    durable_[name] = inode;
}

bool MemoryFiles::exists(const std::string& name) const {
    return names_.count(name) != 0;
}

std::string MemoryFiles::content(const std::string& name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? std::string() : it->second->data;
}

unsigned MemoryFiles::mode(const std::string& name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? 0 : it->second->mode;
}

std::vector<std::string> MemoryFiles::names() const {
    std::vector<std::string> out;
    for (const auto& [name, inode] : names_) {
        out.push_back(name);
    }
    return out;
}

void MemoryFiles::remove(const std::string& name) {
    names_.erase(name);
}

void MemoryFiles::inject(Call kind, int nth, Fault fault) {
    faults_[{kind, counts_[kind] + nth}] = fault;
}

int MemoryFiles::calls(Call kind) const {
    const auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
}

void MemoryFiles::clear_counts() {
    counts_.clear();
    faults_.clear();
}

void MemoryFiles::reboot() {
    names_ = durable_;
    for (auto& [name, inode] : names_) {
        inode->data = inode->synced;
    }
    crashed_ = false;
    clear_counts();
}

std::optional<Fault> MemoryFiles::call(Call kind) {
    if (crashed_) {
        return Fault::fail;  // nothing runs any more; what unwinds must not throw again
    }
    const int nth = ++counts_[kind];
    const auto it = faults_.find({kind, nth});
    if (it == faults_.end()) {
        return std::nullopt;
    }
    if (it->second == Fault::crash) {
        crashed_ = true;
        throw Crashed{};
    }
    if (it->second == Fault::short_write && kind != Call::write) {
        return Fault::fail;
    }
    return it->second;
}

FileResult MemoryFiles::failure(FileStep step, const std::string& name) {
    FileResult r;
    r.ok = false;
    r.step = step;
    r.path = name;
    r.reason = "Input/output error";
    return r;
}

void MemoryFiles::rename_over(const std::string& from, const std::string& to) {
    names_[to] = names_[from];
    names_.erase(from);
}

std::shared_ptr<MemoryFiles::Inode> MemoryFiles::created(const std::string& name) {
    auto& inode = names_[name];
    if (!inode) {
        inode = std::make_shared<Inode>();
        inode->mode = platform::new_file_mode;
    }
    return inode;
}

platform::FileResult MemoryFiles::open_locked(const char* name,
                                              std::unique_ptr<platform::File>& file) {
    if (call(Call::open)) {
        return failure(FileStep::open, name);
    }
    file = std::make_unique<MemoryFile>(*this, created(name), name);
    return platform::file_ok();
}

platform::FileResult MemoryFiles::open_for_reading(const char* name,
                                                   std::unique_ptr<platform::File>& file) {
    file.reset();
    if (call(Call::open)) {
        return failure(FileStep::open, name);
    }
    const auto it = names_.find(name);
    if (it != names_.end()) {
        file = std::make_unique<MemoryFile>(*this, it->second, name);
    }
    return platform::file_ok();
}

platform::FileResult MemoryFiles::open_for_update(const char* name,
                                                  std::unique_ptr<platform::File>& file) {
    return open_locked(name, file);
}

platform::FileResult MemoryFiles::begin_replacement(const char* name,
                                                    std::unique_ptr<platform::File>& file) {
    const std::string temporary = std::string(name) + ".tmp";
    if (call(Call::open)) {
        return failure(FileStep::open, temporary);
    }
    auto inode = std::make_shared<Inode>();
    inode->mode = exists(name) ? mode(name) : platform::new_file_mode;
    names_[temporary] = inode;
    file = std::make_unique<MemoryFile>(*this, inode, temporary, name);
    return platform::file_ok();
}
