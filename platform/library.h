// A shared library loaded when it is first needed, not at the program's start: linked in, its
// loading and relocations would cost every start of the tool, which a mail program runs on
// every address completion.
#pragma once

#include <memory>
#include <string>

namespace platform {

class LoadedLibrary {
  public:
    // The library of that file name ("libqrencode.so.4"); null, with why, when it cannot be
    // loaded.
    static std::unique_ptr<LoadedLibrary> open(const char* name, std::string& why);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // A function of the library by its name; null when it has none.
    template <typename Function>
    Function function(const char* name) const {
        return reinterpret_cast<Function>(address(name));
    }

  private:
    explicit LoadedLibrary(void* handle) : handle_(handle) {}
    void* address(const char* name) const;
    void* handle_;
};

}  // namespace platform
