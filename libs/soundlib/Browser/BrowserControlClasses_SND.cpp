// The browser's control classes in their registration order: "BrowserTree", "DelayedTextControl",
// "AttributesListControl" (the editing attribute list), "FixColumnListControl", "MoverControl",
// "BrowserMainMover", "SND::ProgramListControl", "SND::ProgramListSubForm", "DetailSearchPage",
// "SelectAttributesListControl", "FontChangeSwitch". Each class takes its place in the list as it is built.
#include "soundlib/Browser/BrowserControlClasses_SND.h"

#include "soundlib/Browser/AttributesListControl_SND.h"
#include "soundlib/Browser/BrowserTreeControl_SND.h"
#include "soundlib/Browser/DelayedTextControl_SND.h"
#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/Browser/FontChangeSwitch_SND.h"
#include "soundlib/Browser/Mover_SND.h"
#include "soundlib/Browser/ProgramListControl_SND.h"
#include "soundlib/Browser/ProgramListForm_SND.h"
#include "soundlib/Browser/SearchEasyForm_SND.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"

namespace OV::SND {

void registerBrowserControlClasses() {
    ZGL::registerControlClass(&BrowserTreeControl::typeName, &BrowserTreeControl::create);
    ZGL::registerControlClass(&DelayedTextControl::typeName, &DelayedTextControl::create);
    ZGL::registerControlClass(&EditAttributesListControl::typeName, &EditAttributesListControl::create);
    ZGL::registerControlClass(&FixColumnListControl::typeName, &FixColumnListControl::create);
    ZGL::registerControlClass(&MoverControl::typeName, &MoverControl::create);
    ZGL::registerControlType(MoverSubForm::registeredName(), &MoverSubForm::create);
    ZGL::registerControlClass(&ProgramListControl::typeName, &ProgramListControl::create);
    ZGL::registerControlType(ProgramListSubForm::registeredName(), &ProgramListSubForm::create);
    ZGL::registerControlType(SearchPageControl::registeredName(), &SearchPageControl::create);
    ZGL::registerControlClass(&SelectAttributesListControl::typeName, &SelectAttributesListControl::create);
    ZGL::registerControlClass(&FontChangeSwitch::typeName, &FontChangeSwitch::create);
}

} // namespace OV::SND
