// What every dialog test needs once per process: the dialogs set and the options pages' classes.
#pragma once

#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/dialogs/OptionsGeneralSubform_HALVION.h"
#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

namespace OV::HALVION::TESTS {

inline void registerDialogsOnce() {
    static const bool registered = (ZGL::registerDialogsResourceSet(), registerOptionsMidiSubform(),
                                    registerOptionsGeneralSubform(), registerOptionsBrowserSubform(), true);
    (void)registered;
}

} // namespace OV::HALVION::TESTS
