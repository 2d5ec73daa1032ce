// Resource managers: manager tables, use counts, picture properties from tables and pixels, resource
// references, and the resource manager's open, close and table loading.
#include "ZglTestSupport.h"

#include "gp/LocalizedStrings_GP.h"
#include "gp/MemoryStream_GP.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::registerBytes;

// The stream is written from position 0, so the position after writeTable() is also the table's
// length. The bytes are copied into the returned string because the stream, a local, is gone once
// the function returns.
std::string writtenTable(DETAIL::ResourceManagerBase<DETAIL::PictureEntry>& manager) {
    GP::MemoryStream stream;
    stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256);
    EXPECT_TRUE(manager.writeTable(stream));
    const auto size = static_cast<size_t>(stream.memoryStorage.getPosition());
    return std::string(reinterpret_cast<const char*>(stream.memoryStorage.data()), size);
}

// The stream reads straight from a given buffer, so bytes has to stay alive for the whole call.
// The manager's own answer is passed on unchecked, which lets callers test failing tables as well.
bool readTable(DETAIL::ResourceManagerBase<DETAIL::PictureEntry>& manager, const std::string& bytes) {
    GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return manager.readTable(stream);
}

// A "PM" record: alpha, orientation, frame count, inset flags, insets top, bottom, left, right.
Bytes& pictureRecord(Bytes& b, uint8_t alpha, uint32_t orientation, uint32_t frames, uint32_t flags,
                     int32_t top = 0, int32_t bottom = 0, int32_t left = 0, int32_t right = 0) {
    // These are the 33 bytes that follow an id: four for the leading 1, one for alpha, twelve for
    // orientation, frame count and flags, and sixteen for the insets. The caller writes the id
    // first. The same Bytes comes back, so further fields can be chained.
    return b.u32(1)
        .u8(alpha)
        .u32(orientation)
        .u32(frames)
        .u32(flags)
        .i32(top)
        .i32(bottom)
        .i32(left)
        .i32(right);
}

TEST(ManagerTable, PictureAndFontTablesHaveTheirSizesAndRoundTrip) {
    PictureManager pictures;
    // The ids are deliberately unsorted, and the fields are derived from the id so that a record
    // landing under the wrong id shows up. Id 7 gets 7 frames, horizontal stretching because it is
    // odd, and a left inset of 8.
    for (uint32_t id : {7u, 3u, 250u, 12u}) {
        auto entry = pictures.createEntry();
        entry->setFrameCount(id);
        entry->setStretchHorizontal(id % 2 == 1);
        entry->setInsetLeft(static_cast<int32_t>(id) + 1);
        pictures.entries.emplace(id, std::move(entry));
    }
    const std::string table = writtenTable(pictures);
    // The header takes 8 bytes, a version and a count, and a record is its 4-byte id plus 33
    // bytes, so four entries make 8 + 4 * 37 = 156 bytes.
    EXPECT_EQ(table.size(), 8u + 4u * (4u + 33u));
    // Ascending ids: the first record names id 3.
    EXPECT_EQ(static_cast<uint8_t>(table[8]), 3);

    PictureManager again;
    ASSERT_TRUE(readTable(again, table));
    ASSERT_EQ(again.entries.size(), 4u);
    const DETAIL::PictureEntry* e = again.findEntry(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->frameCount, 7u);
    // Horizontal stretching is the flag of value 2. It is the one set here, because the loop above
    // asked for no vertical stretching.
    EXPECT_EQ(e->stretchFlags, 2u);
    EXPECT_EQ(e->insetLeft, 8);
    // A table entry states its alpha itself, so after reading the flag that leaves the decision to
    // the pixels is off.
    EXPECT_FALSE(e->alphaFromImage);
    // Comparing the bytes of a second writing also covers the fields and the three entries that
    // are not looked at one by one.
    EXPECT_EQ(writtenTable(again), table);

    FontManager fonts(&pictures);
    GP::MemoryStream stream;
    stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 64);
    ASSERT_TRUE(fonts.writeTable(stream));
    // A manager without entries still writes the version and the count, which are the 8 bytes
    // expected here.
    EXPECT_EQ(stream.memoryStorage.getPosition(), 8u);
    // A font record is two words, the id and one more, so this table is 8 + 2 * 8 = 24 bytes long
    // with ids 5 and 9 in ascending order. The order matters because the written table is compared
    // with it byte for byte.
    const std::string fontTable = Bytes{}.u32(3).i32(2).u32(5).u32(0).u32(9).u32(0).data;
    GP::MemoryStream in;
    in.memoryStorage.openBuffer(GP::IStorage::ModeRead, fontTable.data(), fontTable.size());
    ASSERT_TRUE(fonts.readTable(in));
    EXPECT_EQ(fonts.entries.size(), 2u);
    GP::MemoryStream out;
    out.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 64);
    fonts.writeTable(out);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(out.memoryStorage.data()), out.memoryStorage.getPosition()),
        fontTable);
}

