/*
 * Checks module, bank, controller and automation items: what a new one contains, which bytes it
 * writes, and what remains after a failed read. Whole items go through writeOut and readInto,
 * while dataBytes and readData handle controller data alone, without the document around it.
 * Expected builds the byte sequences by hand, both to compare with written data and to find places
 * in a document to forge.
 */
#include "DocumentBuilder.h"

#include "ov-sound/AutomationParameters_SOUND.h"
#include "ov-sound/ControllerAssignments_SOUND.h"
#include "ov-sound/Module_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"
#include "ov-sound/VersionField_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

// Little-endian words, floats and wide strings, the way the stream writes them.
struct Expected {
    Bytes bytes;
    // Low byte first, so 74 becomes 4A 00 00 00. The reference returned lets calls chain in stream
    // order.
    Expected& word(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Stores the bit pattern of the float, not a converted number: 0.25f is written as the word
    // 0x3E800000.
    Expected& real(float f) { return word(std::bit_cast<uint32_t>(f)); }
    // The count in front is in characters, not bytes, and each character takes two bytes: "P"
    // becomes 01 00 00 00 50 00. An empty text is only its zero count.
    Expected& text(const std::string& ascii) {
        word(static_cast<uint32_t>(ascii.size()));
        for (char c : ascii) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(0);
        }
        return *this;
    }
};

// The position after writing is the number of bytes written. They are copied out because the
// storage ends with this function.
Bytes dataBytes(const ControllerAssignmentData& data) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 256, 1.0f);
    EXPECT_TRUE(data.write(stream));
    const uint8_t* p = stream.memoryStorage.data();
    return Bytes(p, p + stream.memoryStorage.tell64());
}

// A false answer does not mean data is unchanged: pages completed before the failure stay in it.
bool readData(ControllerAssignmentData& data, const Bytes& bytes) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return data.read(stream);
}

class ModuleItems : public ::testing::Test {
protected:
    // The tests create items by class id through the installed factory, so one has to be in place
    // first.
    void SetUp() override { installFactory(); }
};

} // namespace

TEST_F(ModuleItems, FactoryMakesTheClassesWithTheirBases) {
    // The last two rows name 115, the SubtreeItem row, as their base; the casts to SubtreeItem at
    // the end of this test rely on that.
    const struct {
        uint32_t classId;
        const char* name;
        uint32_t base;
    } cases[] = {{122, "Module", 106},
                 {123, "ModuleBank", 1},
                 {121, "ControllerAssignments", 1},
                 {120, "AutomationParameters", 1},
                 {115, "SubtreeItem", 1},
                 {116, "EncryptionItem", 115},
                 {117, "AppSpecific", 115}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = getItemFactory().create(c.classId, kItemMagic);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getClassName(), c.name);
        EXPECT_TRUE(item->isClass(c.classId, kItemMagic));
        EXPECT_TRUE(item->isClass(c.base, kItemMagic));
        EXPECT_TRUE(item->isClass(ClassItem, kItemMagic));
        EXPECT_EQ(item->clone()->getClassName(), c.name);
    }
    EXPECT_TRUE(getItemFactory().create(ClassSubtreeItem, kItemMagic)->clone() != nullptr);
    // The created item is a temporary that lives until the end of the statement, long enough for
    // the question. A plain subtree starts packed, an AppSpecific one does not.
    EXPECT_TRUE(static_cast<SubtreeItem&>(*getItemFactory().create(ClassSubtreeItem, kItemMagic)).isPacked());
    EXPECT_FALSE(
        static_cast<SubtreeItem&>(*getItemFactory().create(ClassAppSpecific, kItemMagic)).isPacked());
}

