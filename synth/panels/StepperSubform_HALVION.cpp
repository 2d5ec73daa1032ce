// The stepper page.
// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

namespace OV::HALVION {

namespace {

constexpr uint32_t allFlags = 0x0FFFFFFF;
constexpr uint32_t refreshModules = 0x8;
constexpr uint32_t refreshSlot = 0x1000;
constexpr uint32_t refreshPage = 0x2000;
constexpr uint32_t refreshSoundLoaded = 0x10000;
// A glide is drawn on for the upper half of the generator's range.
constexpr int32_t glideThreshold = 16384;

constexpr RandomiseEntry stepperEntries[] = {
    {"Randomize levels", 1},
    {"Randomize glide", 2},
    {"Randomize all", 3},
};

} // namespace

void StepperSubform::randomise(StepperMotion& motion, int32_t command) {
    if ((command & RandomiseBits::levels) != 0)
        for (int32_t s = 0; s < StepperMotion::stepCount; ++s)
            motion.setStepValue(s, OV::DSP::ProjectRandom::unit(), originUserInterface);
    if ((command & RandomiseBits::glide) != 0)
        for (int32_t s = 0; s < StepperMotion::stepCount; ++s)
            motion.setStepGlide(s, OV::DSP::ProjectRandom::next() >= glideThreshold, originUserInterface);
}

void StepperSubform::setUp() {
    editor = findChildPanel<StepperShapeSubform>(editorId, StepperShapeSubform::className());
    ampKnob = findChildPanel<Saturn1Subform>(ampKnobId, Saturn1Subform::className());
    speedSync = nullptr;
    ZGL::SubFormControl* speedControl = nullptr;
    if (findControlOfType(speedControl, speedSyncId)) speedSync = dynamic_cast<FormBase*>(speedControl->getForm(0));
    typeMenu = findChildPanel<SelectModulatorSubform>(typeMenuId, SelectModulatorSubform::className());
    levelFader = findChildPanel<SaturnFaderOrSubform>(levelFaderId, SaturnFaderOrSubform::className());
    glideFader = findChildPanel<SaturnFaderOrSubform>(glideFaderId, SaturnFaderOrSubform::className());
    header = findChildPanel<ModulatorIOSubform>(headerId, ModulatorIOSubform::className());
    findAndListen(monoSwitch, monoId, "Switch");
    findAndListen(snapSwitch, snapId, "Switch");
    findAndListen(randomiseMenu, randomiseMenuId, "ButtonMenu");
    findAndListen(repeatSwitch, repeatId, "Switch");
    if (repeatSwitch != nullptr) repeatSwitch->setToggle(false);
    if (ampKnob != nullptr && ampKnob->mainSelector != nullptr) ampKnob->mainSelector->setDefaultValue(1.0f);
    if (levelFader != nullptr && levelFader->mainSelector != nullptr)
        levelFader->mainSelector->setDefaultValue(0.0f);
    if (header != nullptr) header->kind = headerKind;
    fillRandomiseMenu(randomiseMenu, stepperEntries, 3, 3);
    setInstrument(instrument);
}

void StepperSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    if (header != nullptr) header->setInstrument(value);
    if (typeMenu != nullptr) typeMenu->setInstrument(value);
    if (editor != nullptr) editor->setInstrument(value);
    if (ampKnob != nullptr) ampKnob->setInstrument(value);
    if (speedSync != nullptr) speedSync->setInstrument(value);
    if (levelFader != nullptr) levelFader->setInstrument(value);
    if (glideFader != nullptr) glideFader->setInstrument(value);
}

StepperMotion* StepperSubform::motion() const {
    if (instrument == nullptr || instrument->engine == nullptr || slot < 0) return nullptr;
    return &instrument->engine->stepperMotion(slot);
}

int32_t StepperSubform::chosenCommand() const {
    return randomiseCommandOf(randomiseMenu, randomiseAll);
}

bool StepperSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    StepperMotion* m = motion();
    if (id == randomiseMenuId || id == repeatId) {
        if (id == randomiseMenuId && randomiseMenu != nullptr && data != nullptr && data->row >= 0)
            randomiseMenu->setSelectedValue(data->row);
        if (m != nullptr) randomise(*m, chosenCommand());
        return true;
    }
    if (id == monoId) {
        if (m != nullptr && monoSwitch != nullptr)
            instrument->engine->motionSlot(slot).setMono(monoSwitch->value != 0);
        return true;
    }
    if (id == snapId) {
        if (editor != nullptr) editor->snapToGrid = snapSwitch != nullptr && snapSwitch->value != 0;
        // Not handled: the switch reports no edit of its own.
        return false;
    }
    return FormBase::onControlEvent(controlId, eventId, data);
}

void StepperSubform::bind(int32_t k) {
    slot = k;
    if (header != nullptr) header->index = k;
    if (typeMenu != nullptr) typeMenu->slot = k;
    bindSpeedSyncSwitches(speedSync, k);
    if (instrument == nullptr || instrument->engine == nullptr) return;
    HalvionAudio& engine = *instrument->engine;
    if (ampKnob != nullptr) ampKnob->attachSaturn(&engine.motionAmpSaturn(k));
    if (levelFader != nullptr) levelFader->attachSaturn(&engine.motionIndLevelSaturn(k));
    if (glideFader != nullptr) glideFader->attachSaturn(&engine.motionCrossfadeSaturn(k));
}

void StepperSubform::refresh(uint32_t flags) {
    if ((flags & refreshSlot) != 0) {
        const int32_t k = motionSlotOfPage(instrument);
        if (k >= 0 && k != slot) {
            bind(k);
            flags = allFlags;
        }
    }
    if (header != nullptr && (flags & (refreshSoundLoaded | refreshPage)) != 0)
        header->refresh((flags & refreshSoundLoaded) != 0 ? refreshSoundLoaded : refreshPage);
    if ((flags & refreshPage) != 0) flags = allFlags;
    if ((flags & refreshModules) != 0 && monoSwitch != nullptr && slot >= 0 && instrument != nullptr) {
        const uint32_t mono = instrument->engine->motionSlot(slot).mono.load() != 0 ? 1 : 0;
        if (monoSwitch->value != mono) monoSwitch->setValue(mono);
    }
    if (editor != nullptr) editor->refresh(flags);
    if (ampKnob != nullptr) ampKnob->refresh(flags);
    if (levelFader != nullptr) levelFader->refresh(flags);
    if (glideFader != nullptr) glideFader->refresh(flags);
    if (speedSync != nullptr) speedSync->refresh(flags);
    if (typeMenu != nullptr) typeMenu->refresh(flags);
}

} // namespace OV::HALVION