TEST(ManagerTable, OldVersionsReadAsEmptyAndShortTablesFail) {
    // A valid table with ids 4 and 5 serves as the base for two cases: one reads it whole, the
    // other drops its last byte.
    Bytes full;
    full.u32(3).i32(2).u32(4);
    pictureRecord(full, 1, 1, 2, 0);
    full.u32(5);
    pictureRecord(full, 0, 2, 3, 0);
    // Result and entry count are checked apart because a failed read does not empty the manager.
    // With the last byte missing the read answers false, yet both entries are there. Version 2 and
    // a count of -5 are the opposite: the read succeeds and adds nothing. A count of 1000000000
    // with no record behind it has to fail without any entry being made.
    struct Case {
        const char* what;
        std::string bytes;
        bool result;
        size_t entries;
    } cases[] = {
        {"version 2 with records behind", Bytes{}.u32(2).i32(1).u32(4).raw(std::string(33, '\1')).data, true,
         0},
        {"whole table", full.data, true, 2},
        {"second record cut short", full.data.substr(0, full.data.size() - 1), false, 2},
        {"count beyond the records", Bytes{}.u32(3).i32(1000000000).data, false, 0},
        {"no count", Bytes{}.u32(3).data.substr(0, 4) + "\1", false, 0},
        {"empty", "", false, 0},
        {"negative count", Bytes{}.u32(3).i32(-5).data, true, 0},
    };
    for (const Case& c : cases) {
        // A new manager for each case keeps the entries of one table from being counted for the
        // next.
        PictureManager pictures;
        EXPECT_EQ(readTable(pictures, c.bytes), c.result) << c.what;
        EXPECT_EQ(pictures.entries.size(), c.entries) << c.what;
    }
}

// The pictures are registered while the fixture is constructed, before the test body runs, so a
// test can put their ids into a table of its own. The two differ in their alpha byte, 0x80 against
// 0xFF, which is what the alpha detection has to tell apart.
class PictureManagerTest : public ::testing::Test {
protected:
    // A 4 × 6 picture whose pixels are half transparent.
    uint32_t translucent = registerBytes("PICTURE", TESTS::solidTga(4, 6, 0x80FF0000));
    uint32_t opaque = registerBytes("PICTURE", TESTS::solidTga(3, 3, 0xFF00FF00));
};