TEST_F(ModuleItems, ANewModuleHoldsItsStateSubtreeAndRoundTrips) {
    Module module;
    // A new module already has its two parts: sound information under key 0 and the state subtree
    // under key 1, with a binary chunk as the state's first child.
    EXPECT_EQ(keysOf(module), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(module.getChildren().get(0)->getClassId(), ClassSoundInfoItem);
    const Item* state = module.getChildren().get(1);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getClassId(), ClassEncryptionItem);
    ASSERT_EQ(keysOf(*state), std::vector<uint32_t>{0});
    EXPECT_EQ(state->getChildren().get(0)->getClassId(), ClassBinaryChunkItem);

    module.authoringApplication = 31;
    module.authoringApplicationVersion = OV::GP::Version(3, 2, 1, 9);
    module.moduleWord = 0xA5A5;
    const auto [code, document] = writeOut(module);
    ASSERT_EQ(code, ResultSuccess);
    Module back;
    ASSERT_EQ(readInto(back, document), ResultSuccess);
    EXPECT_EQ(back.authoringApplication, 31u);
    EXPECT_EQ(versionText(back.authoringApplicationVersion, 4), "3.2.1.9");
    EXPECT_EQ(back.moduleWord, 0xA5A5u);
    // Writing the read module again must give the same bytes, which also covers content not
    // compared field by field above.
    EXPECT_EQ(writeOut(back).second, document);
}

TEST_F(ModuleItems, ModuleBanksHoldModulesAndCopiesLoseTheName) {
    ModuleBank bank;
    bank.name = "Drums";
    // addChild takes the owning pointer by reference, so it must be declared as a pointer to Item.
    // When the bank refuses a child, the caller's pointer still owns it, as the second item shows.
    std::unique_ptr<Item> module = std::make_unique<Module>();
    EXPECT_TRUE(bank.addChild(module));
    std::unique_ptr<Item> other = std::make_unique<ControllerAssignments>();
    EXPECT_FALSE(bank.addChild(other));
    EXPECT_NE(other, nullptr);
    // Only cloning drops the name; writing and reading keep it, as the rest of the test checks.
    EXPECT_EQ(static_cast<ModuleBank&>(*bank.clone()).name, "");
    const auto [code, document] = writeOut(bank);
    ASSERT_EQ(code, ResultSuccess);
    ModuleBank back;
    ASSERT_EQ(readInto(back, document), ResultSuccess);
    EXPECT_EQ(back.name, "Drums");
    EXPECT_EQ(back.getNumChildren(), 1u);
}

TEST_F(ModuleItems, ControllerDataHasItsLayout) {
    ControllerAssignmentData data;
    ControllerPage page{"P", {}};
    page.assignments.push_back({"Cutoff", 0.25f, 0.75f, 3, 74});
    page.assignments.push_back({ControllerAssignment::kAutoName, 0.0f, 1.0f, 0, 1});
    data.pages.push_back(page);
    // First come the data version and the page count, then for the page its version, its
    // assignment count and its name. The count stands before the name. Each assignment has its own
    // version, then name, minimum, maximum and two words, the last being the host index.
    Expected expected;
    expected.word(1).word(1).word(1).word(2).text("P");
    expected.word(1).text("Cutoff").real(0.25f).real(0.75f).word(3).word(74);
    expected.word(1).text("<{[autoname]}>").real(0.0f).real(1.0f).word(0).word(1);
    const Bytes bytes = dataBytes(data);
    EXPECT_EQ(bytes, expected.bytes);

    // Reading appends to the pages held.
    ControllerAssignmentData back;
    ASSERT_TRUE(readData(back, bytes));
    ASSERT_TRUE(readData(back, bytes));
    ASSERT_EQ(back.pages.size(), 2u);
    EXPECT_EQ(back.pages[1].assignments[0].name, "Cutoff");
    EXPECT_EQ(back.pages[1].assignments[0].hostIndex, 74u);
    // Writing the first held page alone gives the original bytes, so the second read added a page
    // without touching the first.
    EXPECT_EQ(dataBytes(ControllerAssignmentData{{back.pages[0]}}), bytes);

    // A new assignment's values.
    const ControllerAssignment fresh;
    EXPECT_EQ(fresh.minimum, 0.0f);
    EXPECT_EQ(fresh.maximum, 1.0f);
}

