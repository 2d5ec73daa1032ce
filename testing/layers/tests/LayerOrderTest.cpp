// The library order: the checks on small made-up trees, then the tree itself against
// testing/layers/LibraryOrder.txt and the link dependencies this build configured.
#include "testing/TempFolder.h"
#include "testing/layers/LayerCheck.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace OV::LAYERS;

namespace {

const char* kOrder = R"(
# comment
row p1 p2
allow p1 -> p2 : p1 keeps its files in p2's folders
row a < b < c
row d e
row f
)";

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += "  " + l + "\n";
    return s;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

} // namespace

TEST(LibraryOrder, PermitsOnlyEdgesUpwardOrToTheLeftOfAnOrderedRow) {
    const auto order = parseLibraryOrder(kOrder);
    ASSERT_TRUE(order.errors.empty()) << joined(order.errors);
    struct Case {
        const char* from;
        const char* to;
        bool permitted;
    } cases[] = {
        {"a", "p1", true},  {"f", "a", true},    {"f", "e", true},  // to a row above
        {"a", "d", false},  {"p1", "f", false},  {"d", "f", false}, // to a row below
        {"c", "a", true},   {"b", "a", true},    {"a", "b", false}, // an ordered row: left only
        {"d", "e", false},  {"e", "d", false},                      // peers
        {"p1", "p2", true}, {"p2", "p1", false},                    // an allowed edge, one way
        {"a", "a", false},  {"x", "a", false},   {"a", "x", false}, // itself, not in the order
    };
    for (const auto& c : cases)
        EXPECT_EQ(order.permits(c.from, c.to), c.permitted) << c.from << " -> " << c.to;
}

TEST(LibraryOrder, RejectsLinesItCannotRead) {
    const char* bad[] = {
        "row a < b c",     // an ordered row with a peer in it
        "row a <",         // an ordered row ending in "<"
        "row a\nrow a",    // a library in two places
        "allow a -> b",    // an allowed edge without its reason
        "allow a b : why", // without its arrow
        "rows a b",        // an unknown keyword
    };
    for (const char* text : bad)
        EXPECT_FALSE(parseLibraryOrder(text).errors.empty()) << text;
}

TEST(LibraryOrder, ReportsEachLinkAgainstTheOrder) {
    const auto order = parseLibraryOrder(kOrder);
    const auto libraries =
        parseLibraries("library a x/a\nlibrary b x/b\nlibrary d -\nlibrary e -\nlibrary q -\nlibrary t -\n"
                       "dep b a\n"      // up the ordered row: fine
                       "dep a d\n"      // down
                       "dep d e\n"      // to a peer
                       "dep e t\n"      // a target that has no place in the order
                       "dep e helper\n" // a target that is not a library of the order
                       "dep q a\n");
    ASSERT_TRUE(libraries.errors.empty());
    const std::vector<std::string> expected = {
        "q has no place in the order",
        "t has no place in the order",
        "a -> d: links a library below it or beside it",
        "d -> e: links a library below it or beside it",
        "e -> helper: links a target that is not a library of the order",
    };
    EXPECT_EQ(checkLinks(order, libraries), expected) << joined(checkLinks(order, libraries));
}

TEST(LibraryOrder, ReportsACycleThatAllowedEdgesClose) {
    const auto order = parseLibraryOrder("row a\nrow b\nallow a -> b : made up\n");
    const auto libraries = parseLibraries("library a -\nlibrary b -\ndep a b\ndep b a\n");
    const std::vector<std::string> expected = {"cycle: a -> b -> a"};
    EXPECT_EQ(checkLinks(order, libraries), expected) << joined(checkLinks(order, libraries));
}