TEST_F(PictureManagerTest, UseCountsKeepAndFreeAndTheTableAlphaBeatsThePixels) {
    Bytes table;
    table.u32(3).i32(1).u32(translucent);
    // Alpha is 0 here although the pixels are half transparent, so the table and the pixels
    // disagree on purpose. The rest is orientation 1, two frames, flags 3 and the insets top 1,
    // bottom 2, left 1, right 1.
    pictureRecord(table, 0, 1, 2, 3, 1, 2, 1, 1);
    const uint32_t tableId = registerBytes("PM", table.data);
    ResourceManager manager;
    ASSERT_TRUE(manager.open(tableId, 0));
    PictureManager& pictures = *manager.pictureManager();

    UIA::Picture* first = pictures.acquire(translucent, 0);
    ASSERT_NE(first, nullptr);
    // A second acquire of the same id shares the loaded picture and raises its use count to 2. The
    // release after it therefore answers false, as one user is left, and the next one answers true
    // and frees the picture. The entry with its properties survives that.
    EXPECT_EQ(pictures.acquire(translucent, 0), first);
    EXPECT_FALSE(pictures.release(translucent));
    EXPECT_EQ(pictures.findEntry(translucent)->resource.get(), first);
    EXPECT_TRUE(pictures.release(translucent));
    EXPECT_EQ(pictures.findEntry(translucent)->resource, nullptr);

    // The picture was freed above, so this acquire loads it afresh. The properties checked below
    // must come from the entry again, not from the first picture object.
    UIA::Picture* again = pictures.acquire(translucent, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->hasAlpha) << "the table says copy, whatever the pixels say";
    EXPECT_TRUE(again->isOpaque());
    EXPECT_EQ(again->frameCount, 2u);
    // The picture is 6 rows high and holds 2 stacked frames, so a frame is 3 rows.
    EXPECT_EQ(again->frameHeight(), 3);
    EXPECT_EQ(again->stretchFlags, 3u);
    EXPECT_EQ(again->insetTop, 1);
    EXPECT_EQ(again->insetBottom, 2);
    // The table changes the alpha flag alone; the decoded pixels keep their alpha byte of 0x80.
    EXPECT_EQ(TESTS::pixel(*again, 0, 0), 0x80FF0000u);

    // Setters of the entry reach the loaded picture.
    pictures.findEntry(translucent)->setFrameCount(3);
    EXPECT_EQ(again->frameCount, 3u);
    EXPECT_TRUE(pictures.release(translucent));
    manager.close();
}

TEST_F(PictureManagerTest, PicturesNoTableListsTakeDefaultsAndTheirAlphaFromThePixels) {
    ResourceManager manager;
    // An id of 0 stands for no table, so the manager opens with no entries and acquire() has to
    // make them as it goes.
    ASSERT_TRUE(manager.open(0, 0));
    PictureManager& pictures = *manager.pictureManager();
    struct Case {
        uint32_t id;
        bool alpha;
    } cases[] = {{translucent, true}, {opaque, false}};
    for (const Case& c : cases) {
        UIA::Picture* p = pictures.acquire(c.id, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->hasAlpha, c.alpha) << c.id;
        EXPECT_EQ(p->orientation, 1u);
        EXPECT_EQ(p->frameCount, 0u);
        EXPECT_EQ(p->stretchFlags, 0u);
        EXPECT_TRUE(p->isOpaque());
        const DETAIL::PictureEntry* entry = pictures.findEntry(c.id);
        // Loading settles the question: the alpha found in the pixels is stored in the entry, and
        // alphaFromImage is switched off so that later loads use the stored value.
        EXPECT_FALSE(entry->alphaFromImage);
        EXPECT_EQ(entry->hasAlpha, c.alpha);
        // Decoded again later, the flag found the first time stays.
        EXPECT_TRUE(pictures.release(c.id));
        // This acquire counts as a use like any other although its pointer is not kept, so the
        // release on the next line has to balance it.
        EXPECT_EQ(pictures.acquire(c.id, 0)->hasAlpha, c.alpha);
        pictures.release(c.id);
    }
    // Releasing an id without an entry answers true, as though nothing were left in use, and must
    // not create an entry as a side effect.
    EXPECT_TRUE(pictures.release(12345)) << "never acquired";
    EXPECT_EQ(pictures.entries.count(12345), 0u);

    // Missing and undecodable pictures answer null and keep their entry for a later try.
    const uint32_t garbage = registerBytes("PICTURE", "not a picture at all");
    EXPECT_EQ(pictures.acquire(garbage, 0), nullptr);
    // A failed load counts no use, so a caller that got null has nothing to release.
    EXPECT_EQ(pictures.findEntry(garbage)->useCount, 0);
    EXPECT_EQ(pictures.acquire(39999, 0), nullptr);
    // Ids past the registry's 16 bits name nothing, never the picture of their low bits.
    EXPECT_EQ(pictures.acquire(translucent + 0x10000, 0), nullptr);
    manager.close();
}

