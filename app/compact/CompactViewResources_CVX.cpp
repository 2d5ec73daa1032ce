// The compact view's resource set and form classes.
#include "app/compact/CompactViewResources_CVX.h"

#include "app/compact/MainToolBarForm_CVX.h"
#include "app/compact/MasterVolumeForm_CVX.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

namespace CVX {

void registerCompactViewResources() {
    // A function-local static is initialised once even when threads race; a throwing registrar (a resource
    // already registered) leaves it unset, so a later call tries again.
    static const bool registered = [] {
        OV::ZGL::registerCompactViewResourceSet();
        return true;
    }();
    (void)registered;
}

void registerMainToolBarForm(OV::ZGL::FormCreateFunction factory) {
    OV::ZGL::registerFormType(MainToolBarForm::className(),
                              factory != nullptr ? factory : &MainToolBarForm::create);
}

void registerMasterVolumeForm(OV::ZGL::FormCreateFunction factory) {
    OV::ZGL::registerFormType(MasterVolumeForm::className(),
                              factory != nullptr ? factory : &MasterVolumeForm::create);
}

} // namespace CVX
