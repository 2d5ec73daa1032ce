// The compact view's main strip: the centre panel in control 33 over the strip's picture. A top-level form
// of the editor's form manager. Main thread.
#pragma once

#include "synth/panels/SingleChildForm_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class CVXMainSubform : public SingleChildForm {
public:
    static constexpr int32_t formId = 66;
    static const char* className() { return "CVXMainSubform"; }
    static ZGL::Form* create() { return new CVXMainSubform; }

    CVXMainSubform() : SingleChildForm(33, "CenterSubform") {}
};

} // namespace OV::HALVION