// A strip of two stacked 4 x 3 frames, red over blue, with a one-pixel nine-part border; drawn again at
// 200 % in other colours (so a drawn picture tells itself from a resampled one), not at 150 %.
class ScaledPictureTest : public ::testing::Test {
protected:
    static constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF00FF00, grey = 0xFF808080;
    // The image holds both frames one below the other, so the first half of the pixels is the
    // upper frame. For strip(4, 3, red, blue) that is 24 pixels, 12 red followed by 12 blue, in an
    // image 4 wide and 6 high.
    static std::string strip(int32_t w, int32_t frameHeight, uint32_t top, uint32_t bottom) {
        std::vector<uint32_t> px(size_t(w) * frameHeight * 2, top);
        std::fill(px.begin() + ptrdiff_t(px.size() / 2), px.end(), bottom);
        return TESTS::tga(w, frameHeight * 2, px);
    }
    // Both drawings share one id and differ in the resource type. That is how the manager finds
    // the larger drawing for a picture it knows by id.
    static uint32_t registerStrip() {
        const uint32_t id = registerBytes("PICTURE", strip(4, 3, red, blue));
        TESTS::registerBytesAt("PICTURE200", id, strip(8, 6, green, grey));
        return id;
    }
    // The member id is initialised before SetUp() runs, so the strip is already registered when
    // its id goes into the table. A fatal failure here makes gtest skip the test body.
    void SetUp() override {
        Bytes table;
        table.u32(3).i32(1).u32(id);
        pictureRecord(table, 0, 1, 2, 3, 1, 1, 1, 1);
        ASSERT_TRUE(manager.open(registerBytes("PM", table.data), 0));
    }
    void TearDown() override { manager.close(); }
    uint32_t id = registerStrip();
    ResourceManager manager;
};

