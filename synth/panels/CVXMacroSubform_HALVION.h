// The compact view's macro row: the compact macro panel in control 1. A top-level form of the editor's
// form manager. Main thread.
#pragma once

#include "synth/panels/SingleChildForm_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class CVXMacroSubform : public SingleChildForm {
public:
    static constexpr int32_t formId = 65;
    static const char* className() { return "CVXMacroSubform"; }
    static ZGL::Form* create() { return new CVXMacroSubform; }

    CVXMacroSubform() : SingleChildForm(1, "CVXMacroControlSubform") {}
};

} // namespace OV::HALVION
