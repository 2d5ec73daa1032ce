// The performer page and its side area.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

namespace OV::HALVION {

namespace {

// Each number is a sum the labels spell out: 4 for upper or 8 for lower, plus 1 for levels or 2
// for curves. "Randomize lower curves" is 8 + 2 = 10, and 15 takes everything. The constructor
// passes the row count 9 by hand, so a row added here has to be counted there too.
constexpr RandomiseEntry performerEntries[] = {
    {"Randomize upper levels", 5}, {"Randomize upper curves", 6},  {"Randomize upper performer", 7},
    {"Randomize lower levels", 9}, {"Randomize lower curves", 10}, {"Randomize lower performer", 11},
    {"Randomize all levels", 13},  {"Randomize all curves", 14},   {"Randomize all", 15},
};

// Null stands for a missing control, an empty one and a form that is no FormBase alike, so callers
// need one test. No class name is asked for, so any kind of panel is accepted.
FormBase* childForm(const ZGL::Form& form, int32_t controlId) {
    ZGL::SubFormControl* control = nullptr;
    if (!form.findControlOfType(control, controlId)) return nullptr;
    return dynamic_cast<FormBase*>(control->getForm(0));
}

} // namespace

// ---- palette element ------------------------------------------------------------------------------------

void PerformerDragElementSubform::setUp() {
    shapeSwitch = dynamic_cast<ShapeSwitch*>(findControl(switchId));
    // The switch is kept only when the cast and the class name agree. Otherwise the pointer goes
    // back to null, which the other methods test before using it.
    if (shapeSwitch != nullptr && shapeSwitch->className == ShapeSwitch::typeName()) {
        listenTo(shapeSwitch);
        shapeSwitch->setShapeIndex(shape);
    } else {
        shapeSwitch = nullptr;
        traceMissing(switchId, ShapeSwitch::typeName());
    }
}

// The index is stored even without a switch, and setUp hands the stored one on, so the palette may
// call this before or after the element is set up.
void PerformerDragElementSubform::setShape(int32_t index) {
    shape = index;
    if (shapeSwitch != nullptr) shapeSwitch->setShapeIndex(index);
}

bool PerformerDragElementSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                                 ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed || static_cast<int32_t>(controlId) != switchId)
        return FormBase::onControlEvent(controlId, eventId, data);
    // Switching the element off writes -1, no load shape. Without views, a slot or a switch
    // nothing is written, yet the event still counts as handled.
    if (EditorViews* shown = views(); shown != nullptr && slot >= 0 && shapeSwitch != nullptr)
        shown->setPerformerShape(slot, shapeSwitch->value != 0 ? shape : -1);
    return true;
}

void PerformerDragElementSubform::refresh(uint32_t flags) {
    // The slot is taken before the settings are read, so a refresh with both bits already shows
    // the new slot's shape. When the page has no motion slot, the previous one stays.
    if ((flags & refreshMotionKind) != 0) {
        const int32_t k = motionSlotOfPage(instrument);
        if (k >= 0) slot = k;
    }
    if ((flags & refreshSettings) == 0 || shapeSwitch == nullptr || slot < 0 || instrument == nullptr) return;
    // Of the sixteen elements at most one matches: with load shape 5, element 5 gets 1 and the
    // others 0.
    const uint32_t on = views()->motionSlotState(slot).performerShape == shape ? 1 : 0;
    if (shapeSwitch->value != on) shapeSwitch->setValue(on);
}

// ---- palette --------------------------------------------------------------------------------------------

void PerformerDragShapeSubform::setUp() {
    for (size_t i = 0; i < elements.size(); ++i) {
        // The place in elementIds is the shape number: control 23 shows shape 0, control 26 shape
        // 1, control 24 shape 2. A missing element leaves a null entry and does not shift the
        // numbers of the rest.
        elements[i] = findChildPanel<PerformerDragElementSubform>(elementIds[i],
                                                                  PerformerDragElementSubform::className());
        if (elements[i] != nullptr) elements[i]->setShape(static_cast<int32_t>(i));
    }
    // The instrument may have been set before the elements were found, so it is set once more now
    // that they are known.
    setInstrument(instrument);
}