TEST_F(ScaledPictureTest, TheOwnersScaleTakesTheDrawnPictureOrResamplesTheHundredPercentOne) {
    PictureManager& pictures = *manager.pictureManager();
    UIA::Picture* shown = pictures.acquire(id, 0);
    ASSERT_NE(shown, nullptr);
    // A width of 0 marks the scales at which no larger pixels may exist. The list goes up, down
    // and up again, so that it also covers dropping the larger pixels and finding the drawn ones a
    // second time.
    struct Case {
        int32_t percent;
        int32_t width, frameHeight; // of the larger pixels; 0: none
        uint32_t top, bottom;       // every larger pixel of frame 0 and of frame 1
    } cases[] = {
        {200, 8, 6, green, grey}, // drawn at its size
        {150, 6, 5, red, blue},   // none drawn: 4.5 rows make 5, each frame on its own (no bleeding)
        {100, 0, 0, 0, 0},        // back to the picture alone
        {75, 0, 0, 0, 0},         // smaller sizes draw the 100 % pixels
        {200, 8, 6, green, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // The scale changes while shown is still held, so the manager has to update a picture in
        // use instead of replacing it.
        pictures.setScale(c.percent);
        EXPECT_EQ(pictures.scale(), c.percent);
        // The users keep their picture, with its own size, frames, insets and pixels at every scale.
        EXPECT_EQ(pictures.acquire(id, 0), shown);
        // This undoes the acquire made for the comparison above. Without it the use count would
        // grow with each case, and the release after the loop would not be the last one.
        pictures.release(id);
        EXPECT_EQ(shown->width, 4);
        EXPECT_EQ(shown->frameHeight(), 3);
        EXPECT_EQ(shown->insetTop, 1);
        EXPECT_EQ(TESTS::pixel(*shown, 0, 0), red);
        if (c.width == 0) {
            EXPECT_EQ(shown->scaled, nullptr);
            continue;
        }
        ASSERT_NE(shown->scaled, nullptr);
        EXPECT_EQ(shown->scaledPercent, c.percent);
        const UIA::Picture& large = *shown->scaled;
        ASSERT_EQ(large.width, c.width);
        // At 150 % a frame of 3 rows becomes 5, so the strip is 10 rows high. Scaling its 6 rows
        // as a whole would give 9 and put the border between the frames in the middle of a row.
        ASSERT_EQ(large.height, 2 * c.frameHeight);
        // The second frame starts at a whole larger frame.
        EXPECT_EQ(shown->scaledY(3), c.frameHeight);
        // Mismatches are added up, so a wrong picture gives a single failure with the number of
        // bad pixels rather than one failure per pixel.
        int64_t wrong = 0;
        for (int32_t y = 0; y < large.height; ++y)
            for (int32_t x = 0; x < large.width; ++x)
                if (TESTS::pixel(large, x, y) != (y < c.frameHeight ? c.top : c.bottom)) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_TRUE(pictures.release(id));

    // Loaded for the first time at a scale, and again after it was freed: with the pixels of that scale.
    UIA::Picture* again = pictures.acquire(id, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, 4);
    ASSERT_NE(again->scaled, nullptr);
    // The scale is still 200 from the last case. Green proves that the drawn strip was taken, as
    // resampling the small one would have given red.
    EXPECT_EQ(TESTS::pixel(*again->scaled, 0, 0), green);
    EXPECT_TRUE(pictures.release(id));
}

TEST_F(ScaledPictureTest, ResamplingKeepsStraightAlphaAndScalesOutsideTheRangeCountAsAHundred) {
    PictureManager& pictures = *manager.pictureManager();
    // Half transparent, no table entry: its alpha comes from the pixels.
    const uint32_t translucent = registerBytes("PICTURE", TESTS::solidTga(4, 4, 0x80FF0000));
    pictures.setScale(150);
    UIA::Picture* p = pictures.acquire(translucent, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 4);
    EXPECT_TRUE(p->hasAlpha);
    ASSERT_NE(p->scaled, nullptr);
    EXPECT_EQ(p->scaled->width, 6);
    // The red byte must stay FF beside an alpha of 80. Pixels left multiplied by their alpha would
    // read 0x80800000 instead.
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 2}, {5, 5}})
        EXPECT_EQ(TESTS::pixel(*p->scaled, x, y), 0x80FF0000u) << x << "," << y;
    for (const int32_t odd : {0, -5, 5000}) {
        // Going to 150 first gives the picture larger pixels again, so the null check below shows
        // that the odd value really removed them.
        pictures.setScale(150);
        pictures.setScale(odd);
        EXPECT_EQ(pictures.scale(), 100) << odd;
        EXPECT_EQ(p->scaled, nullptr) << odd;
    }
    EXPECT_TRUE(pictures.release(translucent));
    // At 100 the type carries no suffix, while other scales append their percentage, which matches
    // the type that registerStrip() uses for the larger strip.
    EXPECT_EQ(PictureManager::pictureType(100), "PICTURE");
    EXPECT_EQ(PictureManager::pictureType(200), "PICTURE200");
}

