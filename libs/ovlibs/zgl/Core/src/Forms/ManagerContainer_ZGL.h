// What ties a form manager and a resource manager to a frame or dialog; frames and dialogs derive from
// it. Main thread.
#pragma once

#include "zgl/Resource/src/ResourceManager_ZGL.h"

namespace OV::UIA {
class WindowBase;
}

namespace OV::ZGL {

class FormManager;

class ManagerContainer {
public:
    // A new container takes its owner's resource manager. With create and no manager it makes a form
    // manager of its own and owns it; a given manager is not owned.
    explicit ManagerContainer(ManagerContainer* ownerContainer = nullptr, FormManager* manager = nullptr,
                              bool create = false);
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;
    // An owned form manager clears itself and is deleted.
    virtual ~ManagerContainer();

    // The framework window that shows the frame or dialog, or null.
    virtual UIA::WindowBase* window() = 0;
    virtual UIA::WindowBase* ownerWindow() = 0;
    // A previously owned manager is deleted first.
    virtual void setFormManager(FormManager* manager, bool owns);
    virtual void setResourceManager(ResourceManager* manager) { resourceManager = manager; }

    ManagerContainer* owner = nullptr;
    FormManager* formManager = nullptr;
    ResourceManager* resourceManager = nullptr;
    bool ownsManager = false;
};

} // namespace OV::ZGL
