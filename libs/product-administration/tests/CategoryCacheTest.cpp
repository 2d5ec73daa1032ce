// The category cache: a categories.db written by the sqlite3 tool (plain items and items enciphered by
// python3-cryptography's Blowfish), categories.json files below dist_database, the consistency check, the
// four queries and their codes, and the engine's lazily built cache.
#include "InstalledProductTestSupport.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/db/CategoryDB_RD3.h"
#include "product-administration/db/JSONDistDBCategoryCache_RD3.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"
#include "product-administration/resources/ResourceSeed_RD3.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using OV::RD3::CategoryDB;
using OV::RD3::JSONDistDBCategoryCache;
using RegistryTestTools::commandOutput;
using Texts = std::vector<std::string>;

constexpr uint32_t kInstruments = 2;
constexpr uint32_t kSounds = 4;
constexpr uint32_t kOneshots = 7;

const char* const kTables[] = {"Projects", "Groups",  "Instruments", "FX",
                               "Sounds",   "Samples", "Loops",       "Oneshots"};

Texts sorted(Texts texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

class CategoryCacheTest : public InstalledProductTestSupport::InstalledProductFixture {
protected:
    fs::path base() const { return publicDocuments() / "OV Resources"; }
    fs::path databaseFile() const { return base() / "database" / "pal" / "categories.db"; }

    // Runs a script through a tool from a file, so that nothing needs quoting on the command line.
    std::string run(const std::string& tool, const std::string& script) const {
        const fs::path file = folder.path() / "script";
        InstalledProductTestSupport::writeFile(file, script);
        return commandOutput(tool + " < '" + file.string() + "' 2>&1");
    }
    // An item as the content tool stores it: Blowfish (ECB) under the decimal generator output of the row's
    // position and a zero byte, padded with 1 to 8 zero bytes, base64.
    std::string enciphered(const std::string& text, int64_t seqidx) const {
        const uint32_t key =
            *OV::RD3::randomSequenceValue(OV::RD3::categoryItemPosition(seqidx), OV::RD3::resourceCipherSeed);
        std::string hex;
        for (unsigned char c : text)
            hex += fmt::format("{:02x}", c);
        std::string out = run(
            "python3", "import base64, sys\n"
                       "from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish\n"
                       "from cryptography.hazmat.primitives.ciphers import Cipher, modes\n"
                       "data = bytes.fromhex('" +
                           hex +
                           "')\n"
                           "data += b'\\0' * (8 - len(data) % 8)\n"
                           "e = Cipher(Blowfish(b'" +
                           std::to_string(key) +
                           "\\0'), modes.ECB()).encryptor()\n"
                           "sys.stdout.write(base64.b64encode(e.update(data) + e.finalize()).decode())\n");
        return out;
    }
    // Many items enciphered by one run of the tool: item i at seqidx first + i.
    Texts encipheredAll(const Texts& texts, int64_t first) const {
        std::string script = "import base64\n"
                             "from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish\n"
                             "from cryptography.hazmat.primitives.ciphers import Cipher, modes\n"
                             "for key, text in [\n";
        for (size_t i = 0; i < texts.size(); ++i)
            script += fmt::format("({}, '{}'),\n",
                                  *OV::RD3::randomSequenceValue(OV::RD3::categoryItemPosition(first + i),
                                                                OV::RD3::resourceCipherSeed),
                                  texts[i]);
        script += "]:\n"
                  "    data = text.encode() + b'\\0' * (8 - len(text.encode()) % 8)\n"
                  "    e = Cipher(Blowfish(str(key).encode() + b'\\0'), modes.ECB()).encryptor()\n"
                  "    print(base64.b64encode(e.update(data) + e.finalize()).decode())\n";
        Texts out;
        std::string line;
        for (char c : run("python3", script)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            out.push_back(line);
            line.clear();
        }
        return out;
    }
    // Every device type's item table, the Categories table and the given rows.
    void writeDatabase(const std::string& rows) const {
        fs::create_directories(databaseFile().parent_path());
        std::string script = "CREATE TABLE Categories (CategoryID INTEGER, CategoryName TEXT);\n";
        for (const char* table : kTables)
            script +=
                fmt::format("CREATE TABLE [{}] (Item TEXT, CategoryID INTEGER, seqidx INTEGER);\n", table);
        ASSERT_EQ(run("sqlite3 '" + databaseFile().string() + "'", script + rows), "");
    }
    // The usual database: plain and enciphered items, one deciphering to a plain item's name, quotes.
    void writeUsualDatabase() const {
        writeDatabase(
            "INSERT INTO Categories VALUES (1, 'Bass'), (2, 'Keys'), (3, 'Pad'), (4, 'Rock''n''Roll');\n"
            "INSERT INTO Instruments VALUES ('River Keys', 2, 0), ('Deep Bass', 3, 0), ('" +
            enciphered("Deep Bass", 5) +
            "', 1, 5);\n"
            "INSERT INTO Sounds VALUES ('O''Brien Pad', 4, 0), ('" +
            enciphered("Warm Pad", 9) + "', 3, 9);\n");
    }
    void writeJson(const fs::path& relative, const std::string& text) const {
        InstalledProductTestSupport::writeFile(base() / "dist_database" / relative, text);
    }
};

TEST_F(CategoryCacheTest, ItemsDecipherOnceAndMergeWithPlainRowsOfTheirName) {
    writeUsualDatabase();
    CategoryDB db(databaseFile());
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(db.checkConsistency());
    Texts categories;
    ASSERT_EQ(db.getItemCategories("Deep Bass", kInstruments, categories), OV::PA::ErrorNone);
    EXPECT_EQ(categories, (Texts{"Bass", "Pad"})) << "the plain row and the enciphered one, ascending";
    EXPECT_EQ(db.getItemNames().size(), 2u);
    EXPECT_EQ(db.getItemCategories("Nothing", kInstruments, categories), OV::PA::ErrorValueNotFound);
    EXPECT_EQ(db.getItemCategories("Deep Bass", 9, categories), OV::PA::ErrorNotApplicable);

    // Stored texts become their plain names; the list is then in byte order without repeats.
    const auto warm = db.getItemNames().get<CategoryDB::ByPlain>().find("Warm Pad");
    ASSERT_NE(warm, db.getItemNames().get<CategoryDB::ByPlain>().end());
    Texts items{"River Keys", warm->stored, "a", "Deep Bass", "Deep Bass"};
    db.resolveItemNames(items);
    EXPECT_EQ(items, (Texts{"Deep Bass", "River Keys", "Warm Pad", "a"})) << "byte order, no repeats";
}

TEST_F(CategoryCacheTest, TheCacheJoinsTheDatabaseAndTheDistributedFiles) {
    writeUsualDatabase();
    writeJson("Acme/CATEGORIES.JSON",
              R"({"Vendor": "Acme", "Product": "Grand", "CategoryDB": [
                   {"FileType": "Instruments", "Categories": ["Keys", 5, "Piano"]},
                   {"FileType": "Sounds"}, {"Categories": ["Lost"]}, 7]})");
    writeJson("Zed/deep/categories.json",
              R"({"Vendor": "Zed", "Product": "Bob's Kit", "CategoryDB": [
                   {"FileType": "instruments", "Categories": ["Keys"]}]})");
    writeJson(
        "Old/categories.json.bak",
        R"({"Vendor": "Old", "Product": "Old", "CategoryDB": [{"FileType": "Instruments", "Categories": ["Old"]}]})");
    writeJson("Broken/categories.json", R"({"Vendor": "Broken", "Product": )");
    JSONDistDBCategoryCache cache(base(), databaseFile());

    // The table and its index as created, text for text.
    Texts schema;
    ASSERT_TRUE(cache.getMemoryDB().queryTexts("SELECT sql FROM sqlite_master ORDER BY name", schema));
    EXPECT_EQ(schema,
              (Texts{"CREATE TABLE categories(vendor TEXT COLLATE NOCASE, product TEXT COLLATE NOCASE," +
                         std::string(38, ' ') + "device_type TEXT COLLATE NOCASE, category TEXT)",
                     "CREATE INDEX categories_1 ON categories(device_type, category)"}));

    Texts out;
    ASSERT_EQ(cache.getCategories(kInstruments, out), OV::PA::ErrorNone);
    EXPECT_EQ(sorted(out), (Texts{"Bass", "Keys", "Pad", "Piano"})) << "no number, no .bak, nothing broken";
    ASSERT_EQ(cache.getCategories(kOneshots, out), OV::PA::ErrorNone);
    EXPECT_TRUE(out.empty());

    ASSERT_EQ(cache.getVendorProducts(kInstruments, out, true), OV::PA::ErrorNone);
    EXPECT_EQ(out, (Texts{"|Acme|Grand", "|Orvalis|Deep Bass", "|Orvalis|River Keys", "|Zed|Bob's Kit"}));
    ASSERT_EQ(cache.getVendorProducts(kInstruments, out, false), OV::PA::ErrorNone);
    EXPECT_EQ(out, (Texts{"Grand", "Deep Bass", "River Keys", "Bob's Kit"}));
    EXPECT_EQ(cache.getVendorProducts(kOneshots, out, false), OV::PA::ErrorValueNotFound);

    // Vendor, product and device type compare without ASCII case, categories exactly.
    ASSERT_EQ(cache.getCategoriesForProduct("river keys", kInstruments, out), OV::PA::ErrorNone);
    EXPECT_EQ(out, Texts{"Keys"});
    ASSERT_EQ(cache.getCategoriesForProduct("Deep Bass", kInstruments, out), OV::PA::ErrorNone);
    EXPECT_EQ(sorted(out), (Texts{"Bass", "Pad"}));
    EXPECT_EQ(cache.getCategoriesForProduct("Grand", kInstruments, out), OV::PA::ErrorValueNotFound)
        << "only the maker's own products";
    ASSERT_EQ(cache.getProductsInCategory("Keys", kInstruments, out, true), OV::PA::ErrorNone);
    EXPECT_EQ(sorted(out), (Texts{"|Acme|Grand", "|Orvalis|River Keys", "|Zed|Bob's Kit"}));
    EXPECT_EQ(cache.getProductsInCategory("keys", kInstruments, out, true), OV::PA::ErrorValueNotFound);

    // Quotes are stored and found like any other character; enciphered items appear under their names.
    ASSERT_EQ(cache.getCategoriesForProduct("O'Brien Pad", kSounds, out), OV::PA::ErrorNone);
    EXPECT_EQ(out, Texts{"Rock'n'Roll"});
    ASSERT_EQ(cache.getProductsInCategory("Rock'n'Roll", kSounds, out, false), OV::PA::ErrorNone);
    EXPECT_EQ(out, Texts{"O'Brien Pad"});
    ASSERT_EQ(cache.getProductsInCategory("Pad", kSounds, out, false), OV::PA::ErrorNone);
    EXPECT_EQ(out, Texts{"Warm Pad"});
    ASSERT_EQ(cache.getProductsInCategory("Bob's Kit", kInstruments, out, false), OV::PA::ErrorValueNotFound);

    out = {"kept"};
    for (const uint32_t type : {8u, 9u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(cache.getCategories(type, out), OV::PA::ErrorNotApplicable);
        EXPECT_EQ(cache.getCategoriesForProduct("River Keys", type, out), OV::PA::ErrorNotApplicable);
        EXPECT_EQ(cache.getVendorProducts(type, out, true), OV::PA::ErrorNotApplicable);
        EXPECT_EQ(cache.getProductsInCategory("Keys", type, out, true), OV::PA::ErrorNotApplicable);
    }
    EXPECT_EQ(out, Texts{"kept"});
}