// ---- motion controls ------------------------------------------------------------------------------------

void PerformerMotionSubform::setUp() {
    ampKnob = findChildPanel<Saturn1Subform>(ampKnobId, Saturn1Subform::className());
    levelFader = findChildPanel<SaturnFaderOrSubform>(levelFaderId, SaturnFaderOrSubform::className());
    crossfadeFader =
        findChildPanel<SaturnFaderOrSubform>(crossfadeFaderId, SaturnFaderOrSubform::className());
    speedSync = childForm(*this, speedSyncId);
    // childForm only looks the panel up, so it is registered as a kept child here.
    keepChildPanel(speedSync, true);
    if (ampKnob != nullptr && ampKnob->mainSelector != nullptr) ampKnob->mainSelector->setDefaultValue(1.0f);
    if (levelFader != nullptr && levelFader->mainSelector != nullptr)
        levelFader->mainSelector->setDefaultValue(0.0f);
    if (crossfadeFader != nullptr && crossfadeFader->mainSelector != nullptr)
        crossfadeFader->mainSelector->setDefaultValue(1.0f);
    setInstrument(instrument);
}

// Reached from refresh when the page turns to another slot, and from PerformerSubform::bind. A
// negative k is stored but leaves the controls on their previous parameters.
void PerformerMotionSubform::bind(int32_t k) {
    slot = k;
    if (instrument == nullptr || k < 0) return;
    if (crossfadeFader != nullptr) crossfadeFader->attachSaturn(saturnKey(SaturnOwner::motionCrossfade, k));
    if (levelFader != nullptr) levelFader->attachSaturn(saturnKey(SaturnOwner::motionLevel, k));
    if (ampKnob != nullptr) ampKnob->attachSaturn(saturnKey(SaturnOwner::motionAmp, k));
}

void PerformerMotionSubform::refresh(uint32_t flags) {
    // Rebinding precedes the children's refresh, so they show the new slot's values in the same
    // pass.
    if ((flags & refreshMotionKind) != 0) {
        const int32_t k = motionSlotOfPage(instrument);
        if (k >= 0 && k != slot) bind(k);
    }
    if (speedSync != nullptr) speedSync->refresh(flags);
    if (ampKnob != nullptr) ampKnob->refresh(flags);
    if (levelFader != nullptr) levelFader->refresh(flags);
    if (crossfadeFader != nullptr) crossfadeFader->refresh(flags);
}

// ---- side stack -----------------------------------------------------------------------------------------

PerformerSpeedDragSubform::~PerformerSpeedDragSubform() {
    // The two pages are members and are destroyed before the StackedForm base, so they are closed
    // here while they still exist. The qualified name states that no derived override can run from
    // a destructor.
    PerformerSpeedDragSubform::close();
}

bool PerformerSpeedDragSubform::loadFromResource(int32_t id) {
    // Form's version is named directly, which passes over any override in StackedForm;
    // readFromResource does the same.
    return Form::loadFromResource(id);
}

bool PerformerSpeedDragSubform::readFromResource(GP::Stream& stream) {
    return Form::readFromResource(stream);
}

void PerformerSpeedDragSubform::open() {
    // Read before the base call, which may change it. A repeated open stops after the base call,
    // so the pages are not added twice.
    const bool wasOpen = isOpen;
    StackedForm::open();
    if (wasOpen) return;
    // Each page needs the stack's resource manager before it can be loaded by its form id, and is
    // opened only when that load succeeds.
    palette.setResourceManager(resourceManager);
    if (loadAndAddFormBelow(&palette, PerformerDragShapeSubform::formId, false)) palette.open();
    motionPage.setResourceManager(resourceManager);
    if (loadAndAddFormBelow(&motionPage, PerformerMotionSubform::formId, true)) motionPage.open();
    setInstrument(instrument);
}

