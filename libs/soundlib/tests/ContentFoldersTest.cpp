// The content start on temporary settings stores and known folders: the folders it makes, the extra paths it
// reads back from the settings and the limits of each kind's list.
#include "ContentFolderSettings.h"
#include "gp/Registry_GP.h"
#include "product-administration/client/ProductAdmin_PA.h"
#include "product-administration/client/ProductHandle_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"
#include "product-administration/client/UPID_RD3.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;
namespace Registry = OV::GP::Registry;

// Gives each test its own folder and settings stores. The order of the members matters: the
// settings are built from the folder's path, and they are destroyed before the folder, so the
// registry is closed while its files' folder still exists.
class ContentFolders : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"soundlib-content"};
    ContentFolderSettings settings{folder.path()};
    fs::path documents = settings.documents;
    fs::path common = settings.common;
    fs::path userRoot = settings.userRoot;

    // The check is here because an ASSERT macro needs a function returning void. When it fails,
    // the test body is not run.
    void SetUp() override { ASSERT_TRUE(settings.started); }

    // Asking for the same name twice gives the same folder, as create_directories accepts one that
    // exists.
    fs::path makeFolder(const std::string& name) {
        fs::path path = folder / "extra" / name;
        fs::create_directories(path);
        return path;
    }
    // A new process: the registry forgotten, the settings store opened again.
    void restart() {
        // The environment variables stay as they are, so the same stores are opened again and what
        // was saved in them is still there. Clearing the content folders and the layout leaves the
        // stores as the one source of later values.
        Registry::terminate();
        clearContentFolders();
        getBrowserLayout() = BrowserLayout{};
        // A failure here returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(Registry::init("Halvion"));
    }
    // The fallback of 999 is a number no test expects, so a missing setting cannot pass for a
    // stored one.
    static uint32_t readUInt(const char* name, uint32_t fallback = 999) {
        uint32_t value = 0;
        Registry::readUInt(name, fallback, value, 0);
        return value;
    }
};

TEST_F(ContentFolders, FirstStartMakesTheUserContentAndFindsTheFactoryContent) {
    initContentFolders();
    EXPECT_EQ(readUInt("UserContentPathsCreated"), 1u);
    // Just two of the user's folders are made at the first start. The working folders agree: the
    // MIDI files kind has an empty one.
    EXPECT_TRUE(fs::is_directory(userRoot / "Sounds"));
    EXPECT_TRUE(fs::is_directory(userRoot / "Controller Pages"));
    EXPECT_FALSE(fs::exists(userRoot / "Midi Files"));
    EXPECT_FALSE(fs::exists(userRoot / "Performances"));
    EXPECT_EQ(getWorkFolder(kContentSounds), userRoot / "Sounds");
    EXPECT_EQ(getWorkFolder(kContentControllerPages), userRoot / "Controller Pages");
    EXPECT_TRUE(getWorkFolder(kContentMidiFiles).empty());
    EXPECT_EQ(getDisplayQueryNumKind(), 1u);

    // No name and the product's name both mean the factory content, rooted below common program files.
    SoundContent* factory = findContent(nullptr);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(findContent("Halvion"), factory);
    // The factory content sits at index 0, and contents of other products would follow from 1.
    EXPECT_EQ(contentAt(0), factory);
    EXPECT_EQ(contentAt(1), nullptr);
    EXPECT_EQ(factory->root, common / "Orvalis" / "Halvion");
    EXPECT_EQ(factory->name, "Halvion");

    fs::path out;
    EXPECT_FALSE(factory->getKindFolder(kContentMidiFiles, out));
    EXPECT_FALSE(factory->getKindFolder(kContentPerformanceList, out));
    EXPECT_FALSE(factory->getKindFolder(7, out));
    // The favorites folder exists once the getter has returned its path.
    ASSERT_TRUE(getFavoritesFolder(out));
    EXPECT_EQ(out, userRoot / "Favorites");
    EXPECT_TRUE(fs::is_directory(out));
    // Index 0 of a kind is its working folder; the registered extra paths start at 1.
    ASSERT_TRUE(getContentFolderPath(0, out, kContentSounds));
    EXPECT_EQ(out, userRoot / "Sounds");
}

