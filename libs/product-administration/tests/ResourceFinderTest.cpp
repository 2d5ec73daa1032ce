// Resource finders and the resource manager's queries: file candidates in both roots, content databases
// written by the sqlite3 tool (enciphered rows by python3-cryptography's Blowfish), distributed JSON files,
// the cache, safe file names against md5sum, and the engine's default types.
#include "EngineTestSupport.h"
#include "libs/ovlibs/gp/tests/RegistryTestTools.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/FileNames_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"
#include "product-administration/resources/ResourceSeed_RD3.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

namespace fs = std::filesystem;
using OV::PA::ResourceTypeDescriptor;
using OV::RD3::DatabaseResourceFinder;
using OV::RD3::FileResourceFinder;
using OV::RD3::ResourceManager;
using RegistryTestTools::commandOutput;

namespace {

const ResourceTypeDescriptor kImage(ResourceTypeDescriptor::StorageFiles, "image", {"png", "jpg", "webp"});
const ResourceTypeDescriptor kColorDB(ResourceTypeDescriptor::StorageDatabase, "color");
const ResourceTypeDescriptor kColorJSON(ResourceTypeDescriptor::StorageDistributionDatabase, "color");

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Runs a script file through a tool, so that nothing needs quoting on the command line.
std::string runScript(const std::string& tool, const fs::path& script, const std::string& text) {
    std::ofstream(script, std::ios::binary | std::ios::trunc) << text;
    return commandOutput(tool + " < '" + script.string() + "' 2>&1");
}

// A stored text as the content tool writes it: Blowfish (ECB) under the decimal key and a zero byte, the
// text padded with 1 to 8 zero bytes, base64.
std::string encipheredByPython(const fs::path& folder, const std::string& text, uint32_t key) {
    const std::string script = "import base64, sys\n"
                               "from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish\n"
                               "from cryptography.hazmat.primitives.ciphers import Cipher, modes\n"
                               "data = bytes.fromhex('" +
                               [&] {
                                   std::string hex;
                                   for (unsigned char c : text)
                                       hex += fmt::format("{:02x}", c);
                                   return hex;
                               }() +
                               "')\n"
                               "data += b'\\0' * (8 - len(data) % 8)\n"
                               "e = Cipher(Blowfish(b'" +
                               std::to_string(key) +
                               "\\0'), modes.ECB()).encryptor()\n"
                               "sys.stdout.write(base64.b64encode(e.update(data) + e.finalize()).decode())\n";
    return trimmed(runScript("python3", folder / "cipher.py", script));
}

class ResourceFinderTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "local").c_str(), 1); }
    void TearDown() override { unsetenv("OV_FOLDER_LOCAL_APPDATA"); }

    fs::path base() const { return folder / "base"; }
    fs::path touch(const fs::path& file) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        return file;
    }
    fs::path colorDB() const { return base() / "_DatabaseResources" / "color" / "color.db"; }
    // The color table through the sqlite3 tool.
    void writeColorRows(const std::string& rows) const {
        fs::create_directories(colorDB().parent_path());
        const std::string out = runScript(
            "sqlite3 '" + colorDB().string() + "'", folder / "rows.sql",
            "CREATE TABLE IF NOT EXISTS color (Location TEXT, Name TEXT, Value TEXT, seqidx INTEGER);\n" +
                rows);
        ASSERT_EQ(out, "");
    }

    OV::TESTING::TempFolder folder{"pa-resources"};
};

