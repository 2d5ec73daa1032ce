// The rate and tempo-sync block of the motion pages.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/modules/MotionBase_DSP.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace OV::HALVION {

// With page 12 selected and slot 0 bound the result is 2; with slot 2 already bound it is -1, so
// nothing is rebound needlessly. A bound value of -1, as the stack starts with, matches no page,
// so the first motion page selected gives its slot.
int32_t MotionPageBits::reboundSlot(const HalvionInstrument* instrument, int32_t bound) {
    if (instrument == nullptr) return -1;
    const int32_t page = instrument->modulationPage();
    if (page < firstMotionPage || page > firstMotionPage + 3 || page - firstMotionPage == bound) return -1;
    return page - firstMotionPage;
}

// ---- MotionSpeedSubform -------------------------------------------------------------------------------

void MotionSpeedSubform::setUp() {
    rate = findChildPanel<Saturn1Subform>(rateId, Saturn1Subform::className());
    if (rate != nullptr) rate->allowInternalAD = true;
    setInstrument(instrument);
}

// ---- MotionSyncSubform --------------------------------------------------------------------------------

void MotionSyncSubform::setUp() {
    // The pointers are cleared before the lookups, so a control the resource lacks stays null; the
    // code below tests each one before use.
    numeratorEdit = nullptr;
    denominatorEdit = nullptr;
    if (!findControlOfType(numeratorEdit, numeratorId)) traceMissing(numeratorId, "ValueEdit");
    if (!findControlOfType(denominatorEdit, denominatorId)) traceMissing(denominatorId, "ValueEdit");
    if (denominatorEdit != nullptr) {
        denominatorEdit->setMinimum(ZGL::Value(0, ZGL::Value::IntType));
        denominatorEdit->setMaximum(ZGL::Value(MotionBase::denominatorCount - 1, ZGL::Value::IntType));
    }
    positionSyncSwitch = nullptr;
    if (!findControlOfType(positionSyncSwitch, positionSyncId)) traceMissing(positionSyncId, "Switch");
    controlsMenu.attach(this);
    // Binding needs the controls found above; until a page chooses another slot this is slot 0.
    bind(slot);
    setInstrument(instrument);
}

// Points the controls at the slot's parameters but does not change the values they show; that
// takes a refresh with refreshSettings. A slot outside 0-3 yields the id -1, and the number fields
// are then attached with a null control, macro1 merely filling the id argument. The converters
// turn numerator 5 into 0.125 and denominator index 3 into 0.375.
void MotionSyncSubform::bind(int32_t value) {
    slot = value;
    if (numeratorEdit != nullptr) numeratorEdit->setTabIndex(numeratorParameter(slot));
    if (denominatorEdit != nullptr) denominatorEdit->setTabIndex(denominatorParameter(slot));
    // The fields show the engine's slot (refresh), so the attachments only write.
    const bool known = isParameterId(numeratorParameter(slot));
    attachNumberField(numeratorAttachment, known ? numeratorEdit : nullptr,
                      known ? parameterId(numeratorParameter(slot)) : ParameterId::macro1, numeratorValue);
    attachNumberField(denominatorAttachment, known ? denominatorEdit : nullptr,
                      known ? parameterId(denominatorParameter(slot)) : ParameterId::macro1,
                      denominatorValue);
    if (positionSyncSwitch != nullptr) positionSyncSwitch->setTabIndex(positionSyncParameter(slot));
    bindLitSwitch(positionSyncAttachment, positionSyncSwitch, positionSyncParameter(slot));
}

void MotionSyncSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    controlsMenu.setInstrument(value);
}

bool MotionSyncSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (isPressOf(id, data, rightButton)) {
        ZGL::Control* at = findControlAt({data->x, data->y}, true);
        // A missing edit is null, and so is a miss, so null has to be ruled out before the
        // comparison.
        if (at != nullptr && (at == numeratorEdit || at == denominatorEdit))
            return routeControlsMenu(id, data);
    }
    return FormBase::handleMouseEvent(id, data);
}

bool MotionSyncSubform::popupControlsMenu(int32_t parameterId, ZGL::Point framePoint) {
    return controlsMenu.popupForParameter(framePoint, parameterId);
}

void MotionSyncSubform::refresh(uint32_t flags) {
    if ((flags & refreshSettings) == 0 || instrument == nullptr) return;
    const MotionSlotState motion = views()->motionSlotState(slot);
    if (numeratorEdit != nullptr)
        numeratorEdit->setValue(ZGL::Value(motion.syncNumerator, ZGL::Value::IntType), false, 0, nullptr,
                                true);
    if (denominatorEdit != nullptr) {
        // The index goes into the syncDenominator lookup, so it is held in range first; a stored
        // -1 shows as entry 0.
        const int32_t index = std::clamp(motion.syncDenominatorIndex, 0, MotionBase::denominatorCount - 1);
        denominatorEdit->setValue(ZGL::Value(index, ZGL::Value::IntType), false, 0, nullptr, true);
        // The edit's value is the index, so its text is set separately to the note value the index
        // stands for.
        denominatorEdit->setText(std::to_string(MotionBase::syncDenominator(index)));
    }
    if (positionSyncSwitch != nullptr)
        positionSyncSwitch->setValue(instrument->parameterValue(positionSyncParameter(slot)) > 0.5f ? 1 : 0);
}

// ---- MotionStackSubform -------------------------------------------------------------------------------

