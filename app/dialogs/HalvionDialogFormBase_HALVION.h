// The base of the forms shown inside the product's dialogs: a panel form that knows the dialog it belongs
// to. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

namespace OV::HALVION {

class HalvionDialogBase;

class HalvionDialogFormBase : public FormBase {
public:
    // A dialog's form has nothing to bring up to date on the editor's ticks.
    void refresh(uint32_t flags) override { (void)flags; }
    // Stores the owning dialog (not owned).
    virtual void setDialog(HalvionDialogBase* value) { dialog = value; }

protected:
    HalvionDialogBase* dialog = nullptr;
};

} // namespace OV::HALVION