// Also runs from the destructor, so it can follow an earlier close and must tolerate pages that
// are already closed.
void PerformerSpeedDragSubform::close() {
    StackedForm::close();
    palette.close();
    motionPage.close();
}

void PerformerSpeedDragSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    palette.setInstrument(value);
    motionPage.setInstrument(value);
}

void PerformerSpeedDragSubform::showPalette(bool on) {
    if (on != showsPalette())
        showForm(on ? PerformerDragShapeSubform::formId : PerformerMotionSubform::formId);
}

// Only the visible page is refreshed. A page that was hidden catches up when
// PerformerSubform::refresh adds refreshSettings.
void PerformerSpeedDragSubform::refreshShown(uint32_t flags) {
    if (showsPalette())
        palette.refresh(flags);
    else
        motionPage.refresh(flags);
}

// ---- performer page -------------------------------------------------------------------------------------

PerformerSubform::PerformerSubform()
    : StepPageBase({headerId, headerKind, randomiseMenuId, repeatId, randomiseAll, performerEntries, 9, 3}) {}

void PerformerSubform::setUp() {
    StepPageBase::setUp();
    editor = findChildPanel<PerformerShapeSubform>(editorId, PerformerShapeSubform::className());
    // Cleared first, so a failed lookup cannot leave a pointer from an earlier set-up.
    sideArea = nullptr;
    ZGL::SubFormControl* sideControl = nullptr;
    // The side area derives from StackedForm and not from FormBase, so childForm would answer null
    // for it.
    if (findControlOfType(sideControl, sideAreaId))
        sideArea = dynamic_cast<PerformerSpeedDragSubform*>(sideControl->getForm(0));
    if (sideArea == nullptr) traceMissing(sideAreaId, PerformerSpeedDragSubform::className());
    findAndListen(loadCurveSwitch, loadCurveId, "Switch");
    setInstrument(instrument);
}

void PerformerSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    // The side area is a stack of pages, not a kept panel.
    if (sideArea != nullptr) sideArea->setInstrument(value);
}

bool PerformerSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed || static_cast<int32_t>(controlId) != loadCurveId)
        return StepPageBase::onControlEvent(controlId, eventId, data);
    const bool on = loadCurveSwitch != nullptr && loadCurveSwitch->value != 0;
    if (instrument != nullptr) instrument->setLoadCurveMode(on);
    // Leaving Load Curve mode also clears the slot's load shape, with the same -1 an element
    // writes when switched off. Entering it picks no shape. The side area changes pages later, in
    // refresh.
    if (EditorViews* edited = views(); !on && edited != nullptr && slot >= 0)
        edited->editSteps(slot, sequencer(), StepEdit::loadShapeOf(-1));
    return true;
}

void PerformerSubform::bind(int32_t k) {
    StepPageBase::bind(k);
    if (sideArea != nullptr) {
        // These switches sit on the motion page, but its own bind does not touch them, so they are
        // bound from here.
        bindSpeedSyncSwitches(sideArea->motionPage.speedSync, k);
        sideArea->motionPage.bind(k);
    }
}

void PerformerSubform::refresh(uint32_t flags) {
    // The shared refresh goes first and its answer replaces the caller's flags for everything
    // below.
    flags = refreshShared(flags);
    if ((flags & refreshModulationPage) != 0 && loadCurveSwitch != nullptr && instrument != nullptr)
        loadCurveSwitch->setValue(instrument->loadCurveMode() ? 1 : 0);
    if (editor != nullptr) editor->refresh(flags);
    if (sideArea != nullptr) {
        if ((flags & refreshModulationPage) != 0) {
            // The page is chosen before it is refreshed, since refreshShown reaches only the
            // visible one. refreshSettings is added because that page may have been hidden while
            // settings changed.
            sideArea->showPalette(instrument != nullptr && instrument->loadCurveMode());
            sideArea->refreshShown(flags | refreshSettings);
        } else {
            sideArea->refreshShown(flags);
        }
    }
    if (typeMenu != nullptr) typeMenu->refresh(flags);
}

} // namespace OV::HALVION