// Enough enciphered items that several threads share their deciphering: every one arrives under its name
// with its categories, also when its stored text is in two tables or two rows.
TEST_F(CategoryCacheTest, ManyEncipheredItemsArriveUnderTheirNames) {
    constexpr int kItems = 1100;
    Texts names;
    for (int i = 0; i < kItems; ++i)
        names.push_back(fmt::format("Item {:04}", i));
    const Texts stored = encipheredAll(names, 1);
    ASSERT_EQ(stored.size(), names.size());
    std::string rows = "INSERT INTO Categories VALUES (0, 'Even'), (1, 'Odd'), (2, 'Tens');\n";
    for (int i = 0; i < kItems; ++i) {
        const char* table = i < kItems / 2 ? "Instruments" : "Sounds";
        rows += fmt::format("INSERT INTO {} VALUES ('{}', {}, {});\n", table, stored[i], i % 2, i + 1);
        if (i % 10 == 0)
            rows += fmt::format("INSERT INTO {} VALUES ('{}', 2, {});\n", table, stored[i], i + 1);
    }
    // The first item's stored text in a second table too.
    rows += fmt::format("INSERT INTO Sounds VALUES ('{}', 1, 1);\n", stored[0]);
    writeDatabase(rows);

    JSONDistDBCategoryCache cache(base(), databaseFile());
    EXPECT_EQ(cache.getCategoryDB().getItemNames().size(), static_cast<size_t>(kItems));
    Texts out;
    ASSERT_EQ(cache.getVendorProducts(kInstruments, out, false), OV::PA::ErrorNone);
    EXPECT_EQ(out, Texts(names.begin(), names.begin() + kItems / 2));
    ASSERT_EQ(cache.getVendorProducts(kSounds, out, false), OV::PA::ErrorNone);
    Texts sounds(names.begin() + kItems / 2, names.end());
    sounds.insert(sounds.begin(), names[0]);
    EXPECT_EQ(out, sounds);
    for (const int i : {0, 1, 10, 549, 550, 551, 1090, 1099}) {
        SCOPED_TRACE(i);
        ASSERT_EQ(cache.getCategoriesForProduct(names[i], i < kItems / 2 ? kInstruments : kSounds, out),
                  OV::PA::ErrorNone);
        Texts expected{i % 2 == 0 ? "Even" : "Odd"};
        if (i % 10 == 0) expected.push_back("Tens");
        EXPECT_EQ(sorted(out), expected);
    }
    ASSERT_EQ(cache.getCategoriesForProduct(names[0], kSounds, out), OV::PA::ErrorNone);
    EXPECT_EQ(out, Texts{"Odd"});
}

