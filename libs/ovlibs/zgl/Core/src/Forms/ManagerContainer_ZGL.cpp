// Manager containers: the resource manager taken from the owner and the owned form manager.
#include "zgl/Core/src/Forms/ManagerContainer_ZGL.h"

#include "zgl/Core/src/Forms/FormManager_ZGL.h"

namespace OV::ZGL {

// Settles which resource manager and form manager a container uses and who deletes the form
// manager. The flag ownsManager carries that decision: the destructor and a later replacement
// clear and delete the manager when it is set, and leave a merely given one alone.
ManagerContainer::ManagerContainer(ManagerContainer* ownerContainer, FormManager* manager, bool create)
    : owner(ownerContainer), formManager(manager) {
    if (owner != nullptr) resourceManager = owner->resourceManager;
    if (formManager == nullptr && create) {
        formManager = new FormManager;
        ownsManager = true;
    }
}

ManagerContainer::~ManagerContainer() {
    if (ownsManager && formManager != nullptr) {
        formManager->clear();
        delete formManager;
    }
}

void ManagerContainer::setFormManager(FormManager* manager, bool owns) {
    // Setting the same manager again just updates the ownership flag; without the comparison the
    // pointer stored below would already be deleted.
    if (ownsManager && formManager != nullptr && formManager != manager) {
        formManager->clear();
        delete formManager;
    }
    formManager = manager;
    ownsManager = owns;
}

} // namespace OV::ZGL
