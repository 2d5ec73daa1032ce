// The panels' listener base.
#include "synth/panels/FormBase_HALVION.h"

namespace OV::HALVION {

bool ControlListenerBase::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)controlId;
    (void)eventId;
    (void)data;
    return false;
}

} // namespace OV::HALVION
