// The user's editor on POSIX systems: a private folder under $TMPDIR, the editor run by the
// shell with the file's path as an argument of its own, never as part of the command's text.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage_posix.h"
#include "platform/editor.h"

extern char** environ;

namespace platform {
namespace {

constexpr std::size_t most_edited = 1 << 20;  // far more than an entry's ten lines

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string temporary_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

// The terminal's character set, or empty where it is UTF-8 (the C and POSIX locales too).
const std::string& people_charset() {
    static const std::string charset = [] {
        const std::string codeset = posix::locale_codeset();
        return codeset.empty() || posix::is_utf8(codeset) ? std::string() : codeset;
    }();
    return charset;
}

bool on_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

std::string editor_command() {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return on_path("editor") ? "editor" : "vi";
}

// While the editor has the terminal, Ctrl+C and Ctrl+\ are its keys: the tool ignores them and
// the editor gets them as the defaults it starts with.
class KeySignalsIgnored {
  public:
    KeySignalsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &int_);
        sigaction(SIGQUIT, &ignore, &quit_);
    }
    ~KeySignalsIgnored() {
        sigaction(SIGINT, &int_, nullptr);
        sigaction(SIGQUIT, &quit_, nullptr);
    }
    KeySignalsIgnored(const KeySignalsIgnored&) = delete;
    KeySignalsIgnored& operator=(const KeySignalsIgnored&) = delete;

  private:
    struct sigaction int_ {};
    struct sigaction quit_ {};
};

}  // namespace

EditFile::~EditFile() {
    if (folder_.empty()) {
        return;
    }
    // The folder is ours alone; an editor may have left its swap or backup files in it.
    if (DIR* dir = opendir(folder_.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                unlink((folder_ + "/" + name).c_str());
            }
        }
        closedir(dir);
    }
    rmdir(folder_.c_str());
}

FileResult EditFile::create(const std::string& name, std::string_view content) {
    std::string folder = temporary_root() + "/adresar-tool-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {  // made 0700
        return file_failure(FileStep::open, folder.c_str());
    }
    folder_ = folder;
    path_ = folder_ + "/" + name;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
    if (fd < 0) {
        return file_failure(FileStep::open, path_.c_str());
    }
    if (fchmod(fd, new_file_mode) != 0 || !write_all(fd, content)) {
        FileResult r = file_failure(FileStep::write, path_.c_str());
        close(fd);
        return r;
    }
    if (close(fd) != 0) {
        return file_failure(FileStep::close, path_.c_str());
    }
    return file_ok();
}

FileResult EditFile::read(std::string& content) const {
    content.clear();
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return file_failure(FileStep::open, path_.c_str());
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || content.size() + static_cast<std::size_t>(n) > most_edited) {
            if (n >= 0) {
                errno = EFBIG;
            }
            FileResult r = file_failure(FileStep::read, path_.c_str());
            close(fd);
            return r;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return file_ok();
}

std::string editor_bytes(std::string_view utf8, bool& exact) {
    std::size_t replaced = 0;
    if (people_charset().empty()) {
        exact = true;
        return std::string(utf8);
    }
    const posix::Recoder to_people(people_charset().c_str(), "UTF-8");
    std::string bytes = to_people.valid() ? to_people.convert(utf8, &replaced) : std::string(utf8);
    exact = replaced == 0;
    return bytes;
}

bool editor_text(std::string_view bytes, std::string& utf8) {
    const std::string& charset = people_charset();
    const posix::Recoder from_people("UTF-8", charset.empty() ? "UTF-8" : charset.c_str());
    if (!from_people.valid()) {
        utf8 = std::string(bytes);
        return true;
    }
    std::size_t replaced = 0;
    utf8 = from_people.convert(bytes, &replaced);
    return replaced == 0;
}

EditorRun run_editor(const std::string& path) {
    EditorRun run;
    run.editor = editor_command();
    // As git runs it: the value is the shell's to read, the path is "$1".
    const std::string script = run.editor + " \"$@\"";
    const char* argv[] = {"sh", "-c", script.c_str(), run.editor.c_str(), path.c_str(), nullptr};

    std::fflush(stdout);
    std::fflush(stderr);
    const KeySignalsIgnored ignored;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/bin/sh", nullptr, &attributes,
                                    const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        run.why = "nelze spustit /bin/sh: " + std::string(std::strerror(spawned));
        return run;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            run.why = "nelze počkat na editor: " + std::string(std::strerror(errno));
            return run;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.ok = true;
    } else if (WIFEXITED(status) && (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126)) {
        run.why = "editor nelze spustit (příkaz nenalezen nebo jej nelze provést)";
    } else if (WIFEXITED(status)) {
        run.why = "editor skončil s kódem " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        run.why = "editor byl ukončen signálem " + std::to_string(WTERMSIG(status));
    } else {
        run.why = "editor skončil neznámým způsobem";
    }
    return run;
}

bool input_is_terminal() {
    return isatty(0) == 1;
}

bool read_answer(std::string& line) {
    line.clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return true;
        }
    }
    return !line.empty();
}

}  // namespace platform
