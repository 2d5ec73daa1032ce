// The program's TrueType files come out of the program itself: what "TTFd" 1, 2 and 3 hold, written
// to files, is what fontconfig's own scanner reads as DejaVu Sans and DejaVu Sans Condensed; a second
// registration changes nothing.
#include "app/main/TrueTypeFonts_HALVION.h"
#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Runs the command through the shell and gathers its standard output. The exit status is dropped:
// a pipe that cannot be opened and a command that prints nothing both give an empty string, so a
// missing tool shows up as a failed comparison in the caller.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), p))
            out += buffer.data();
        ::pclose(p);
    }
    return out;
}

TEST(TrueTypeFonts, EmbeddedFilesAreTheDejaVuFaces) {
    OV::HALVION::registerTrueTypeFontData();
    // The lookups below run after this second call, so they check the state that a repeated
    // registration leaves.
    ASSERT_NO_THROW(OV::HALVION::registerTrueTypeFontData());

    struct Case {
        int32_t id;
        const char* name;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {1, "standardj.ttf", "DejaVu Sans", "Book"},
        {2, "r039014j.ttf", "DejaVu Sans,DejaVu Sans Condensed", "Condensed,Book"},
        {3, "r039014c.ttf", "DejaVu Sans,DejaVu Sans Condensed", "Condensed,Book"},
    };
    OV::TESTING::TempFolder folder("truetype");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto byId = OV::GP::findResourceById(OV::GP::internName("TTFd"), c.id);
        const auto byName = OV::GP::findResourceByName(OV::GP::internName(c.name));
        // Stops the test before a null pointer reaches the write below.
        ASSERT_NE(byId.data, nullptr);
        // Compares addresses, not contents: the id and the file name must lead to the same bytes
        // in memory.
        EXPECT_EQ(byId.data, byName.data);
        EXPECT_EQ(byId.size, byName.size);
        const auto file = folder.path() / c.name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // fc-scan opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(byId.data), byId.size);
        EXPECT_EQ(run("fc-scan --format '%{family}|%{style}' '" + file.string() + "'"),
                  std::string(c.family) + "|" + c.style);
    }
}

} // namespace
