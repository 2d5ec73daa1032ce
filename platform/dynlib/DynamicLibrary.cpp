// Shared libraries through the dynamic loader.
#include "platform/dynlib/DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>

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
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    return openLibrary(path.c_str());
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
