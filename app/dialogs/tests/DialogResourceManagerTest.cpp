// The process-wide dialog resource manager over the dialogs set: refused while the set is not registered,
// then made once with the pictures, fonts and forms the dialogs load, and gone after destroying it.
#include "app/dialogs/EnterStringDialog_HALVION.h"
#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "framework/Picture_UIA.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <gtest/gtest.h>

namespace OV::HALVION {
namespace {

TEST(DialogResourceManager, IsMadeOnceOverTheDialogsSetAndDestroyedAtShutdown) {
    // Before the set is registered its tables do not exist: no manager is kept.
    EXPECT_FALSE(createDialogResourceManager());
    EXPECT_EQ(dialogResourceManager(), nullptr);
    EXPECT_EQ(enterStringFunction(), nullptr) << "no dialog for the panels without its resources";
    EXPECT_TRUE(destroyDialogResourceManager()) << "destroying none is harmless";

    ZGL::registerDialogsResourceSet();
    ASSERT_TRUE(createDialogResourceManager());
    ZGL::ResourceManager* manager = dialogResourceManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isOpen());
    EXPECT_TRUE(createDialogResourceManager());
    EXPECT_EQ(dialogResourceManager(), manager) << "one manager for the process";
    EXPECT_EQ(enterStringFunction(), &runEnterStringDialog) << "the panels ask through the dialog";

    // What the text-entry form and its switches show, at the sizes the form was laid out for.
    const struct {
        uint32_t id;
        int32_t width, height;
    } pictures[] = {{1025, 242, 126}, {1012, 70, 18}, {1013, 70, 18}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.id);
        const UIA::Picture* picture = manager->pictureManager()->acquire(p.id, 0);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, p.width);
        EXPECT_GE(picture->height, p.height);
        manager->pictureManager()->release(p.id);
    }
    for (const uint32_t font : {1000u, 1001u, 1002u, 1003u, 1004u, 1005u, 1009u}) {
        SCOPED_TRACE(font);
        EXPECT_NE(manager->fontManager()->acquire(font, 0), nullptr);
        manager->fontManager()->release(font);
    }
    for (const uint32_t form : {1000u, 1001u, 1002u, 1003u, 1004u}) {
        SCOPED_TRACE(form);
        EXPECT_NE(manager->openResource(form, "FRM"), nullptr);
    }

    EXPECT_TRUE(destroyDialogResourceManager());
    EXPECT_EQ(dialogResourceManager(), nullptr);
    EXPECT_EQ(enterStringFunction(), nullptr) << "no dialog for the panels after shutdown";
    EXPECT_TRUE(destroyDialogResourceManager());
}

} // namespace
} // namespace OV::HALVION
