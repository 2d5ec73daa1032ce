// The settings dialog's resource set: its registrar is generated with the other sets, and run here once.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/AudioSettingsResources_AB.h"

#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <mutex>

namespace OV::AB {

void registerAudioSettingsResources() {
    ZGL::registerAudioSettingsResourceSet();
}

void ensureAudioSettingsResources() {
    static std::once_flag once;
    std::call_once(once, registerAudioSettingsResources);
}

} // namespace OV::AB
