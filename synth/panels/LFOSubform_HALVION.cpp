// The LFO page.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/ADShapeSubform_HALVION.h"
#include "synth/panels/LFOShapeSubform_HALVION.h"
#include "synth/panels/LFOSubform_HALVION.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

// The children are looked up first and setInstrument() comes last, because bind() writes the slot
// into the children found here. A child that is missing stays null and is passed over by bind()
// and refresh().
void LFOSubform::setUp() {
    shape = findChildPanel<LFOShapeSubform>(shapeId, LFOShapeSubform::className());
    envelope = findChildPanel<ADShapeSubform>(envelopeId, ADShapeSubform::className());
    amount = findChildPanel<Saturn1Subform>(amountId, Saturn1Subform::className());
    if (amount != nullptr) {
        amount->allowInternalAD = true;
        if (amount->mainSelector != nullptr) amount->mainSelector->setDefaultValue(1.0f);
    }
    type = findChildPanel<SelectModulatorSubform>(typeId, SelectModulatorSubform::className());
    speedSync = findChildPanel<MotionSpeedSyncSubform>(speedSyncId, MotionSpeedSyncSubform::className());
    header = findChildPanel<ModulatorIOSubform>(headerId, ModulatorIOSubform::className());
    if (header != nullptr) header->kind = lfoPresetKind;
    findAndListen(monoSwitch, monoId, "Switch");
    setInstrument(instrument);
}

void LFOSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    // A new instrument needs the slot bound again, since the amount knob is attached through the
    // instrument. Before the first motion page is chosen the slot is -1 and there is nothing to
    // bind.
    if (slot >= 0) bind(slot);
}

// Hands the slot to the children that keep their own copy of it. The curve panel is not among
// them: it works out its slot from the modulation page in its own refresh().
void LFOSubform::bind(int32_t value) {
    slot = value;
    if (header != nullptr) header->index = slot;
    if (speedSync != nullptr) speedSync->bindSwitches(slot);
    if (amount != nullptr && instrument != nullptr)
        amount->attachSaturn(saturnKey(SaturnOwner::motionAmp, slot));
    if (type != nullptr) type->slot = slot;
    if (envelope != nullptr) envelope->setADIndex(slot);
}

bool LFOSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    // Changes of other controls are reported as not handled.
    if (static_cast<int32_t>(controlId) != monoId || monoSwitch == nullptr) return false;
    if (EditorViews* shown = views(); shown != nullptr && slot >= 0 && slot < 4)
        shown->setMotionSlotMono(slot, monoSwitch->value != 0);
    return true;
}

void LFOSubform::refresh(uint32_t flags) {
    if (instrument == nullptr) return;
    if ((flags & refreshMotionKind) != 0) {
        const int32_t rebound = MotionPageBits::reboundSlot(instrument, slot);
        // A negative result keeps the present slot. After a new binding the flags are widened,
        // because what the children show still belongs to the old slot.
        if (rebound >= 0) {
            bind(rebound);
            flags |= refreshEverything;
        }
    }
    // The preset bar gets a single bit, with the sound bit winning when both are set. This stands
    // before the slot test, so the bar is refreshed even while no slot is bound.
    if (header != nullptr && (flags & (refreshSound | refreshModulationPage)) != 0)
        header->refresh((flags & refreshSound) != 0 ? refreshSound
                                                    : static_cast<uint32_t>(refreshModulationPage));
    // A page change counts as a full refresh for the mono switch and the child panels below.
    if ((flags & refreshModulationPage) != 0) flags |= refreshEverything;
    if (slot < 0) return;
    if ((flags & refreshSettings) != 0 && monoSwitch != nullptr)
        monoSwitch->setValue(views()->motionSlotState(slot).mono ? 1 : 0);
    // The casts give the list one element type, as the children are of different classes. They
    // rely on the full class definitions from the panel headers; forward declarations would not
    // do.
    for (FormBase* child :
         {static_cast<FormBase*>(envelope), static_cast<FormBase*>(shape), static_cast<FormBase*>(amount),
          static_cast<FormBase*>(speedSync), static_cast<FormBase*>(type)})
        if (child != nullptr) child->refresh(flags);
}

} // namespace OV::HALVION
