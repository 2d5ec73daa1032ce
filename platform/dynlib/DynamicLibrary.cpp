// Shared libraries through the dynamic loader.
#include "platform/dynlib/DynamicLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <vector>

namespace OV::PLATFORM {

namespace {
thread_local std::string lastError;

void keepLoaderError() {
    const char* text = dlerror();
    lastError = text != nullptr ? text : "";
}
} // namespace

LibraryHandle openLibrary(const char* path) {
    if (path == nullptr || *path == '\0') {
        lastError = "no library name";
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        keepLoaderError();
    else
        lastError.clear();
    return handle;
}

LibraryHandle openLibraryDescriptor(int descriptor) {
    if (descriptor < 0) {
        lastError = "no library descriptor";
        return nullptr;
    }
    // The loader takes an object already loaded under the same name without opening the file, and a
    // descriptor's number is reused once closed: a library loaded earlier through the same number (and not
    // unloaded since) would be answered instead. The descriptor is then duplicated to a number no loaded
    // object is named after.
    std::vector<int> duplicates;
    int number = descriptor;
    std::string path;
    LibraryHandle handle = nullptr;
    for (int attempt = 0;; ++attempt) {
        path = "/proc/self/fd/" + std::to_string(number);
        void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        link_map* map = nullptr;
        const bool nameTaken = loaded != nullptr && dlinfo(loaded, RTLD_DI_LINKMAP, &map) == 0 &&
                               map != nullptr && map->l_name != nullptr && path == map->l_name;
        if (loaded != nullptr) dlclose(loaded);
        // Not loaded, or loaded as this very file under another name: the name answers this file.
        if (!nameTaken) {
            handle = openLibrary(path.c_str());
            break;
        }
        const int again = attempt < 64 ? fcntl(descriptor, F_DUPFD_CLOEXEC, number + 1) : -1;
        if (again < 0) {
            lastError = "no free descriptor name for the library";
            break;
        }
        duplicates.push_back(again);
        number = again;
    }
    for (int duplicate : duplicates)
        close(duplicate);
    return handle;
}

void* findLibrarySymbol(LibraryHandle library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    dlerror();
    void* address = dlsym(library, name);
    if (address == nullptr) keepLoaderError();
    return address;
}

bool keepLibraryMapped(LibraryHandle library) {
    if (library == nullptr) return false;
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        keepLoaderError();
        return false;
    }
    // Opening it again with RTLD_NODELETE marks the loaded object; the extra reference goes at once.
    void* again = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    if (again == nullptr) {
        keepLoaderError();
        return false;
    }
    dlclose(again);
    return true;
}

bool closeLibrary(LibraryHandle library) {
    if (library == nullptr) return true;
    if (dlclose(library) != 0) {
        keepLoaderError();
        return false;
    }
    return true;
}

std::string lastLibraryError() {
    return lastError;
}

} // namespace OV::PLATFORM