TEST_F(CategoryCacheTest, ADatabaseFailingItsChecksLeavesTheTableEmpty) {
    const struct {
        const char* what;
        std::string rows;
    } cases[] = {
        {"category ids repeat", "INSERT INTO Categories VALUES (1, 'Bass'), (1, 'Keys');\n"},
        {"an item names an unknown category",
         "INSERT INTO Categories VALUES (1, 'Bass');\nINSERT INTO Instruments VALUES ('A', 2, 0);\n"},
        {"an item table is missing", "DROP TABLE Loops;\n"},
    };
    writeJson(
        "Acme/categories.json",
        R"({"Vendor": "Acme", "Product": "Grand", "CategoryDB": [{"FileType": "Instruments", "Categories": ["Keys"]}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(databaseFile());
        writeDatabase(c.rows);
        EXPECT_FALSE(CategoryDB(databaseFile()).checkConsistency());
        JSONDistDBCategoryCache cache(base(), databaseFile());
        EXPECT_FALSE(cache.getCategoryDB().isOpen());
        Texts out{"kept"};
        EXPECT_EQ(cache.getCategories(kInstruments, out), OV::PA::ErrorNone);
        EXPECT_TRUE(out.empty()) << "no distributed categories either";
        EXPECT_EQ(cache.getVendorProducts(kInstruments, out, true), OV::PA::ErrorValueNotFound);
    }
}

TEST_F(CategoryCacheTest, TheEngineBuildsItsCacheOnTheFirstQueryOnceTheDatabaseExists) {
    OV::RD3::Engine& engine = OV::RD3::Engine::instance();
    Texts out;
    EXPECT_EQ(engine.getCategories(kInstruments, out), OV::PA::ErrorNotInitialized);
    ASSERT_EQ(engine.init(), 0);
    // The cache lives as long as the engine object: only the process's first run of this test sees none.
    if (!engine.hasCategoryCache()) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(engine.getCategories(kInstruments, out), OV::PA::ErrorStoreFailed);
            EXPECT_EQ(engine.getProductsInCategory("Keys", kInstruments, out, false),
                      OV::PA::ErrorStoreFailed);
        }
        writeUsualDatabase();
    }
    ASSERT_EQ(engine.getCategoriesForProduct("River Keys", kInstruments, out), OV::PA::ErrorNone);
    EXPECT_EQ(out, Texts{"Keys"});
    EXPECT_TRUE(engine.hasCategoryCache());
    EXPECT_EQ(engine.getVendorProducts(9, out, true), OV::PA::ErrorNotApplicable);
    engine.deInit();
    OV::RD3::TaskScheduler::instance().stop(true);
}

} // namespace
