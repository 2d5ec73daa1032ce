// The stepper page.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

namespace OV::HALVION {

namespace {

// The commands are bits: 1 for levels, 2 for glide, and 3 is both together (1 | 2).
constexpr RandomiseEntry stepperEntries[] = {
    {"Randomize levels", 1},
    {"Randomize glide", 2},
    {"Randomize all", 3},
};

} // namespace

StepperSubform::StepperSubform()
    : StepPageBase({headerId, headerKind, randomiseMenuId, repeatId, randomiseAll, stepperEntries, 3, 3}) {}

// The shared controls come first, then the page's own panels, and the instrument is set last, when
// the panels have been looked up. Each panel may be missing, so later uses check for null.
void StepperSubform::setUp() {
    StepPageBase::setUp();
    editor = findChildPanel<StepperShapeSubform>(editorId, StepperShapeSubform::className());
    ampKnob = findChildPanel<Saturn1Subform>(ampKnobId, Saturn1Subform::className());
    speedSync = nullptr;
    ZGL::SubFormControl* speedControl = nullptr;
    // The block is taken as a plain FormBase, not by a class name, because bindSpeedSyncSwitches
    // accepts more than one kind of form and tells them apart itself.
    if (findControlOfType(speedControl, speedSyncId))
        speedSync = dynamic_cast<FormBase*>(speedControl->getForm(0));
    keepChildPanel(speedSync, true);
    levelFader = findChildPanel<SaturnFaderOrSubform>(levelFaderId, SaturnFaderOrSubform::className());
    glideFader = findChildPanel<SaturnFaderOrSubform>(glideFaderId, SaturnFaderOrSubform::className());
    findAndListen(snapSwitch, snapId, "Switch");
    if (ampKnob != nullptr && ampKnob->mainSelector != nullptr) ampKnob->mainSelector->setDefaultValue(1.0f);
    if (levelFader != nullptr && levelFader->mainSelector != nullptr)
        levelFader->mainSelector->setDefaultValue(0.0f);
    setInstrument(instrument);
}

// The editor keeps its own copy of the snap state, renewed at each change of the switch; a missing
// switch counts as off. All other events go on to the shared handler.
bool StepperSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed || static_cast<int32_t>(controlId) != snapId)
        return StepPageBase::onControlEvent(controlId, eventId, data);
    if (editor != nullptr) editor->snapToGrid = snapSwitch != nullptr && snapSwitch->value != 0;
    // Not handled: the switch reports no edit of its own.
    return false;
}

// Called from refreshShared when another slot's page is selected. The base stores the slot and the
// rate switches follow even without an instrument, but the amount, level and glide panels are
// attached only when there is one.
void StepperSubform::bind(int32_t k) {
    StepPageBase::bind(k);
    bindSpeedSyncSwitches(speedSync, k);
    if (instrument == nullptr) return;
    if (ampKnob != nullptr) ampKnob->attachSaturn(saturnKey(SaturnOwner::motionAmp, k));
    if (levelFader != nullptr) levelFader->attachSaturn(saturnKey(SaturnOwner::motionLevel, k));
    if (glideFader != nullptr) glideFader->attachSaturn(saturnKey(SaturnOwner::motionCrossfade, k));
}

void StepperSubform::refresh(uint32_t flags) {
    // This has to come first: it may bind another slot and widen the flags, and the panels below
    // need the widened flags to redraw for the new slot. The preset bar is refreshed in there, the
    // type menu at the end here.
    flags = refreshShared(flags);
    if (editor != nullptr) editor->refresh(flags);
    if (ampKnob != nullptr) ampKnob->refresh(flags);
    if (levelFader != nullptr) levelFader->refresh(flags);
    if (glideFader != nullptr) glideFader->refresh(flags);
    if (speedSync != nullptr) speedSync->refresh(flags);
    if (typeMenu != nullptr) typeMenu->refresh(flags);
}

} // namespace OV::HALVION
