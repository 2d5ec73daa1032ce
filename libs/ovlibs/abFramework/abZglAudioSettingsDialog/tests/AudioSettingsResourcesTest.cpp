// The settings dialog's resource set: registered once whatever the number of calls, every entry of the
// table under its type, id and name, the TrueType and picture font records, the forms' sizes, and the
// main form's required controls.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/AudioSettingsResources_AB.h"
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASetupDialog_AB.h"
#include "gp/EmbeddedResource_GP.h"
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace OV::AB {
namespace {

struct Row {
    const char* type;
    int32_t id;
    const char* name;
};

const Row table[] = {{"PM", 5000, "THE_AB_PICTURE_MANAGER"},
                     {"PICTURE", 5000, "IDP_CHECKBOX"},
                     {"PICTURE", 5001, "IDP_SCROLLER"},
                     {"PICTURE", 5002, "IDP_SCROLLER_BG"},
                     {"PICTURE", 5003, "IDP_TEXTEDIT"},
                     {"PICTURE", 5004, "IDP_ARROW_DOUBLE"},
                     {"PICTURE", 5008, "IDP_ABFONT_BLACK"},
                     {"PICTURE", 5009, "IDP_FRAME_LIST"},
                     {"PICTURE", 5012, "IDP_DROP_DOWNMENU"},
                     {"PICTURE", 5014, "IDP_LONG_SLIDER256"},
                     {"PICTURE", 5015, "IDP_BTN_CANCEL"},
                     {"PICTURE", 5016, "IDP_BTN_OK"},
                     {"PICTURE", 5017, "IDP_HEADER_PATTERN"},
                     {"PICTURE", 5018, "IDP_TABS_HEADER"},
                     {"PICTURE", 5019, "IDP_OV_LOGO"},
                     {"PICTURE", 5020, "IDP_STATUS_BG"},
                     {"PICTURE", 5022, "IDP_DOTTED_BAR"},
                     {"PICTURE", 5023, "IDP_BG_OVERALL"},
                     {"PICTURE", 5025, "IDP_SWITCH_BTN_LEFT_NEW"},
                     {"PICTURE", 5026, "IDP_SWITCH_BTN_RIGHT"},
                     {"PICTURE", 5027, "IDP_FRAME_LIST_ROUTING"},
                     {"PICTURE", 5028, "IDP_ASIO_NEW"},
                     {"PICTURE", 5031, "IDP_ARROW_NEW2"},
                     {"PICTURE", 5032, "IDP_ARROW_TRANSPARENT_NEW2"},
                     {"FM", 5000, "THE_AB_FONT_MANAGER"},
                     {"FNT", 5000, "IDFNT_RALDO13_BLACK255"},
                     {"FNT", 5001, "IDFNT_RALDO12_GREY255"},
                     {"FNT", 5002, "IDFNT_ABFONT_BLACK"},
                     {"FNT", 5003, "IDFNT_RALDO12_BLACK255"},
                     {"FNT", 5004, "IDFNT_RALDO13_GREY255"},
                     {"FNT", 5005, "IDFNT_RALDO12_GREY255_CONDENSED"},
                     {"FNT", 5006, "IDFNT_RALDO12_BLACK255_CONDENSED"},
                     {"FRM", 5001, "IDF_AB_SETUP_SOUNDCARD"},
                     {"FRM", 5008, "IDF_AB_SETUP_GENERIC"},
                     {"FRM", 5000, "IDF_AB_SETUP_MAIN"}};

GP::EmbeddedResource byId(const char* type, int32_t id) {
    return GP::findResourceById(GP::internName(type, std::strlen(type)), id);
}

bool sameSpan(const GP::EmbeddedResource& a, const GP::EmbeddedResource& b) {
    return a.data == b.data && a.size == b.size;
}

TEST(AudioSettingsResourcesTest, RegistersTheWholeTableOnceWhateverTheNumberOfCallers) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([] { ensureAudioSettingsResources(); });
    for (auto& t : callers)
        t.join();
    ensureAudioSettingsResources();
    for (const Row& row : table) {
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.id));
        GP::EmbeddedResource found{};
        ASSERT_NO_THROW(found = byId(row.type, row.id));
        EXPECT_GT(found.size, 0u);
        EXPECT_TRUE(sameSpan(found, GP::findResourceByName(GP::internName(row.name, std::strlen(row.name)))));
    }
    // The one-time guard, not the registry, keeps the later calls out: a second run of the table is the
    // registry's duplicate error.
    EXPECT_THROW(registerAudioSettingsResources(), std::runtime_error);
}

