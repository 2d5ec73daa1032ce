// Loading the JACK client library by soname and binding a function, keeping a library mapped, and the
// failure paths.
#include "platform/dynlib/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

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
