// The macro knobs and the master section, shown beside the browser and the attributes form. A top-level form
// of the editor's form manager: its two children get the instrument and the refresh flags. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class MacroPlusMasterSubform : public FormBase {
public:
    static constexpr int32_t formId = 62;
    static constexpr int32_t macrosControlId = 1;
    static constexpr int32_t masterControlId = 2;

    // Both children are kept panels: the instrument and the refresh flags reach the master panel, then
    // the macro panel.
    FormBase* master = nullptr;
    FormBase* macros = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
