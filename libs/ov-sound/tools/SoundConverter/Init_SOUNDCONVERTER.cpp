// Start and end of the sound converter.
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"

#include "gp/FatalError_GP.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"

namespace OV::SND {
namespace {
bool initialized = false;
}

bool Init_SOUNDCONVERTER() {
    // A second build would append every list a second time.
    if (initialized)
        OV::GP::reportFatalError("libs/ov-sound/tools/SoundConverter/src/Init_SOUNDCONVERTER", 44, nullptr);
    buildAttributeTaxonomy();
    initialized = true;
    return true;
}

void Exit_SOUNDCONVERTER() {
    categoryNameSets.clear();
    taxonomyTables.clear();
    initialized = false;
}

} // namespace OV::SND
