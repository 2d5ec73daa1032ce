// What the sound library knows of the product once the program's start has told it: the number it asks
// product administration about and the product codes whose files are the program's own.
#include "app/main/HalvionAppModule_HALVION.h"

#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/PresetManagerDB_SND.h"

#include <gtest/gtest.h>

namespace {

using OV::HALVION::HalvionAppModule;

TEST(ModuleStart, TheSoundLibraryKnowsTheProductsNumberAndBothOfItsCodes) {
    OV::SND::PresetManagerDB::setProductSnpidText("");
    OV::SND::DBSoundFile file;
    const uint32_t creator = file.getCreatorCode();
    EXPECT_FALSE(file.checkDocumentCodes(creator, 0x4F564861, 0)) << "'OVHa' before the start";

    HalvionAppModule::applyProductIdentity();
    EXPECT_EQ(OV::SND::PresetManagerDB::getProductName(), "Halvion");
    EXPECT_EQ(OV::SND::PresetManagerDB::getProductSnpidText(), "140");
    EXPECT_TRUE(file.checkDocumentCodes(creator, 0x4F764861, 0)) << "'OvHa', the program's own";
    EXPECT_TRUE(file.checkDocumentCodes(creator, 0x4F564861, 0)) << "'OVHa', accepted as its own";
    EXPECT_FALSE(file.checkDocumentCodes(creator, 0x4F564862, 0)) << "another product's";
}

} // namespace