TEST(LibraryOrder, ReportsIncludesOfLibrariesNotDependedOn) {
    OV::TESTING::TempFolder tree("ov-layers");
    const auto& root = tree.path();
    write(root / "low/Low_LO.h", "#pragma once\n");
    write(root / "low/inner/Deep_LO.h", "#pragma once\n");
    write(root / "mid/Mid_MI.h", "#include \"low/Low_LO.h\"\n");
    write(root / "libs/ovlibs/top/Top_TO.h", "#pragma once\n");
    write(root / "top/CMakeLists.txt", "");
    write(root / "high/CMakeLists.txt", "");
    write(root / "high/High_HI.cpp",
          "#include \"High_HI.h\"\n"            // its own, beside it
          "#include \"mid/Mid_MI.h\"\n"         // a direct dependency
          "#include <low/inner/Deep_LO.h>\n"    // through mid
          "#include <vector>\n"                 // not in the tree
          "#include \"Generated_HI.h\"\n"       // not in the tree (made by the build)
          "  #  include \"top/Top_TO.h\"\n"     // below libs/ovlibs, not a dependency
          "#include \"high/helper/Helper.h\"\n" // a folder of its own that is no library
          "// #include \"top/Top_TO.h\"\n");    // a comment
    write(root / "high/High_HI.h", "#pragma once\n");
    write(root / "high/helper/CMakeLists.txt", "");
    write(root / "high/helper/Helper.h", "#pragma once\n");
    write(root / "high/tests/HighTest.cpp", "#include \"top/Top_TO.h\"\n"); // tests link more
    write(root / "high/sub/CMakeLists.txt", "");
    write(root / "high/sub/Sub_SU.cpp", "#include \"top/Top_TO.h\"\n"); // sub's, not high's
    const auto libraries =
        parseLibraries("library low low\nlibrary mid mid\nlibrary top libs/ovlibs/top\nlibrary high high\n"
                       "library sub high/sub\n"
                       "dep mid low\ndep high mid\ndep sub top\n");
    const std::vector<std::string> expected = {
        "high/High_HI.cpp:6: includes libs/ovlibs/top/Top_TO.h of top, not a dependency of high",
        "high/High_HI.cpp:7: includes high/helper/Helper.h of no library",
    };
    EXPECT_EQ(checkIncludes(libraries, root, {root, root / "libs/ovlibs"}), expected)
        << joined(checkIncludes(libraries, root, {root, root / "libs/ovlibs"}));
}

// The headers a file reaches through others, on a made-up tree: a chain into the forbidden folder is
// reported with its links, a cycle of headers ends, a comment and a path outside the tree reach nothing.
TEST(LibraryOrder, ReportsFilesWhoseIncludesReachAFolder) {
    OV::TESTING::TempFolder tree("ov-layers-reach");
    const auto& root = tree.path();
    write(root / "low/Engine_LO.h", "#pragma once\n");
    write(root / "low/Value_LO.h", "#pragma once\n");
    write(root / "mid/Face_MI.h", "#include \"mid/Loop_MI.h\"\n#include \"low/Value_LO.h\"\n");
    write(root / "mid/Loop_MI.h", "#include \"mid/Face_MI.h\"\n");
    write(root / "mid/Owner_MI.h",
          "#include <vector>\n#include \"Face_MI.h\"\n#include \"low/Engine_LO.h\"\n");
    write(root / "top/Clean_TO.cpp", "#include \"mid/Face_MI.h\"\n// #include \"low/Engine_LO.h\"\n");
    write(root / "top/Deep_TO.cpp", "#include <top/Clean_TO.h>\n#include \"mid/Owner_MI.h\"\n");
    write(root / "top/Clean_TO.h", "#pragma once\n");
    write(root / "top/tests/T.cpp", "#include \"low/Engine_LO.h\"\n"); // tests are not checked
    const auto libraries = parseLibraries("library low low\nlibrary mid mid\nlibrary top top\n"
                                          "dep mid low\ndep top mid\n");
    const std::vector<std::string> expected = {
        "top/Deep_TO.cpp reaches low/Engine_LO.h through mid/Owner_MI.h -> low/Engine_LO.h",
    };
    EXPECT_EQ(checkReaches(libraries, root, {root}, "top", "low/Engine_LO.h"), expected)
        << joined(checkReaches(libraries, root, {root}, "top", "low/Engine_LO.h"));
    EXPECT_TRUE(checkReaches(libraries, root, {root}, "top", "other").empty());
}

// The tree as this build configured it.
TEST(LibraryOrder, TheTreeKeepsTheOrder) {
    const auto order = parseLibraryOrder(readText(OV_LAYERS_ORDER));
    ASSERT_TRUE(order.errors.empty()) << joined(order.errors);
    const auto libraries = parseLibraries(readText(OV_LAYERS_LIBRARIES));
    ASSERT_TRUE(libraries.errors.empty()) << joined(libraries.errors);
    ASSERT_TRUE(libraries.folders.count("halvion")) << "no libraries in " << OV_LAYERS_LIBRARIES;
    const auto links = checkLinks(order, libraries);
    EXPECT_TRUE(links.empty()) << "link dependencies against the order:\n" << joined(links);
    const fs::path root = OV_LAYERS_SOURCE_DIR;
    const auto includes = checkIncludes(libraries, root, {root, root / "libs/ovlibs"});
    EXPECT_TRUE(includes.empty()) << "includes of libraries not depended on:\n" << joined(includes);
}

