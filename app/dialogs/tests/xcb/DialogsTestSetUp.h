// What every dialog test needs once per process: the dialogs set and the MIDI page's classes.
#pragma once

#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

namespace OV::HALVION::TESTS {

inline void registerDialogsOnce() {
    static const bool registered = (ZGL::registerDialogsResourceSet(), registerOptionsMidiSubform(), true);
    (void)registered;
}

} // namespace OV::HALVION::TESTS
