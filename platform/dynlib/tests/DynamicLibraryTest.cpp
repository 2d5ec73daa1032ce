// Loading the JACK client library by soname and binding a function, keeping a library mapped, and the
// failure paths.
#include "platform/dynlib/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace OV::PLATFORM {
namespace {

TEST(DynamicLibrary, LoadsJackBySonameAndFindsItsFunctions) {
    LibraryHandle jack = openLibrary("libjack.so.0");
    ASSERT_NE(jack, nullptr) << lastLibraryError();
    EXPECT_NE(findLibrarySymbol(jack, "jack_client_open"), nullptr);
    EXPECT_EQ(findLibrarySymbol(jack, "jack_no_such_function"), nullptr);
    EXPECT_NE(lastLibraryError().find("jack_no_such_function"), std::string::npos);
    // Stays loaded, as the JACK driver keeps it: its static objects are freed at exit, not at dlclose.
}

TEST(DynamicLibrary, CloseDropsTheReference) {
    LibraryHandle zlib = openLibrary("libz.so.1");
    ASSERT_NE(zlib, nullptr) << lastLibraryError();
    EXPECT_NE(findLibrarySymbol(zlib, "zlibVersion"), nullptr);
    EXPECT_TRUE(closeLibrary(zlib));
}

// The file a loaded symbol is mapped from, as /proc/self/maps names it.
std::string mappedFile(const void* address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto at = reinterpret_cast<uintptr_t>(address);
    while (std::getline(maps, line)) {
        uintptr_t begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &begin, &end) != 2 || at < begin || at >= end) continue;
        const size_t slash = line.find('/');
        return slash == std::string::npos ? std::string() : line.substr(slash);
    }
    return {};
}

TEST(DynamicLibrary, ALibraryLoadedThroughADescriptorIsTheFileThatWasOpened) {
    void* probe = dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_EQ(probe, nullptr) << "libz is loaded already; the test needs a library of its own";
    const char* base = std::getenv("OV_TEST_TMP");
    const std::filesystem::path folder = base != nullptr && *base != '\0' ? base : "/tmp";
    std::filesystem::create_directories(folder);
    // Two private copies, each opened and then unlinked: only the descriptor still names it. The second is
    // opened once the first one's descriptor is closed, so it gets the same number while the first stays
    // loaded.
    std::vector<LibraryHandle> libraries;
    std::vector<std::filesystem::path> copies;
    for (int i = 0; i < 2; ++i) {
        const auto copy =
            folder / ("dynlib-fd-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".so");
        std::filesystem::copy_file("/usr/lib/x86_64-linux-gnu/libz.so.1", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::filesystem::remove(copy);
        LibraryHandle library = openLibraryDescriptor(fd);
        ::close(fd);
        ASSERT_NE(library, nullptr) << lastLibraryError();
        libraries.push_back(library);
        copies.push_back(copy);
    }
    for (size_t i = 0; i < libraries.size(); ++i) {
        SCOPED_TRACE(i);
        const void* version = findLibrarySymbol(libraries[i], "zlibVersion");
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(mappedFile(version).rfind(copies[i].string(), 0), 0u) << mappedFile(version);
    }
    EXPECT_NE(libraries[0], libraries[1]);
    for (LibraryHandle library : libraries)
        EXPECT_TRUE(closeLibrary(library));

    EXPECT_EQ(openLibraryDescriptor(-1), nullptr);
    EXPECT_FALSE(lastLibraryError().empty());
}

bool isLoaded(const char* name) {
    void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

TEST(DynamicLibrary, AKeptLibraryStaysMappedAfterItsLastReference) {
    // Two libraries the test program does not use otherwise: one closed plainly, one kept.
    struct Case {
        const char* name;
        bool keep;
    };
    for (const Case c : {Case{"libz.so.1", false}, Case{"libsqlite3.so.0", true}}) {
        SCOPED_TRACE(c.name);
        LibraryHandle library = openLibrary(c.name);
        ASSERT_NE(library, nullptr) << lastLibraryError();
        if (c.keep) {
            EXPECT_TRUE(keepLibraryMapped(library));
        }
        EXPECT_TRUE(closeLibrary(library));
        EXPECT_EQ(isLoaded(c.name), c.keep);
    }
    EXPECT_FALSE(keepLibraryMapped(nullptr));
}

TEST(DynamicLibrary, FailuresAnswerNullWithAReason) {
    EXPECT_EQ(openLibrary("libdoes-not-exist-halvion.so.7"), nullptr);
    EXPECT_NE(lastLibraryError().find("libdoes-not-exist-halvion.so.7"), std::string::npos);
    EXPECT_EQ(openLibrary(nullptr), nullptr);
    EXPECT_EQ(openLibrary(""), nullptr);
    EXPECT_EQ(findLibrarySymbol(nullptr, "jack_client_open"), nullptr);
    EXPECT_TRUE(closeLibrary(nullptr));
}

} // namespace
} // namespace OV::PLATFORM