TEST_F(ContentFolders, WorkingFolderSettingsOverrideTheDefaults) {
    // The empty last part gives the stored text a trailing separator, and the expected path has
    // none, so this also checks that the separator is dropped. The setting is written before the
    // start because the start reads it.
    ASSERT_TRUE(Registry::writeString("SND_SoundWorkDir", (folder / "work" / "").string(), 0));
    initContentFolders();
    EXPECT_EQ(getWorkFolder(kContentSounds), folder / "work");
}

TEST_F(ContentFolders, EachKindRefusesMissingListedAndSurplusPaths) {
    initContentFolders();
    struct Case {
        int32_t kind;
        int32_t capacity;
    };
    // Sounds take 63 extra paths and the other three kinds 7 each. The folders "1", "2" and so on
    // are reused from kind to kind, so a path listed under one kind is not a duplicate under
    // another.
    for (const Case c : {Case{kContentSounds, 63}, Case{kContentPerformances, 7}, Case{kContentMidiFiles, 7},
                         Case{kContentPerformanceList, 7}}) {
        SCOPED_TRACE(c.kind);
        for (int32_t i = 1; i <= c.capacity; ++i)
            ASSERT_TRUE(registerContentPath(makeFolder(std::to_string(i)), c.kind)) << i;
        // The folder exists and is not listed yet, so the full list is the one reason left to
        // refuse it.
        EXPECT_FALSE(registerContentPath(makeFolder("surplus"), c.kind));
        EXPECT_EQ(getContentPathCount(c.kind), c.capacity);
    }
    // Controller pages accept no extra path at all, and the kinds 5 and -1 are refused although
    // the folder exists.
    EXPECT_FALSE(registerContentPath(makeFolder("pages"), kContentControllerPages));
    EXPECT_FALSE(registerContentPath(makeFolder("bad"), 5));
    EXPECT_FALSE(registerContentPath(makeFolder("bad"), -1));
}

TEST_F(ContentFolders, ListedMissingPathsAndTheFolderGettersBounds) {
    initContentFolders();
    const fs::path a = makeFolder("a");
    const fs::path b = makeFolder("b");
    EXPECT_TRUE(registerContentPath(a, kContentSounds));
    // A trailing separator does not make a different path: this is folder a again, so it is
    // refused as already listed.
    EXPECT_FALSE(registerContentPath(a.string() + "/", kContentSounds));
    EXPECT_FALSE(registerContentPath(folder / "missing", kContentSounds));
    EXPECT_TRUE(registerContentPath(b, kContentSounds));

    fs::path out;
    // The two refused paths took no index, so a is at 1 and b at 2, while 3 and -1 lie outside the
    // list.
    ASSERT_TRUE(getContentFolderPath(2, out, kContentSounds));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(getContentFolderPath(3, out, kContentSounds));
    EXPECT_FALSE(getContentFolderPath(-1, out, kContentSounds));
    EXPECT_FALSE(getContentFolderPath(1, out, kContentControllerPages));

    // Removing index 1 moves b down from 2 to 1, which is why index 2 can no longer be removed
    // below. Code that keeps an index across a removal would point at another folder.
    EXPECT_TRUE(unregisterContentPath(1, kContentSounds));
    ASSERT_TRUE(getContentFolderPath(1, out, kContentSounds));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(unregisterContentPath(2, kContentSounds));
}

