// The dialog base and the process-wide dialog resource manager.
#include "app/dialogs/HalvionDialogBase_HALVION.h"

#include "app/dialogs/EnterStringDialog_HALVION.h"
#include "synth/panels/EnterString_HALVION.h"

namespace OV::HALVION {

namespace {

constexpr uint32_t dialogsTableId = 1000;
ZGL::ResourceManager* theDialogResourceManager = nullptr;

} // namespace

bool createDialogResourceManager() {
    // No count is kept: repeated calls share one manager, and a single
    // destroyDialogResourceManager() ends it.
    if (theDialogResourceManager != nullptr) return true;
    auto* manager = new ZGL::ResourceManager;
    theDialogResourceManager = manager;
    if (!manager->open(dialogsTableId, dialogsTableId)) {
        // Cleared so that a later call does not take the failed manager for an open one and can
        // try again.
        theDialogResourceManager = nullptr;
        delete manager;
        return false;
    }
    // The panels' text-entry questions run this dialog while the dialogs can be built.
    setEnterStringFunction(&runEnterStringDialog);
    return true;
}

bool destroyDialogResourceManager() {
    if (theDialogResourceManager != nullptr) {
        // Taken out only if it is still the function set above; another one stays. This comes
        // before the manager goes, so no question starts this dialog without its resources.
        if (enterStringFunction() == &runEnterStringDialog) setEnterStringFunction(nullptr);
        theDialogResourceManager->close();
        delete theDialogResourceManager;
        theDialogResourceManager = nullptr;
    }
    return true;
}

ZGL::ResourceManager* dialogResourceManager() {
    return theDialogResourceManager;
}

HalvionDialogBase::HalvionDialogBase(ZGL::ManagerContainer* ownerContainer, HalvionInstrument* object)
    : ZGL::Dialog(ownerContainer, nullptr, true), object_(object) {
    // Takes the pointer as it is at construction, null before a successful create. The manager has
    // to outlive the dialog.
    setResourceManager(theDialogResourceManager);
}

HalvionDialogBase::~HalvionDialogBase() = default;

} // namespace OV::HALVION
