// The product's own dialogs: their base, which ties a library dialog to the product's dialog resources and
// to the object it works on, and the process-wide dialog resource manager (the dialogs set's picture and
// font tables 1000), made at start-up and deleted at shutdown. Main thread.
#pragma once

#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

namespace OV::HALVION {

// Creates and opens the dialog resource manager; false (and none kept) when opening fails. While it
// exists the panels' text-entry questions run the text-entry dialog (setEnterStringFunction).
bool createDialogResourceManager();
// Closes and deletes it, and takes the text-entry dialog from the panels again; true.
bool destroyDialogResourceManager();
// The manager, or null outside start-up and shutdown.
ZGL::ResourceManager* dialogResourceManager();

class HalvionInstrument;

class HalvionDialogBase : public ZGL::Dialog {
public:
    // The owner container may be null; the object the dialog works on is not owned.
    HalvionDialogBase(ZGL::ManagerContainer* ownerContainer, HalvionInstrument* object);
    ~HalvionDialogBase() override;

    HalvionInstrument* object() const { return object_; }

private:
    HalvionInstrument* object_;
};

} // namespace OV::HALVION
