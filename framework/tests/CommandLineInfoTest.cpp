// Command lines and the action and names they give.
#include "framework/CommandLineInfo_UIA.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using OV::UIA::CLI::CommandLineInfo;

// Puts a program name in front of the arguments, as argv has it; parse does not take that entry
// for a file name, so an empty list gives action 4 and no name.
CommandLineInfo parsed(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "halvion");
    CommandLineInfo info;
    info.parse(static_cast<int>(arguments.size()), arguments.data());
    return info;
}

// Resolves against the current directory, so the expected names hold wherever the tests are
// started.
std::string absolute(const char* name) {
    return std::filesystem::absolute(name).string();
}

TEST(CommandLineInfo, ActionsAndFileNames) {
    struct Case {
        std::vector<const char*> arguments;
        int32_t action;
        std::string fileName;
    };
    // Actions are sums of bits: a plain name gives 8, -register 4 + 1 = 5, -p 4 + 16 = 20.
    // Switches are case-sensitive, and an unknown one on its own leaves 0 instead of the 4 of an
    // empty line. Only a dash makes a switch, so "/register" is an absolute path, and the last of
    // several names wins.
    const std::vector<Case> cases{
        {{}, 4, ""},
        {{"pad.hsound"}, 8, absolute("pad.hsound")},
        {{"-register", "f"}, 5, ""},
        {{"-regserver"}, 5, ""},
        {{"-unregister", "f"}, 6, ""},
        {{"-unregserver"}, 6, ""},
        {{"-REGISTER", "f"}, 8, absolute("f")},
        {{"-REGISTER"}, 0, ""},
        {{"-p", "f"}, 20, absolute("f")},
        {{"/register"}, 8, "/register"},
        {{"/home/user/Sounds/Lead.hsound"}, 8, "/home/user/Sounds/Lead.hsound"},
        {{"first", "second"}, 8, absolute("second")},
        {{"-unknown", "-p"}, 20, ""},
    };
    for (const Case& c : cases) {
        const CommandLineInfo info = parsed(c.arguments);
        std::string line;
        for (const char* a : c.arguments)
            line.append(a).push_back(' ');
        EXPECT_EQ(info.action, c.action) << line;
        EXPECT_EQ(info.fileName, c.fileName) << line;
    }
}

TEST(CommandLineInfo, PrintToTakesThreeNamesAndDropsTheRest) {
    const CommandLineInfo info = parsed({"-pt", "a", "b", "c", "d"});
    EXPECT_EQ(info.action, 36);
    EXPECT_EQ(info.lastSwitch, 32);
    EXPECT_EQ(info.printTo[0], absolute("a"));
    EXPECT_EQ(info.printTo[1], absolute("b"));
    EXPECT_EQ(info.printTo[2], absolute("c"));
    EXPECT_TRUE(info.fileName.empty());

    // Fed one parameter at a time, the return value shows which names are refused: the fourth
    // after pt, and the first after register.
    CommandLineInfo direct;
    EXPECT_TRUE(direct.parseParam("pt", true, false));
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(direct.parseParam(name, false, false));
    EXPECT_FALSE(direct.parseParam("d", false, true));
    EXPECT_TRUE(direct.parseParam("register", true, false));
    EXPECT_FALSE(direct.parseParam("x", false, true));
    // The register bit joins the earlier 36, giving 37.
    EXPECT_EQ(direct.action, 37);
}

} // namespace