TEST_F(PictureManagerTest, ResourceManagerOpensLoadsAndCloses) {
    Bytes pm;
    pm.u32(3).i32(1).u32(opaque);
    pictureRecord(pm, 1, 2, 3, 0);
    const uint32_t pictureTable = registerBytes("PM", pm.data);
    const uint32_t fontTable = registerBytes("FM", Bytes{}.u32(3).i32(1).u32(77).u32(0).data);
    const uint32_t missing = 39998;

    ResourceManager manager;
    EXPECT_FALSE(manager.loadTables(pictureTable, 0)) << "closed";
    // A failed open must leave nothing behind: both managers stay null, whichever of the two
    // tables could not be found.
    EXPECT_FALSE(manager.open(missing, 0));
    EXPECT_EQ(manager.pictureManager(), nullptr);
    EXPECT_EQ(manager.fontManager(), nullptr);
    EXPECT_FALSE(manager.open(0, missing));
    EXPECT_EQ(manager.pictureManager(), nullptr);

    ASSERT_TRUE(manager.open(0, 0));
    PictureManager* pictures = manager.pictureManager();
    EXPECT_TRUE(pictures->entries.empty());
    // Opening again counts as success but ignores the ids it is given. The existing picture
    // manager stays in place, so pointers to it remain usable.
    EXPECT_TRUE(manager.open(pictureTable, fontTable)) << "already open";
    EXPECT_EQ(manager.pictureManager(), pictures);
    EXPECT_TRUE(pictures->entries.empty()) << "the second open reads no table";

    // With both ids 0 there is nothing to load, which loadTables() answers with false, whereas
    // open(0, 0) succeeded above.
    EXPECT_FALSE(manager.loadTables(0, 0));
    EXPECT_TRUE(manager.loadTables(pictureTable, 0));
    EXPECT_EQ(pictures->entries.size(), 1u);
    EXPECT_TRUE(manager.fontManager()->entries.empty());
    // One table that cannot be found is enough to fail the call, even though the other exists.
    EXPECT_FALSE(manager.loadTables(pictureTable, missing));
    EXPECT_TRUE(manager.loadTables(0, fontTable));
    EXPECT_EQ(manager.fontManager()->entries.count(77), 1u);
    EXPECT_EQ(pictures->findEntry(opaque)->frameCount, 3u);

    manager.close();
    EXPECT_FALSE(manager.isOpen());
    // Once closed, the manager hands out null, so the local pointer pictures is not used again and
    // the next check asks for the manager anew.
    EXPECT_EQ(manager.pictureManager(), nullptr);
    ASSERT_TRUE(manager.open(pictureTable, fontTable)) << "opens again";
    EXPECT_EQ(manager.pictureManager()->entries.size(), 1u);
    manager.close();
}

TEST(ResourceRef, SetResourceIdAcquiresAndReleases) {
    const uint32_t a = registerBytes("PICTURE", TESTS::solidTga(2, 2, 0xFF102030));
    const uint32_t b = registerBytes("PICTURE", TESTS::solidTga(2, 2, 0xFF405060));
    PictureManager pictures;
    pictures.open(0);
    DETAIL::ResourceRef<UIA::Picture, PictureManager> ref;
    // Without a manager the id is still remembered but nothing is acquired. The call after it with
    // the same id therefore has work to do and answers true.
    EXPECT_FALSE(ref.setResourceId(a, nullptr, 0)) << "no manager";
    EXPECT_EQ(ref.id, a);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(ref.setResourceId(a, &pictures, 0));
    ASSERT_NE(ref.get(), nullptr);
    EXPECT_EQ(pictures.findEntry(a)->useCount, 1);
    // The answer tells whether anything changed. Setting the id already held must not acquire
    // again, or the use count would reach 2 with a single holder.
    EXPECT_FALSE(ref.setResourceId(a, &pictures, 0)) << "held already";
    EXPECT_EQ(pictures.findEntry(a)->useCount, 1);
    // Changing the id gives back the old picture as well as taking the new one. As the reference
    // was the sole user of a, that picture is freed.
    EXPECT_TRUE(ref.setResourceId(b, &pictures, 0));
    EXPECT_EQ(pictures.findEntry(a)->useCount, 0);
    EXPECT_EQ(pictures.findEntry(a)->resource, nullptr);
    EXPECT_EQ(pictures.findEntry(b)->useCount, 1);
    EXPECT_TRUE(ref.setResourceId(0, &pictures, 0));
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(pictures.findEntry(b)->useCount, 0);

    // The record: version (ignored) and id.
    const std::string record = Bytes{}.u32(9).u32(b).data;
    GP::MemoryStream in;
    in.memoryStorage.openBuffer(GP::IStorage::ModeRead, record.data(), record.size());
    EXPECT_TRUE(ref.read(in));
    EXPECT_EQ(ref.id, b);
    EXPECT_EQ(ref.get(), nullptr) << "acquired only when attached";
}

