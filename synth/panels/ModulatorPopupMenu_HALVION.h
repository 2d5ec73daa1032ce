// The menu of the modulation sources a slot can take, created by the editor's form manager and handed the
// instrument it acts on. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

namespace OV::HALVION {

class ModulatorPopupMenu : public ZGL::PopupMenu, public HalvionInstrumentGetter {};

} // namespace OV::HALVION
