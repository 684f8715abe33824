#include <dlfcn.h>

#include "platform/library.h"

namespace platform {

std::unique_ptr<LoadedLibrary> LoadedLibrary::open(const char* name, std::string& why) {
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : name;
        return nullptr;
    }
    return std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle));
}

LoadedLibrary::~LoadedLibrary() {
    dlclose(handle_);
}

void* LoadedLibrary::address(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace platform