TEST_F(ResourceFinderTest, SafeFileNamesKeepPlainNamesAndDigestTheOthers) {
    const auto md5 = [&](const std::string& text) {
        std::ofstream(folder / "md5.in", std::ios::binary) << text;
        return commandOutput("md5sum < '" + (folder / "md5.in").string() + "'").substr(0, 32);
    };
    const struct {
        std::string name, expected;
    } cases[] = {
        {"abc", "abc"},
        {"A b", "a b"},
        {"a.b", "ab_" + md5("a.b")},
        {"x[location-separator]y", "xy_" + md5("x|y")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OV::RD3::makeSafeFileName(c.name), c.expected) << c.name;
}

TEST_F(ResourceFinderTest, FileCandidatesRunFromTheSharedRootsDeepestFolderToTheBaseDefault) {
    const fs::path shared = folder / "shared";
    for (const fs::path& root : {base(), shared})
        for (const char* sub : {"a/b", "a/default", "default"})
            fs::create_directories(root / "T" / sub);
    FileResourceFinder finder(ResourceTypeDescriptor(0, "T", {"png"}), base(), shared);
    const auto candidates = finder.collectCandidateFolders("A|B", true);
    const std::vector<fs::path> expected = {
        shared / "T/a/b", shared / "T/a/default", shared / "T/a", shared / "T/default",
        base() / "T/a/b", base() / "T/a/default", base() / "T/a", base() / "T/default"};
    EXPECT_EQ(std::vector<fs::path>(candidates.rbegin(), candidates.rend()), expected);
    EXPECT_TRUE(finder.collectCandidateFolders("||", true).empty());
    EXPECT_TRUE(finder.collectCandidateFolders("", false).empty());
}

TEST_F(ResourceFinderTest, FilesAreFoundByExtensionOrderAndWithoutRegardToCase) {
    FileResourceFinder finder(kImage, base(), folder / "shared");
    const fs::path png = touch(base() / "image/vendor/product/logo.png");
    touch(base() / "image/vendor/product/logo.jpg");
    const fs::path splash = touch(base() / "image/vendor/product/splash.jpg");
    const struct {
        std::string location, name;
        bool fallbacks;
        int result;
        fs::path value;
    } cases[] = {
        {"vendor|product", "logo", false, 0, png},
        {"vendor|product", "logo.old", false, 0, png},
        {"Vendor|Product", "LOGO", false, 0, png},
        {"Vendor|Product", "splash", true, 0, splash},
        {"vendor|other", "logo", false, 18, {}},
        {"vendor|..|product", "logo", false, 18, {}},
        {"vendor|product", "../product/logo", false, 18, {}},
    };
    for (const auto& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(finder.findResource(c.location, c.name, value, c.fallbacks), c.result)
            << c.location << " " << c.name;
        EXPECT_EQ(value, c.result == 0 ? c.value.string() : "unchanged") << c.location << " " << c.name;
    }
    EXPECT_TRUE(finder.isCachedValueValid(png.string()));
    EXPECT_FALSE(finder.isCachedValueValid((base() / "image").string()));
}

TEST_F(ResourceFinderTest, DatabaseFinderAnswersFromItsTableWithBoundTexts) {
    DatabaseResourceFinder finder(kColorDB, base());
    std::string value = "old";
    EXPECT_EQ(finder.findResource("A", "red", value, false), 18);
    EXPECT_EQ(value, "");
    writeColorRows("INSERT INTO color VALUES ('A', 'red', '#f00', 0);");
    // The closed connection of the failed first open stays.
    EXPECT_EQ(finder.findResource("A", "red", value, false), 25);

    writeColorRows("INSERT INTO color VALUES ('A\\|B', 'x', 'escaped', 0);\n"
                   "INSERT INTO color VALUES ('default', 'x', 'top', 0);\n"
                   "INSERT INTO color VALUES ('V', 'twice', '1', 0);\n"
                   "INSERT INTO color VALUES ('V', 'twice', '2', 0);\n"
                   "INSERT INTO color VALUES ('it''s', 'q''', 'quoted', 0);\n"
                   "INSERT INTO color VALUES ('V', 'y', 'from V', 0);\n");
    DatabaseResourceFinder fresh(kColorDB, base());
    const struct {
        std::string location, name;
        bool fallbacks;
        int result;
        std::string value;
    } cases[] = {
        {"A", "red", false, 0, "#f00"},     {"A\\|B", "x", true, 0, "escaped"},
        {"A|B", "x", true, 0, "top"},       {"V|W", "y", true, 0, "from V"},
        {"V|W", "y", false, 18, ""},        {"V", "twice", false, 25, ""},
        {"it's", "q'", false, 0, "quoted"}, {"A' OR '1'='1", "red", false, 18, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fresh.findResource(c.location, c.name, value, c.fallbacks), c.result) << c.location;
        EXPECT_EQ(value, c.value) << c.location;
    }
    EXPECT_EQ(DatabaseResourceFinder::collectCandidateLocations("A\\|B", true),
              (std::deque<std::string>{"default", "A\\|B"}));
    // Opened read-only: the tool still sees its own rows only.
    EXPECT_EQ(trimmed(runScript("sqlite3 '" + colorDB().string() + "'", folder / "count.sql",
                                "SELECT count(*) FROM color;")),
              "7");
}

TEST_F(ResourceFinderTest, GeneratorPositionsAreTheStandardSequenceAndBounded) {
    EXPECT_EQ(OV::RD3::randomSequenceValue(9999, 5489), 4123659995u);
    EXPECT_EQ(OV::RD3::randomSequenceValue(0, 5489), 3499211612u);
    EXPECT_EQ(OV::RD3::randomSequenceValue(OV::RD3::maxRandomSequencePosition + 1, 5489), std::nullopt);
    EXPECT_EQ(OV::RD3::decipherStoredText("", 3), "");
    EXPECT_EQ(OV::RD3::decipherStoredText("not base64!", 3), "");
}

TEST_F(ResourceFinderTest, EncipheredRowsArePreloadedUnderTheirPositionsKeys) {
    const auto key = [](uint64_t position) {
        return *OV::RD3::randomSequenceValue(position, OV::RD3::resourceCipherSeed);
    };
    const auto row = [&](const std::string& location, const std::string& name, const std::string& value,
                         int64_t seqidx) {
        return fmt::format("INSERT INTO color VALUES ('{}', '{}', '{}', {});\n",
                           encipheredByPython(folder.path(), location, key(3 * seqidx)),
                           encipheredByPython(folder.path(), name, key(3 * seqidx + 1)),
                           encipheredByPython(folder.path(), value, key(3 * seqidx + 2)), seqidx);
    };
    writeColorRows(row("Vendor|Synth", "Accent", "#123456", 7) + row("Vendor|Synth", "Accent", "#abcdef", 9) +
                   row("V", "Other", "#000001", 4) +
                   // beyond the bounded positions: skipped
                   "INSERT INTO color VALUES ('x', 'y', 'z', 1000001);\n"
                   "INSERT INTO color VALUES ('Plain', 'Accent', '#plain', 0);\n");
    DatabaseResourceFinder finder(kColorDB, base());
    const std::map<std::string, std::string> expected = {{"color|vendor|synth|accent|0", "#abcdef"},
                                                         {"color|vendor|synth|accent|1", "#abcdef"},
                                                         {"color|v|other|0", "#000001"},
                                                         {"color|v|other|1", "#000001"}};
    EXPECT_EQ(finder.getPreloadedResources(), expected);

    // The manager answers enciphered rows from its cache (whose keys are lower-cased) and plain rows by
    // query.
    ResourceManager manager(nullptr, base());
    ASSERT_EQ(manager.addResourceTypeFromDescriptor(kColorJSON), 0);
    std::string value;
    EXPECT_EQ(manager.queryResources("color", "|V|Other", "Other", value, false), 18);
    EXPECT_EQ(manager.queryResources("color", "|Orvalis|V", "Other", value, true), 0);
    EXPECT_EQ(value, "#000001");
    EXPECT_EQ(manager.queryResources("color", "Vendor|Synth", "accent", value, false), 0);
    EXPECT_EQ(value, "#abcdef");
    EXPECT_EQ(manager.queryResources("color", "Plain", "Accent", value, false), 0);
    EXPECT_EQ(value, "#plain");
}

TEST_F(ResourceFinderTest, JSONFinderTakesTextMembersAndFallsBackToTheDatabase) {
    std::ofstream(touch(base() / "dist_database/Vendor/color.json")) << R"({"red": "#f00", "size": 5})";
    writeColorRows("INSERT INTO color VALUES ('Vendor', 'size', 'db size', 0);\n"
                   "INSERT INTO color VALUES ('Vendor', 'red', 'db red', 0);\n");
    OV::RD3::JSONDistDBResourceFinder finder(kColorJSON, base(), folder / "shared");
    const struct {
        std::string location, name;
        int result;
        std::string value;
    } cases[] = {
        {"Vendor", "red", 0, "#f00"},
        {"Vendor", "size", 0, "db size"},
        {"Vendor", "blue", 18, ""},
        {"Other", "red", 18, ""},
    };
    for (const auto& c : cases) {
        std::string value;
        EXPECT_EQ(finder.findResource(c.location, c.name, value, false), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(ResourceFinderTest, QueriesAreCachedPerNormalisedLocationNameCaseAndFlag) {
    const struct {
        std::string location, normalised;
    } locations[] = {{"|Orvalis|X", "X"}, {"|V|X", "V|X"}, {"V|X", "V|X"}, {"|", ""}, {"X|", "X|"}};
    for (const auto& c : locations)
        EXPECT_EQ(ResourceManager::normaliseLocation(c.location), c.normalised);
    EXPECT_EQ(ResourceManager::makeCacheKey("image", "V|X", "Logo", true), "image|v|x|logo|1");

    ResourceManager manager(nullptr, base());
    ASSERT_EQ(manager.addResourceTypeFromDescriptor(kImage), 0);
    const fs::path inBase = touch(base() / "image/V/X/logo.png");
    std::string value;
    ASSERT_EQ(manager.queryResources("image", "|V|X", "logo", value, false), 0);
    EXPECT_EQ(value, inBase.string());

    // A file the search would now prefer: cached answers stay until their file goes.
    const fs::path inShared = touch(manager.getSharedFolder() / "image/v/x/logo.png");
    for (const std::string location : {"|V|X", "V|X"}) {
        EXPECT_EQ(manager.queryResources("image", location, "Logo", value, false), 0);
        EXPECT_EQ(value, inBase.string()) << location;
    }
    EXPECT_EQ(manager.queryResources("image", "V|X", "logo", value, true), 0);
    EXPECT_EQ(value, inShared.string());
    fs::remove(inBase);
    EXPECT_EQ(manager.queryResources("image", "V|X", "logo", value, false), 0);
    EXPECT_EQ(value, inShared.string());
    fs::remove(inShared);
    value = "kept";
    EXPECT_EQ(manager.queryResources("image", "V|X", "logo", value, false), 18);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(manager.queryResources("Image", "V|X", "logo", value, false), 18);
}

TEST_F(ResourceFinderTest, RegistrationRefusesNamesThatCannotNameATableOrAFolder) {
    ResourceManager manager(nullptr, base());
    const struct {
        ResourceTypeDescriptor descriptor;
        int result;
    } cases[] = {
        {ResourceTypeDescriptor(0, "", {"png"}), 12},
        {ResourceTypeDescriptor(0, "icons", {}), 12},
        {ResourceTypeDescriptor(3, "icons"), 12},
        {ResourceTypeDescriptor(1, "a]; DROP TABLE x; --"), 12},
        {ResourceTypeDescriptor(0, "../up", {"png"}), 12},
        {ResourceTypeDescriptor(0, "a b", {"png"}), 12},
        {ResourceTypeDescriptor(1, "Short_name2"), 0},
        {ResourceTypeDescriptor(2, "color"), 0},
        {ResourceTypeDescriptor(0, "color", {"txt"}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.addResourceTypeFromDescriptor(c.descriptor), c.result) << c.descriptor.name;
    // The re-registered name is a file type now.
    touch(base() / "color/V/accent.txt");
    std::string value;
    EXPECT_EQ(manager.queryResources("color", "V", "accent", value, false), 0);
}

class EngineResourcesTest : public EngineTestSupport::EngineFixture {};

TEST_F(EngineResourcesTest, InitRegistersTheDefaultTypesOverThePublicDocumentsFolder) {
    setenv("OV_FOLDER_PUBLIC_DOCUMENTS", (folder / "public").c_str(), 1);
    OV::RD3::Engine& engine = OV::RD3::Engine::instance();
    ASSERT_EQ(engine.init(), 0);
    auto manager = engine.getResourceManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->getBaseFolder(), folder / "public" / "OV Resources");
    EXPECT_EQ(manager->getSharedFolder(), localAppData() / "Orvalis" / "Shared" / "Resources");
    const struct {
        std::string type, file, name;
    } cases[] = {
        {"image", "image/V/a.webp", "a"},
        {"database", "database/V/b.db", "b"},
        {"dist_database", "dist_database/V/shortname.json", "shortname"},
    };
    for (const auto& c : cases) {
        fs::create_directories((manager->getBaseFolder() / c.file).parent_path());
        std::ofstream(manager->getBaseFolder() / c.file) << "x";
        std::string value;
        EXPECT_EQ(manager->queryResources(c.type, "V", c.name, value, false), 0) << c.type;
    }
    std::ofstream(manager->getBaseFolder() / "dist_database/V/shortname.json") << R"({"Synth": "Syn"})";
    std::string value;
    EXPECT_EQ(manager->queryResources("shortname", "V", "Synth", value, false), 0);
    EXPECT_EQ(value, "Syn");
    // The first query's cache fill found no color database, so its finder's later queries fail.
    EXPECT_EQ(manager->queryResources("color", "V", "Synth", value, false), 25);
    engine.deInit();
    unsetenv("OV_FOLDER_PUBLIC_DOCUMENTS");
}

} // namespace
