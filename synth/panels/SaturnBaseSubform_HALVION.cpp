#include "synth/panels/SaturnBaseSubform_HALVION.h"

#include "synth/modules/Saturn_DSP.h"

namespace OV::HALVION {

void SaturnBaseSubform::attachSaturn(Saturn* value) {
    saturn = value;
    lastIndex = value != nullptr ? static_cast<int32_t>(value->slotCount.load()) - 1 : 0;
}

float SaturnBaseSubform::defaultValue() const { return 0.5f; }

} // namespace OV::HALVION
