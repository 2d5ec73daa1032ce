// The compact view's main strip. A top-level form of the editor's form manager; its controls
// come with the panels that fill it. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class CVXMainSubform : public FormBase {
public:
    static constexpr int32_t formId = 66;

    void refresh(uint32_t flags) override { (void)flags; }
};

} // namespace OV::HALVION