MotionStackSubform::~MotionStackSubform() {
    // The pages are members and are destroyed after this body, so they are closed while they still
    // exist.
    MotionStackSubform::close();
}

// Goes straight to Form's loader, as readFromResource does, passing over anything StackedForm does
// there.
bool MotionStackSubform::loadFromResource(int32_t id) {
    return Form::loadFromResource(id);
}

bool MotionStackSubform::readFromResource(GP::Stream& stream) {
    return Form::readFromResource(stream);
}

void MotionStackSubform::open() {
    // Read before the base call, so that opening an already open stack does not load and add the
    // pages a second time.
    const bool wasOpen = isOpen;
    StackedForm::open();
    if (wasOpen) return;
    speedPage.setResourceManager(resourceManager);
    if (loadAndAddFormBelow(&speedPage, MotionSpeedSubform::formId, true)) speedPage.open();
    syncPage.setResourceManager(resourceManager);
    if (loadAndAddFormBelow(&syncPage, MotionSyncSubform::formId, false)) syncPage.open();
    // Repeated here because speedPage.rate is null until that page has been set up, and an earlier
    // call could not attach the knob.
    setInstrument(instrument);
}

void MotionStackSubform::close() {
    StackedForm::close();
    speedPage.close();
    syncPage.close();
}

// Passes the instrument to both pages, shown or not, and attaches the rate knob to the slot. While
// the slot is still -1 no knob is attached; refresh calls this again once a motion page gives a
// slot.
void MotionStackSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    speedPage.setInstrument(value);
    syncPage.setInstrument(value);
    if (value != nullptr && slot >= 0 && speedPage.rate != nullptr)
        speedPage.rate->attachSaturn(saturnKey(SaturnOwner::motionRate, slot));
}

// Works in a fixed order: rebind to the selected motion slot, choose the page for that slot, then
// refresh the page now shown. Moving from slot 0 to modulation page 12, for example, sets slot 2,
// reattaches the knob and the sync page, and adds refreshParameters so that the sync test below
// runs for slot 2 as well.
void MotionStackSubform::refresh(uint32_t flags) {
    if (instrument == nullptr) return;
    const int32_t rebound = MotionPageBits::reboundSlot(instrument, slot);
    if ((flags & refreshMotionKind) != 0 && rebound >= 0) {
        slot = rebound;
        setInstrument(instrument);
        syncPage.bind(slot);
        flags |= refreshParameters;
    }
    if ((flags & refreshParameters) != 0 && instrument->modulationPage() != 0 && slot >= 0) {
        const bool sync =
            instrument->parameterValue(MotionSpeedSyncSubform::syncParameter(slot)) > syncThreshold;
        // Just the shown page is refreshed, so the one coming into view may hold old values; the
        // added bits make it catch up at once.
        if (sync != showsSyncPage()) {
            showForm(sync ? MotionSyncSubform::formId : MotionSpeedSubform::formId);
            flags |= refreshSettings | refreshModulation;
        }
    }
    if (showsSyncPage())
        syncPage.refresh(flags);
    else
        speedPage.refresh(flags);
}

// ---- MotionSpeedSyncSubform ---------------------------------------------------------------------------

void MotionSpeedSyncSubform::setUp() {
    ZGL::SubFormControl* control = nullptr;
    stack = nullptr;
    // The cast gives null when the sub-form control holds a form of another class, which is traced
    // like a missing control.
    if (findControlOfType(control, stackId)) stack = dynamic_cast<MotionStackSubform*>(control->getForm(0));
    if (stack == nullptr) traceMissing(stackId, MotionStackSubform::className());
    for (auto [out, id] : {std::pair{&syncSwitch, syncId}, std::pair{&restartSwitch, restartId}}) {
        *out = nullptr;
        if (!findControlOfType(*out, id)) traceMissing(id, "Switch");
    }
    // Until a page binds the block to its slot, the switches edit what their resource's tab index names.
    bindLitSwitch(syncAttachment, syncSwitch, syncSwitch != nullptr ? syncSwitch->tabIndex(0) : -1);
    bindLitSwitch(restartAttachment, restartSwitch,
                  restartSwitch != nullptr ? restartSwitch->tabIndex(0) : -1);
    setInstrument(instrument);
}

// The tab index and the attachment must name the same parameter: refresh reads the value through
// the tab index, while edits go through the attachment.
void MotionSpeedSyncSubform::bindSwitches(int32_t slot) {
    if (syncSwitch != nullptr) syncSwitch->setTabIndex(syncParameter(slot));
    if (restartSwitch != nullptr) restartSwitch->setTabIndex(restartParameter(slot));
    bindLitSwitch(syncAttachment, syncSwitch, syncParameter(slot));
    bindLitSwitch(restartAttachment, restartSwitch, restartParameter(slot));
}

// The stack is null until setUp has found it, which is why setUp calls this again at its end.
void MotionSpeedSyncSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    if (stack != nullptr) stack->setInstrument(value);
}

void MotionSpeedSyncSubform::refresh(uint32_t flags) {
    if (instrument == nullptr) return;
    // A switch whose tab index is negative has no parameter to read and keeps its present state.
    if ((flags & (refreshParameters | refreshModulationPage)) != 0)
        for (ZGL::SwitchControl* s : {syncSwitch, restartSwitch})
            if (s != nullptr && s->tabIndex(0) >= 0)
                s->setValue(instrument->parameterValue(s->tabIndex(0)) > 0.5f ? 1 : 0);
    if (stack != nullptr) stack->refresh(flags);
}

} // namespace OV::HALVION