TEST(ResourceManager, EmptyVariantTablesKeepEveryIdAndTablesMapByLanguage) {
    ResourceManager manager;
    // The language is one setting for the whole process, so it is saved here and put back at the
    // end. The checks in between are EXPECT ones, which do not leave the test early and skip that.
    const std::string saved = GP::languageCode();
    for (const char* language : {"", "DEU"}) {
        GP::setLanguageCode(language[0] != '\0' ? language : "ENG");
        for (uint32_t id : {0u, 1u, 100u, 0xFFFFFFFFu})
            EXPECT_EQ(manager.mapControlId(5, id), id);
    }
    // form 5: control 10 has a German variant 11 and a French one 12.
    manager.controlVariants[5][10] = {{"DEU", 11}, {"FRA", 12}};
    // A control of the active language takes over the id of its primary: in German 11 becomes 10,
    // while 10 itself and the French 12 become 0. English has no variant, so 10 stays and both
    // variants become 0. Control 13 is in no list and keeps its id.
    struct Case {
        const char* language;
        uint32_t control;
        uint32_t mapped;
    } cases[] = {
        {"DEU", 10, 0},  {"DEU", 11, 10}, {"DEU", 12, 0}, {"DEU", 13, 13},
        {"ENG", 10, 10}, {"ENG", 11, 0},  {"ENG", 12, 0},
    };
    for (const Case& c : cases) {
        GP::setLanguageCode(c.language);
        EXPECT_EQ(manager.mapControlId(5, c.control), c.mapped) << c.language << " " << c.control;
        // Variants belong to one form. Form 6 has none, so the same ids come back unchanged there.
        EXPECT_EQ(manager.mapControlId(6, c.control), c.control);
    }
    GP::setLanguageCode(saved.c_str());
}

TEST(ResourceManager, FormsOpenUnderTheirLanguageVariant) {
    const uint32_t form = registerBytes("FRM", "primary form");
    const uint32_t german = registerBytes("FRM", "german form");
    const std::string saved = GP::languageCode();
    GP::setLanguageCode("DEU");
    ResourceManager manager;
    // Four bytes are enough to tell the two forms apart, "prim" against "germ". The manager is
    // captured by reference, so variants added later count for the calls that follow.
    auto first = [&](uint32_t id, const char* type) {
        auto stream = manager.openResource(id, type);
        if (!stream) return std::string("<none>");
        std::string out(4, '\0');
        stream->read(out.data(), 4);
        return out;
    };
    EXPECT_EQ(first(form, "FRM"), "prim") << "empty variant table";
    manager.formVariants[form] = {{"DEU", german}};
    EXPECT_EQ(first(form, "FRM"), "germ");
    // Ids are looked up within a type: both forms are registered as FRM, so the same id finds
    // nothing as a PICTURE.
    EXPECT_EQ(first(form, "PICTURE"), "<none>");
    GP::setLanguageCode("FRA");
    // A variant list without the active language falls back to the primary form.
    EXPECT_EQ(first(form, "FRM"), "prim");
    GP::setLanguageCode(saved.c_str());
}

} // namespace
} // namespace OV::ZGL
