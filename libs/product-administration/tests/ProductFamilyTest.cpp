#include "EngineTestSupport.h"

#include "product-administration/productinfo/ProductFamilyTable_RD3.h"
#include "product-administration/productinfo/VST3BundleMap_RD3.h"

#include <gtest/gtest.h>

#include <thread>

using OV::RD3::familyKey;
using OV::RD3::productFamilyTable;
using OV::RD3::scanVST3Bundles;

TEST(ProductFamily, KeysDropAShortGenerationNumber) {
    struct Case {
        const char* name;
        const char* key;
    };
    const Case cases[] = {
        {"AB", "ab"},
        {"Mix 10", "mix"},
        {"Mix 100", "mix 100"},
        {"Synth One 12", "synth one"},
        {"Synth 5", "synth"},
        {"Alpha Beta", "alpha beta"},
        {"", ""},
        {"A B", "a"},
        {"X ", "x "},
        {"Pad 1 ", "pad"},
        {"\xC3\x84ra 2", "\xC3\x84ra"}, // other bytes stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(familyKey(c.name), c.key) << c.name;
}

TEST(ProductFamily, BuiltInRowAndFirstWriterWins) {
    auto& table = productFamilyTable();
    EXPECT_EQ(table.numberFor(""), 0u);
    EXPECT_EQ(table.numberFor("Halvion"), 7u);
    EXPECT_EQ(table.numberFor("HALVION 2"), 7u);
    EXPECT_EQ(table.numberFor("Unknown Family"), 0u);

    table.add(9001, "Grain Engine 2");
    EXPECT_EQ(table.numberFor("grain engine"), 9001u);
    table.add(9002, "Grain Engine 3"); // same key, other number
    EXPECT_EQ(table.numberFor("Grain Engine"), 9001u);
    table.add(9001, "Other Family"); // same number, other key
    EXPECT_EQ(table.numberFor("Other Family"), 0u);
    table.add(8, "Halvion"); // a built-in key keeps its number
    EXPECT_EQ(table.numberFor("Halvion"), 7u);
    table.add(9003, "");
    EXPECT_EQ(table.numberFor(""), 0u);
}

TEST(ProductFamily, ConcurrentReadersAndWriters) {
    auto& table = productFamilyTable();
    auto work = [&table](uint32_t base) {
        for (uint32_t i = 0; i < 200; ++i) {
            table.add(base + i, "Concurrent " + std::to_string(base + i) + " x");
            EXPECT_EQ(table.numberFor("Halvion"), 7u);
        }
    };
    std::thread a(work, 100000);
    std::thread b(work, 200000);
    work(300000);
    a.join();
    b.join();
    EXPECT_EQ(table.numberFor("Concurrent 200005 x"), 200005u);
}

namespace {

class VST3Bundles : public ::testing::Test {
protected:
    void SetUp() override { setenv("OV_FOLDER_PROGRAM_FILES_COMMON", share().c_str(), 1); }
    void TearDown() override { unsetenv("OV_FOLDER_PROGRAM_FILES_COMMON"); }
    std::filesystem::path share() const { return folder / "share"; }
    std::filesystem::path root() const { return share() / "VST3"; }
    OV::TESTING::TempFolder folder{"pa-vst3"};
};

std::filesystem::path found(const OV::RD3::VST3BundleMap& map, const std::string& name) {
    std::filesystem::path folder;
    return map.find(name, folder) ? folder : std::filesystem::path("<none>");
}

} // namespace

TEST_F(VST3Bundles, NoRootNoEntries) {
    EXPECT_EQ(scanVST3Bundles().size(), 0u);
    setenv("OV_FOLDER_PROGRAM_FILES_COMMON", "", 1);
    EXPECT_EQ(scanVST3Bundles().size(), 0u);
}

TEST_F(VST3Bundles, BundlesByFileName) {
    folder.write("share/VST3/Maker/Synth.vst3/Contents/x86_64-linux/Synth.so", "elf");
    folder.write("share/VST3/Maker/Synth.vst3/Contents/Synth.vst3", "inner file of the same name");
    folder.write("share/VST3/Loud.VST3", "capitals are not taken");
    folder.write("share/VST3/Single.vst3", "a bundle as one file");
    folder.write("share/VST3/a/Twin.vst3", "first");
    folder.write("share/VST3/b/Twin.vst3", "second");

    const OV::RD3::VST3BundleMap map = scanVST3Bundles();
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(found(map, "Synth.vst3"), root() / "Maker"); // the bundle folder, met before its contents
    EXPECT_EQ(found(map, "Single.vst3"), root());
    EXPECT_EQ(found(map, "Loud.VST3"), "<none>");

    // Of the two twins, the one the file system lists first (as find(1) walks it) stays.
    const std::string listing =
        RegistryTestTools::commandOutput("find '" + root().string() + "' -name Twin.vst3 | head -n 1");
    const std::filesystem::path first =
        std::filesystem::path(listing.substr(0, listing.find('\n'))).parent_path();
    EXPECT_EQ(found(map, "Twin.vst3"), first);
}
