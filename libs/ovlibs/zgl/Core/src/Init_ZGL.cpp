// The library's control-type table (in the order lookups rely on) and its start and end.
#include "zgl/Core/src/Init_ZGL.h"

#include "gp/FatalError_GP.h"
#include "gp/RegularAllocator_GP.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ObjectBoxControl_ZGL.h"
#include "zgl/Core/src/Controls/ScopeControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/ShadeAreaControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl2_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <cstdint>
#include <exception>

namespace OV::ZGL {

namespace {

// Fills the control factory with the library's own types and holds the region node pool for as
// long as they are registered. Registration takes the pool first, then walks the table and sets
// the flag last; unregisterControlTypes empties the tables, returns the pool and clears the flag,
// after which registration can run again. The two variables here carry that state without a lock,
// so calls must stay on one thread.
uint8_t initialised = 0;
// Kept apart from initialised because the clean-up also runs after a failed start, when there is
// no pool to give back.
bool holdsPool = false;

// One name and the function that creates its control. Several names may share a function, as
// "Scope" and "scope.dll" do.
struct LibraryControlType {
    const char* name;
    ControlCreateFunction create;
};

// Older form resources name some controls by their former names; each name keeps its place here as the
// classes land.
const LibraryControlType libraryControlTypes[] = {
    {"ButtonMenu", &ButtonMenuControl::create},
    {"ButtonMenuControl2", &ButtonMenuControl2::create},
    {"Generic", &GenericControl::create},
    {"Label", &LabelControl::create},
    {"LevelMonitor", &LevelMonitorControl::create},
    {"levelMonitor.dll", &LevelMonitorControl::create},
    {"List2", &ListControl2::create},
    {"ObjectBoxControl", &ObjectBoxControl::create},
    {"Scope", &ScopeControl::create},
    {"scope.dll", &ScopeControl::create},
    {"Selector", &SelectorControl::create},
    {"selector.dll", &SelectorControl::create},
    {"ShadeArea", &ShadeAreaControl::create},
    {"Shade Area", &ShadeAreaControl::create},
    {"StackedSubForm", &StackedSubFormControl::create},
    {"SubForm", &SubFormControl::create},
    {"Switch", &SwitchControl::create},
    {"switch.dll", &SwitchControl::create},
    {"TextEdit", &TextEditControl::create},
    {"Tree View", &TreeControl::create},
    {"ValueEdit", &ValueEditControl::create},
};

} // namespace

bool registerControlTypes() {
    // A second start would acquire the pool again, while holdsPool can record only one acquisition
    // and so lead to only one release.
    if (initialised != 0) GP::reportFatalError(__FILE__, __LINE__, nullptr);
    try {
        GP::DA::RegularAllocator::regionNodePool().acquirePool();
        // Set only once acquirePool has returned; if it throws, the flag stays false and the
        // clean-up skips the release.
        holdsPool = true;
    } catch (const std::exception&) {
        unregisterControlTypes();
        return false;
    }
    // Reached only with the pool in hand, so a failed start adds no types.
    for (const LibraryControlType& type : libraryControlTypes)
        registerControlType(type.name, type.create);
    initialised = 1;
    return true;
}

void unregisterControlTypes() {
    // Form types are dropped too, although registerControlTypes does not add them; after a restart
    // they have to be registered again separately.
    unregisterFormTypes();
    clearControlTypes();
    if (holdsPool) {
        GP::DA::RegularAllocator::regionNodePool().releasePool();
        holdsPool = false;
    }
    initialised = 0;
}

bool controlTypesRegistered() {
    return initialised != 0;
}

} // namespace OV::ZGL