// Names on a made-up tree: a marked library, a plain one, an exception, a library without a line.
TEST(LibraryFiles, CarryTheirLibrarysMarkOrPlainNames) {
    const auto names =
        parseFileNames("mark high HI HX\nplain low\nexcept high/Odd_LO.h : kept from before\n");
    ASSERT_TRUE(names.errors.empty()) << joined(names.errors);
    EXPECT_FALSE(parseFileNames("mark high\nexcept x.h no reason\n").errors.empty());
    OV::TESTING::TempFolder tree("ov-layers-names");
    const auto& root = tree.path();
    write(root / "high/High_HI.cpp", "");
    write(root / "high/Second_HX.cpp", "");  // its other mark
    write(root / "high/Two_Words_HI.h", ""); // a name with an underscore
    write(root / "high/Other_LO.h", "");     // another library's mark
    write(root / "high/Plain.h", "");        // no mark
    write(root / "high/Odd_LO.h", "");       // an exception
    write(root / "high/tests/t.cpp", "");    // tests are not checked
    write(root / "high/notes.txt", "");      // not a source file
    write(root / "low/Helper.cpp", "");
    write(root / "low/Marked_LO.cpp", ""); // a plain library's file with a mark
    write(root / "none/Free_NO.cpp", "");
    const auto libraries = parseLibraries("library high high\nlibrary low low\nlibrary none none\n");
    const std::vector<std::string> expected = {
        "high/Other_LO.h: does not end in _HI or _HX",
        "high/Plain.h: does not end in _HI or _HX",
        "low/Marked_LO.cpp: carries a mark, low's files have plain names",
        "none: no naming line",
    };
    EXPECT_EQ(checkFileNames(names, libraries, root), expected)
        << joined(checkFileNames(names, libraries, root));
}

TEST(LibraryFiles, TheTreesFilesCarryTheirLibrarysMark) {
    const auto names = parseFileNames(readText(OV_LAYERS_NAMES));
    ASSERT_TRUE(names.errors.empty()) << joined(names.errors);
    const auto libraries = parseLibraries(readText(OV_LAYERS_LIBRARIES));
    ASSERT_TRUE(libraries.errors.empty()) << joined(libraries.errors);
    const auto faults = checkFileNames(names, libraries, OV_LAYERS_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << "files against the naming rule:\n" << joined(faults);
}

// A folder's file graph on a made-up folder: a header and its source are one node, so two files
// that each include the other's header close a cycle though no header includes another in one.
TEST(LibraryFiles, ReportsACycleOfTheFolderFileGraph) {
    OV::TESTING::TempFolder tree("ov-layers-cycles");
    const auto& root = tree.path();
    write(root / "lib/Low_LI.h", "#pragma once\n#include <vector>\n");
    write(root / "lib/Mid_LI.h", "#pragma once\n#include \"lib/Low_LI.h\"\n");
    write(root / "lib/Mid_LI.cpp", "#include \"Mid_LI.h\"\n#include \"lib/Top_LI.h\"\n"); // calls up
    write(root / "lib/Top_LI.h", "#pragma once\n// #include \"lib/Mid_LI.h\"\n");         // a comment
    write(root / "lib/Top_LI.cpp", "#include \"lib/Top_LI.h\"\n\n#include \"lib/Mid_LI.h\"\n");
    write(root / "lib/tests/T.cpp", "#include \"lib/Top_LI.h\"\n#include \"lib/Low_LI.h\"\n");
    write(root / "lib/tests/Low_LI.h", "#include \"lib/Top_LI.h\"\n"); // a subfolder's file of that name
    write(root / "other/Top_LI.h", "#include \"lib/Low_LI.h\"\n");     // another folder's
    const std::vector<std::string> expected = {
        "cycle: Mid_LI -> Top_LI -> Mid_LI\n"
        "    Mid_LI -> Top_LI at lib/Mid_LI.cpp:2\n"
        "    Top_LI -> Mid_LI at lib/Top_LI.cpp:3",
    };
    EXPECT_EQ(checkFileCycles(root, "lib"), expected) << joined(checkFileCycles(root, "lib"));
    write(root / "lib/Top_LI.cpp", "#include \"lib/Top_LI.h\"\n");
    EXPECT_TRUE(checkFileCycles(root, "lib").empty()) << joined(checkFileCycles(root, "lib"));
}

// The modules' files: each needs only what files below it declare (the layers in their README).
TEST(LibraryFiles, TheModulesFileGraphHasNoCycle) {
    const auto cycles = checkFileCycles(OV_LAYERS_SOURCE_DIR, "synth/modules");
    EXPECT_TRUE(cycles.empty()) << "synth/modules files that need each other:\n" << joined(cycles);
}

// The panels see the engine through the instrument's editor views only: no panel's translation unit
// includes an engine header, directly or through the headers it includes.
TEST(LibraryFiles, NoPanelReachesAnEngineHeader) {
    const auto libraries = parseLibraries(readText(OV_LAYERS_LIBRARIES));
    ASSERT_TRUE(libraries.errors.empty()) << joined(libraries.errors);
    const fs::path root = OV_LAYERS_SOURCE_DIR;
    const std::vector<std::string> faults =
        checkReaches(libraries, root, {root, root / "libs/ovlibs"}, "synth_panels", "synth/engine");
    EXPECT_TRUE(faults.empty()) << "panels that include engine headers:\n" << joined(faults);
}
