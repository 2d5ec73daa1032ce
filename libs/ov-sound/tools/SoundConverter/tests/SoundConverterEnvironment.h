// The start-up every test of the sound converter relies on: the XML layer, the container library's item
// factory and the attribute vocabulary, set up once for the whole program as the application does.
#pragma once

#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"
#include "ovxml/v1/Init_OVXML.h"

#include <gtest/gtest.h>

namespace OV::SND::TESTS {

inline void startSoundConverter() {
    static const bool started = [] {
        OV::OVXML::initialize();
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        buildAttributeValueSets();
        return Init_SOUNDCONVERTER();
    }();
    (void)started;
}

class SoundConverterTest : public ::testing::Test {
protected:
    void SetUp() override { startSoundConverter(); }
};

} // namespace OV::SND::TESTS
