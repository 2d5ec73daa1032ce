// The settings dialog's resource set: its registrar is generated with the other sets, and run here once;
// the look its pages give their pop-up menus.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/AudioSettingsResources_AB.h"

#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"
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

void applyMenuLook(ZGL::PopupMenu& menu) {
    const ZGL::PopupMenuDefaults& look = ZGL::popupMenuDefaults();
    menu.backgroundColour = look.background;
    menu.highlightColour = look.highlight;
    menu.lineColour = look.line;
    menu.shadowColour = look.shadow;
    // Rec. 601 luma of the ground, 0 to 255 000.
    const uint32_t g = look.background;
    const uint32_t luma = ((g >> 16) & 0xFF) * 299 + ((g >> 8) & 0xFF) * 587 + (g & 0xFF) * 114;
    menu.setFontId(luma < 128000 ? lightMenuFontId : darkMenuFontId);
}

} // namespace OV::AB