TEST_F(ModuleItems, BadControllerDataKeepsTheCompletedPages) {
    // The header announces two pages but only page A follows. Page B, appended next, announces two
    // assignments and its second one has version 2. The read drops B whole, including its valid
    // first assignment, and keeps A.
    Expected good;
    good.word(1).word(2).word(1).word(1).text("A");
    good.word(1).text("a").real(0).real(1).word(0).word(0);
    Expected secondPageBad = good;
    secondPageBad.word(1).word(2).text("B");
    secondPageBad.word(1).text("b").real(0).real(1).word(0).word(0);
    secondPageBad.word(2).text("c").real(0).real(1).word(0).word(0);
    ControllerAssignmentData data;
    EXPECT_FALSE(readData(data, secondPageBad.bytes));
    ASSERT_EQ(data.pages.size(), 1u);
    EXPECT_EQ(data.pages[0].name, "A");

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // None of these completes a page, so nothing may be kept. The cut-short case loses three bytes
    // of the last word of page A, which leaves even its first page unfinished.
    const Case cases[] = {
        {"data version 2", Expected().word(2).word(0).bytes},
        {"page version 0", Expected().word(1).word(1).word(0).word(0).text("").bytes},
        {"page count beyond the bytes", Expected().word(1).word(0xFFFFFFFF).bytes},
        {"assignment count beyond the bytes",
         Expected().word(1).word(1).word(1).word(0x10000000).text("").bytes},
        {"cut short", Bytes(good.bytes.begin(), good.bytes.end() - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerAssignmentData fresh;
        EXPECT_FALSE(readData(fresh, c.bytes));
        EXPECT_TRUE(fresh.pages.empty());
    }

    // Inside the item, a failure answers 8.
    ControllerAssignments item;
    item.data.pages.push_back({"X", {{"x", 0, 1, 1, 1}}});
    auto [code, document] = writeOut(item);
    ASSERT_EQ(code, ResultSuccess);
    ControllerAssignments back;
    ASSERT_EQ(readInto(back, document), ResultSuccess);
    EXPECT_EQ(back.data.pages.at(0).assignments.at(0).name, "x");
    // The page count sits after the own-data versions; forge it far beyond the frame.
    const Bytes countBytes = Expected().word(1).word(1).word(1).text("X").bytes; // from the page count
    auto at = std::search(document.begin(), document.end(), countBytes.begin(), countBytes.end());
    ASSERT_NE(at, document.end());
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(&*at, &huge, 4);
    ControllerAssignments forged;
    EXPECT_EQ(readInto(forged, document), ResultReadWriteFailed);
}

TEST_F(ModuleItems, AutomationEntriesRoundTripInOrder) {
    AutomationParameters item;
    const AutomationEntry fresh;
    // Comparing bits requires the exact values: 0x00800000 is the smallest positive normal float
    // and 0x7F7FFFFF the largest finite one.
    EXPECT_EQ(std::bit_cast<uint32_t>(fresh.first), 0x00800000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(fresh.second), 0x7F7FFFFFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(fresh.third), 0x00800000u);
    item.entries.push_back(fresh);
    item.entries.push_back({"Filter", "Cutoff", -1.5f, 2.5f, 0.125f});
    const auto [code, document] = writeOut(item);
    ASSERT_EQ(code, ResultSuccess);
    AutomationParameters back;
    ASSERT_EQ(readInto(back, document), ResultSuccess);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(std::bit_cast<uint32_t>(back.entries[0].second), 0x7F7FFFFFu);
    EXPECT_EQ(back.entries[1].firstText, "Filter");
    EXPECT_EQ(back.entries[1].secondText, "Cutoff");
    EXPECT_EQ(back.entries[1].third, 0.125f);
    EXPECT_EQ(writeOut(back).second, document);

    // The second entry's version word: 2 stops the read with the first entry kept.
    const Bytes second = Expected().word(1).text("Filter").bytes;
    Bytes bad = document;
    auto at = std::search(bad.begin(), bad.end(), second.begin(), second.end());
    ASSERT_NE(at, bad.end());
    *at = 2;
    AutomationParameters partial;
    EXPECT_EQ(readInto(partial, bad), ResultReadWriteFailed);
    EXPECT_EQ(partial.entries.size(), 1u);
}