TEST_F(ContentFolders, SavedExtraPathsComeBackAtTheNextStart) {
    const fs::path a = makeFolder("a");
    const fs::path b = makeFolder("b");
    // The count tells how many numbered settings to read, starting from 1. The four paths are a
    // with a trailing separator, a again, a folder that does not exist, and b.
    ASSERT_TRUE(Registry::writeUInt("SNDNumSoundPaths", 4, 0));
    ASSERT_TRUE(Registry::writeString("SNDSoundPath 1", a.string() + "/", 0));
    ASSERT_TRUE(Registry::writeString("SNDSoundPath 2", a.string(), 0));
    ASSERT_TRUE(Registry::writeString("SNDSoundPath 3", (folder / "unplugged").string(), 0));
    ASSERT_TRUE(Registry::writeString("SNDSoundPath 4", b.string(), 0));
    restart();
    initContentFolders();

    // Of the four settings two become paths, and they close up: b was setting 4 and is now index
    // 2.
    ASSERT_EQ(getContentPathCount(kContentSounds), 2);
    fs::path out;
    ASSERT_TRUE(getContentFolderPath(1, out, kContentSounds));
    // The path comes back without the separator it was saved with.
    EXPECT_EQ(out, a);
    ASSERT_TRUE(getContentFolderPath(2, out, kContentSounds));
    EXPECT_EQ(out, b);

    std::string text;
    // The repeated path is dropped from the settings; the missing drive keeps its setting for the next start.
    EXPECT_FALSE(Registry::readString("SNDSoundPath 2", "", text, 0) && !text.empty());
    ASSERT_TRUE(Registry::readString("SNDSoundPath 3", "", text, 0));
    EXPECT_EQ(text, (folder / "unplugged").string());
}

TEST_F(ContentFolders, OnlyTheFirstStartReadsTheSettings) {
    initContentFolders();
    const fs::path a = makeFolder("a");
    ASSERT_TRUE(Registry::writeUInt("SNDNumSoundPaths", 1, 0));
    ASSERT_TRUE(Registry::writeString("SNDSoundPath 1", a.string(), 0));
    ASSERT_TRUE(Registry::writeUInt("DisplayQueryNumKind", 3, 0));
    // A second start with no restart in between. The path list stays empty although the settings
    // now name folder a, while DisplayQueryNumKind is read again and becomes 3.
    initContentFolders();
    EXPECT_EQ(getContentPathCount(kContentSounds), 0);
    EXPECT_EQ(getDisplayQueryNumKind(), 3u);
}

