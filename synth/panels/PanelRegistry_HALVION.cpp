// The editor's panel classes by name.
#include "synth/panels/PanelRegistry_HALVION.h"

#include "synth/panels/CVXMacroSubform_HALVION.h"
#include "synth/panels/CVXMainSubform_HALVION.h"
#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

namespace OV::HALVION {

namespace {

struct PanelClass {
    const char* name;
    ZGL::FormCreateFunction create;
};

// In the order of the names table; each panel class adds its row where its name stands.
const PanelClass panelClasses[] = {
    {CVXMacroSubform::className(), &CVXMacroSubform::create},
    {CVXMainSubform::className(), &CVXMainSubform::create},
    {StackSelectorSubform::className(), &StackSelectorSubform::create},
    {StackSubform::className(), &StackSubform::create},
};

} // namespace

void registerPanelClasses() {
    for (const PanelClass& c : panelClasses)
        ZGL::registerFormType(c.name, c.create);
}

} // namespace OV::HALVION