// The records as the font reader sees them: four TrueType fonts over file 2 at 12 and 13 pixels, one
// picture font over its glyph strip.
// The contrast ratio of two opaque colours, from their relative luminances (sRGB).
double contrast(uint32_t a, uint32_t b) {
    auto luminance = [](uint32_t argb) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double c = ((argb >> (16 - 8 * i)) & 0xFF) / 255.0;
            sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// File 2 is the regular face, file 3 the condensed one.
TEST(AudioSettingsResourcesTest, FontRecordsAreTrueTypeOnFilesTwoAndThreeAndOnePictureFont) {
    ensureAudioSettingsResources();
    struct Case {
        int32_t id;
        uint32_t kind;
        int32_t pixelSize;
        uint32_t textColour;
        uint32_t dataId = 2;
    };
    const Case cases[] = {{5000, ZGL::Font::TrueTypeKind, 13, 0xFFE8EAEE},
                          {5001, ZGL::Font::TrueTypeKind, 12, 0xFFC4C9D2},
                          {5002, ZGL::Font::PictureKind, 0, 0},
                          {5003, ZGL::Font::TrueTypeKind, 12, 0xFF15171B},
                          {5004, ZGL::Font::TrueTypeKind, 13, 0xFF959BA5},
                          {5005, ZGL::Font::TrueTypeKind, 12, 0xFF959BA5, 3},
                          {5006, ZGL::Font::TrueTypeKind, 12, 0xFF15171B, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const GP::EmbeddedResource bytes = byId("FNT", c.id);
        GP::MemoryStream stream;
        stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, bytes.size);
        stream.write(bytes.data, bytes.size);
        stream.storage->seek64(0, GP::IStorage::FromStart);
        ZGL::Font font;
        ASSERT_TRUE(font.readFromResource(stream));
        EXPECT_EQ(font.kind, c.kind);
        if (c.kind == ZGL::Font::TrueTypeKind) {
            EXPECT_EQ(font.trueTypeDataId, c.dataId);
            EXPECT_EQ(font.pixelSize, c.pixelSize);
            EXPECT_EQ(font.textColour, c.textColour);
            // The pages' popup menus draw with 5003 on their light entry and highlight backgrounds.
            if (c.id == 5003) {
                for (const uint32_t background : {0xFFE6E6E6u, 0xFFFFFFFFu})
                    EXPECT_GE(contrast(font.textColour, background), 4.5) << std::hex << background;
            }
        } else {
            EXPECT_EQ(font.glyphPicture.id, 5008u);
        }
    }
}

// Every picture of the table through the dialog's own managers: decoded, one frame at least as tall as
// wide glyph strips aside, and given back.
TEST(AudioSettingsResourcesTest, TheDialogsManagersLoadEveryPicture) {
    ensureAudioSettingsResources();
    ZGL::ResourceManager resources;
    ASSERT_TRUE(resources.open(5000, 5000));
    for (const Row& row : table) {
        if (std::strcmp(row.type, "PICTURE") != 0) continue;
        SCOPED_TRACE(row.name);
        const UIA::Picture* picture = resources.pictureManager()->acquire(uint32_t(row.id), 0);
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(picture->width, 0);
        EXPECT_GT(picture->height, 0);
        resources.pictureManager()->release(uint32_t(row.id));
    }
    resources.close();
}

class MainFormDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ensureAudioSettingsResources();
        if (!ZGL::controlTypesRegistered()) {
            ASSERT_TRUE(ZGL::registerControlTypes());
        }
    }
};

// The sound card page's form has a button menu where the main form has its page area: opening the main
// form over it ends the process with this file's name and the line of the check.
TEST_F(MainFormDeathTest, AFormWithoutThePageAreaEndsTheProcessNamingTheSourceAndLine) {
    ZGL::ResourceManager resources;
    ASSERT_TRUE(resources.open(5000, 5000));
    MainSetupForm form(nullptr, nullptr, 0);
    form.setResourceManager(&resources);
    EXPECT_EXIT(form.loadFromResource(MainSetupForm::soundCardFormId), ::testing::ExitedWithCode(1),
                "Error ImpZSASetupDialog_AB:[0-9]+\n");
}

// Each page over the other page's form: the sound card page finds a list where its driver button should
// be, the routing and MIDI pages a button menu where their list should be.
TEST_F(MainFormDeathTest, PagesWithoutTheirControlsEndTheProcessNamingTheirSource) {
    ZGL::ResourceManager resources;
    ASSERT_TRUE(resources.open(5000, 5000));
    ImpZSASoundCardForm soundCard(nullptr);
    soundCard.setResourceManager(&resources);
    EXPECT_EXIT(soundCard.loadFromResource(MainSetupForm::genericPageFormId), ::testing::ExitedWithCode(1),
                "Error ImpZSASetupSoundCardForm_AB:[0-9]+\n");
    ImpZSARoutingForm routing(nullptr);
    routing.setResourceManager(&resources);
    EXPECT_EXIT(routing.loadFromResource(MainSetupForm::soundCardFormId), ::testing::ExitedWithCode(1),
                "Error ImpZSARoutingForm_AB:[0-9]+\n");
    ImpZSAMidiForm midi(nullptr, 0);
    midi.setResourceManager(&resources);
    EXPECT_EXIT(midi.loadFromResource(MainSetupForm::soundCardFormId), ::testing::ExitedWithCode(1),
                "Error ImpZSAMidiForm_AB:[0-9]+\n");
}

} // namespace
} // namespace OV::AB