TEST_F(ContentFolders, BrowserSettingsSurviveARestart) {
    initContentFolders();
    // A reference to the one layout of the process, so it shows later changes, the reset in
    // restart() and the values loaded afterwards.
    const BrowserLayout& layout = getBrowserLayout();
    EXPECT_EQ(layout.splitterPosition, 222);
    EXPECT_EQ(layout.view, 1);
    EXPECT_EQ(layout.programListMode, 0);
    // A first start leaves six column sets, each with an empty text, sort order 0 and checksum 0.
    EXPECT_EQ(layout.columnSetTexts, std::vector<std::string>(6));
    EXPECT_EQ(layout.columnSetSortOrders, std::vector<int32_t>(6));
    EXPECT_EQ(layout.columnSetChecksums, std::vector<int32_t>(6));

    ASSERT_TRUE(registerContentPath(makeFolder("a"), kContentSounds));
    ASSERT_TRUE(registerContentPath(makeFolder("b"), kContentSounds));
    setWorkFolder(kContentSounds, folder / "work");
    fs::create_directories(folder / "work");
    setDisplayQueryNumKind(4);
    BrowserLayout& changed = getBrowserLayout();
    changed.splitterPosition = 300;
    changed.programListMode = 1;
    changed.paths[2] = "/Sounds/Bässe";
    // The lists are deliberately shorter than six: one text, two sort orders, one checksum. Saving
    // has to fill the remaining places.
    changed.columnSetTexts = {"7 0 152 1 135 "};
    changed.columnSetSortOrders = {0, 3};
    changed.columnSetChecksums = {-5};
    saveBrowserSettings();

    EXPECT_EQ(readUInt("SNDNumSoundPaths"), 2u);
    std::string text;
    ASSERT_TRUE(Registry::readString("SNDSoundPath 2", "", text, 0));
    EXPECT_EQ(text, (folder / "extra" / "b").string());
    // The settings are numbered from 1, so name 6 is the last set, which was not given a text. An
    // empty answer instead of the fallback "x" shows that the empty text was really stored.
    ASSERT_TRUE(Registry::readString("Browser ColumSet Name 6", "x", text, 0));
    EXPECT_EQ(text, "");
    int32_t checksum = 1;
    // The checksum is read as a signed number, since -5 was saved.
    ASSERT_TRUE(Registry::readInt("Browser ColumSet CheckSum 1", 0, checksum, 0));
    EXPECT_EQ(checksum, -5);

    // The restart puts the layout back to its defaults, so the values checked from here on can
    // come only from the stores.
    restart();
    initContentFolders();
    EXPECT_EQ(getContentPathCount(kContentSounds), 2);
    EXPECT_EQ(getWorkFolder(kContentSounds), folder / "work");
    EXPECT_EQ(getDisplayQueryNumKind(), 4u);
    EXPECT_EQ(layout.splitterPosition, 300);
    EXPECT_EQ(layout.programListMode, 1);
    EXPECT_EQ(layout.paths[2], "/Sounds/Bässe");
    // The one given text is back in first place, and the other five places hold the empty texts
    // that saving filled in.
    EXPECT_EQ(layout.columnSetTexts, (std::vector<std::string>{"7 0 152 1 135 ", "", "", "", "", ""}));
    EXPECT_EQ(layout.columnSetSortOrders, (std::vector<int32_t>{0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(layout.columnSetChecksums, (std::vector<int32_t>{-5, 0, 0, 0, 0, 0}));

    // Every content start loads the record again and appends six more column sets.
    initContentFolders();
    // restart() had emptied the lists, so the start after it gave 6 sets and this one makes 6 + 6
    // = 12. Index 6 is therefore the first set once more.
    EXPECT_EQ(layout.columnSetTexts.size(), 12u);
    EXPECT_EQ(layout.columnSetTexts[0], "7 0 152 1 135 ");
    EXPECT_EQ(layout.columnSetTexts[6], "7 0 152 1 135 ");
}

TEST_F(ContentFolders, ProductsThatCannotBeAskedGiveNoContent) {
    // Handles without a communicator or product id are skipped, as is one whose questions fail.
    EXPECT_TRUE(
        collectContentProducts({OV::PA::ProductHandle{}, OV::PA::ProductHandle{nullptr, {}}}).empty());
    // No communicator has been set up in this test, so the start finds the factory content and
    // nothing at index 1.
    initContentFolders();
    EXPECT_TRUE(getOtherProductNames().empty());
    EXPECT_EQ(contentAt(1), nullptr);
    // Without product administration's answer the install folder stays unknown.
    EXPECT_TRUE(getProductInstallFolder().empty());
}

// Product administration as a table: the program's own product and two content products, without an
// engine behind it.
class ContentProductsCommunicator : public OV::PA::StaticCommunicator {
public:
    // One row of the table. An empty content path stands for a product whose content folder cannot
    // be read.
    struct Product {
        OV::PA::SNPID number;
        std::string id;
        std::string name;
        fs::path install, content;
        bool nativeContent;
    };
    // Filled by the test before the communicator is handed over. The lookups below return pointers
    // into this vector, so it must not be changed while one is in use.
    std::vector<Product> products;

    // These four answer success without doing anything, so that the initialisation gets past them
    // with no engine present.
    OV::PA::eError connect() override { return OV::PA::ErrorNone; }
    OV::PA::eError disconnect() override { return OV::PA::ErrorNone; }
    OV::PA::eError initEngine() override { return OV::PA::ErrorNone; }
    OV::PA::eError checkEngineVersion(const OV::GP::Version&) override { return OV::PA::ErrorNone; }
    OV::PA::eError getInstalledOrDetectedProduct(OV::PA::SNPID number, OV::PA::ProductHandle& product,
                                                 bool) override {
        for (const Product& p : products)
            if (p.number == number) {
                // The handle carries a plain pointer to this object, so the communicator has to
                // outlive the handles it gives out.
                product = OV::PA::ProductHandle(this, OV::RD3::toUPID(p.id));
                return OV::PA::ErrorNone;
            }
        return OV::PA::ErrorProductNotFound;
    }
    OV::PA::eError getRelevantProducts(uint32_t, const OV::GP::Version&,
                                       std::vector<OV::PA::ProductHandle>& out, bool) override {
        // Lists every product except the program's own, number 140. Products without usable
        // content are left in on purpose, since dropping them is the job of the code under test.
        out.clear();
        for (const Product& p : products)
            if (p.number != OV::PA::SNPID(std::string("140"))) out.emplace_back(this, OV::RD3::toUPID(p.id));
        return OV::PA::ErrorNone;
    }
    // Finds a row by its product id, or gives null for an unknown one, which the callers turn into
    // ErrorProductNotFound without touching their output.
    const Product* find(const OV::PA::UPID& id) const {
        for (const Product& p : products)
            if (OV::RD3::toUPID(p.id) == id) return &p;
        return nullptr;
    }
    OV::PA::eError productGetInstallDir(const OV::PA::UPID& id, uint32_t, fs::path& folder) override {
        const Product* p = find(id);
        if (!p) return OV::PA::ErrorProductNotFound;
        // An empty install folder is still a success here, unlike an empty content folder in
        // productGetContentDir.
        folder = p->install;
        return OV::PA::ErrorNone;
    }
    OV::PA::eError productGetContentDir(const OV::PA::UPID& id, fs::path& folder) override {
        const Product* p = find(id);
        // An unknown product and one without a content folder give the same error, which is how
        // "Lost Pads" fails although it is in the table.
        if (!p || p->content.empty()) return OV::PA::ErrorProductNotFound;
        folder = p->content;
        return OV::PA::ErrorNone;
    }
    OV::PA::eError productGetProductName(const OV::PA::UPID& id, std::string& name) override {
        const Product* p = find(id);
        if (!p) return OV::PA::ErrorProductNotFound;
        name = p->name;
        return OV::PA::ErrorNone;
    }
    OV::PA::eError productHasNativeContent(const OV::PA::UPID& id, uint32_t, const OV::GP::Version&,
                                           bool& has) override {
        const Product* p = find(id);
        if (!p) return OV::PA::ErrorProductNotFound;
        has = p->nativeContent;
        return OV::PA::ErrorNone;
    }
};

TEST_F(ContentFolders, ProductAdministrationGivesTheOwnFoldersAndOtherProductsContent) {
    // Made with new and not deleted in this test; productAdminInit receives the pointer further
    // down.
    auto* communicator = new ContentProductsCommunicator;
    const fs::path own = makeFolder("own-content");
    const fs::path bass = makeFolder("bass-content");
    // Four products, of which one should be listed as other content. "Halvion" is the program's
    // own, "Drum Loops" has no native content, and "Lost Pads" has no content folder, so "Bass
    // Library" remains.
    communicator->products = {
        {OV::PA::SNPID(std::string("140")), "a0000000-0000-4000-8000-000000000140", "Halvion",
         folder / "programs", own, true},
        {OV::PA::SNPID(0x0a5u), "a0000000-0000-4000-8000-0000000000a5", "Bass Library", {}, bass, true},
        // Content of another kind, and a product whose content folder cannot be read: neither is listed.
        {OV::PA::SNPID(0x0a6u),
         "a0000000-0000-4000-8000-0000000000a6",
         "Drum Loops",
         {},
         makeFolder("d"),
         false},
        {OV::PA::SNPID(0x0a7u), "a0000000-0000-4000-8000-0000000000a7", "Lost Pads", {}, {}, true},
    };
    ASSERT_EQ(OV::PA::productAdminInit(communicator, nullptr), OV::PA::ErrorNone);
    // The number matches the first row of the table; it is what ties the running program to its
    // own entry.
    PresetManagerDB::setProductSnpidText("140");

    fs::path install, content;
    EXPECT_TRUE(getOwnProductFolders(install, content));
    EXPECT_EQ(install, folder / "programs");
    EXPECT_EQ(content, own);
    EXPECT_EQ(collectContentProducts(),
              (std::vector<std::pair<std::string, fs::path>>{{"Bass Library", bass}}));

    initContentFolders();
    EXPECT_EQ(getProductInstallFolder(), folder / "programs");
    fs::path root;
    // A further name for the factory content, besides null and the product's name.
    ASSERT_NE(findContent("FactorySoundContent"), nullptr);
    ASSERT_TRUE(findContent("FactorySoundContent")->getRoot(root));
    EXPECT_EQ(root, own) << "the factory content is the product's own content folder";
    EXPECT_EQ(getOtherProductNames(), std::vector<std::string>{"Bass Library"});
    // Index 0 is the factory content, so the first other product comes at 1.
    ASSERT_NE(contentAt(1), nullptr);
    ASSERT_TRUE(contentAt(1)->getRoot(root));
    EXPECT_EQ(root, bass);

    // A product number product administration does not know: the own folders stay unknown.
    PresetManagerDB::setProductSnpidText("141");
    // 141 is not in the table, so the lookup fails. The install path below still holds the value
    // from the earlier successful call.
    EXPECT_FALSE(getOwnProductFolders(install, content));
    EXPECT_EQ(install, folder / "programs") << "outputs untouched";
    EXPECT_EQ(OV::PA::productAdminShutdown(), OV::PA::ErrorNone);
    // The product number, like product administration itself, is shared by the whole process, so
    // both are put back for the tests that follow.
    PresetManagerDB::setProductSnpidText("");
}

TEST(ColumnSetChecksum, SumsEachColumnWeightedByItsPosition) {
    // With no columns the sum is the bare starting value, and the null pointer is not followed.
    EXPECT_EQ(computeColumnSetChecksum(0, nullptr), 65536u);
    // The expected sums are worked out from these fields: 2 x the first text's length, 4 x the
    // width, 5 x the last field and 3 x the second text's length. "Name" gives 2 x 4 = 8, 152
    // gives 608 and "doc_name" gives 3 x 8 = 24; a null text adds 0.
    const BrowserColumn columns[] = {{"Name", "doc_name", 152, 1}, {"Rating", nullptr, 56, 1}};
    // 1 x (8 + 608 + 5 + 24) + 2 x (12 + 224 + 5 + 0)
    EXPECT_EQ(computeColumnSetChecksum(1, columns), 65536u + 645u);
    EXPECT_EQ(computeColumnSetChecksum(2, columns), 65536u + 645u + 482u);
    // Four times 0x40000000 is 2 to the power of 32, which wraps to 0 in 32 bits, so the column
    // adds nothing and the starting value remains. The null texts count as empty.
    const BrowserColumn wide[] = {{nullptr, nullptr, 0x40000000u, 0}};
    EXPECT_EQ(computeColumnSetChecksum(1, wide), 65536u);
}

TEST(ColumnSetRegistration, TheLastValidSetOfAKindIsKept) {
    // These arrays are static because a registered set keeps the pointer, and the registration
    // outlasts the test. Records that went out of scope would leave it dangling.
    static const BrowserColumn first[] = {{"Name", "doc_name", 152, 1}, {"Rating", nullptr, 56, 1}};
    static const BrowserColumn second[] = {{"Author", nullptr, 128, 1}};
    // Registrations are shared by the process. The test relies on 41 being free for it to use and
    // on 42 never being registered, as it expects to find no set there.
    constexpr int32_t kind = 41;
    ASSERT_TRUE(registerColumnSet(kind, 2, first, 1));
    ASSERT_TRUE(registerColumnSet(kind, 1, second, 0));
    struct Rejected {
        int32_t count;
        const BrowserColumn* columns;
    };
    // No columns, a negative count and a null pointer are each refused, and the set registered
    // last must come through unchanged.
    for (const Rejected& r : {Rejected{0, first}, Rejected{-1, first}, Rejected{2, nullptr}}) {
        EXPECT_FALSE(registerColumnSet(kind, r.count, r.columns, 1)) << r.count;
        const ColumnSet* set = findColumnSet(kind);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->columns, second) << "the records themselves, not a copy";
        EXPECT_EQ(set->count, 1);
        // The refused calls pass 1 as the sort column, so the 0 here shows that they did not
        // overwrite even this field.
        EXPECT_EQ(set->defaultSortColumn, 0);
        EXPECT_EQ(set->checksum, computeColumnSetChecksum(1, second));
    }
    EXPECT_EQ(findColumnSet(kind + 1), nullptr);
    ASSERT_FALSE(registerColumnSet(kind + 1, 0, first, 0));
    EXPECT_EQ(findColumnSet(kind + 1), nullptr) << "a rejected first registration makes no set";
}

} // namespace
} // namespace OV::SND::TESTS
