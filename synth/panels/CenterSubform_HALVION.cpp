// The centre area.
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/EngineContext_DSP.h"

#include "synth/panels/CenterSubform_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"

namespace OV::HALVION {

void CenterSubform::setUp() {
    // Both pointers are cleared first, so a lookup that fails leaves null, which the other methods
    // test for, and no pointer from an earlier set-up.
    stack = nullptr;
    tabRow = nullptr;
    ZGL::SubFormControl* control = nullptr;
    if (findControlOfType(control, stackId)) stack = dynamic_cast<StackSubform*>(control->getForm(0));
    if (stack == nullptr) traceMissing(stackId, StackSubform::className());
    // The tab row's class comes with the motion pages; until then its plain form stands there.
    control = nullptr;
    // A plain form fails the cast and leaves tabRow null. Unlike a missing stack, this is not
    // traced.
    if (findControlOfType(control, tabRowId)) tabRow = dynamic_cast<FormBase*>(control->getForm(0));
    if (instrument != nullptr) setInstrument(instrument);
}

// The pages sit inside the stack, so each one is asked by cast whether it takes an instrument, and
// those that do not are skipped. Null is handed on as well.
void CenterSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    if (stack != nullptr)
        for (int32_t p = 0; p < StackSubform::pageCount; ++p)
            if (auto* page =
                    dynamic_cast<HalvionInstrumentGetter*>(&stack->page(static_cast<StackSubform::Page>(p))))
                page->setInstrument(value);
    if (tabRow != nullptr) tabRow->setInstrument(value);
}

// Several selections share one form: 2 and 3 both give form 25, and 6 to 9 all give form 45.
// Motion pages depend on the slot's current type: page 11 asks slot 1, and an LFO there gives form
// 32 with bits 0x1004.
CenterSubform::Shown CenterSubform::pageFor(int32_t selectedPage) const {
    switch (selectedPage) {
    case 0:
        return {22, 0};
    case 1:
        return {1, 0};
    case 2:
    case 3:
        return {25, 0};
    case 4:
        return {49, 0x1C};
    case 5:
        return {17, 0x5C};
    case 6:
    case 7:
    case 8:
    case 9:
        return {45, 0x4};
    case 10:
    case 11:
    case 12:
    case 13: {
        // Without views the slot type is unknown; the default result has form id -1, which makes
        // refresh leave the stack as it is.
        if (views() == nullptr) return {};
        switch (views()->motionSlotState(selectedPage - 10).type) {
        case MotionType::lfo:
            return {32, 0x1004};
        case MotionType::performer:
            return {23, 0x1004};
        case MotionType::stepper:
            return {33, 0x1004};
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

// Searches by form id because the stack is indexed by page position. Until a refresh has chosen a
// page, shownFormId is -1 and the result is null.
FormBase* CenterSubform::shownPage() const {
    if (stack == nullptr || shownFormId < 0) return nullptr;
    for (int32_t p = 0; p < StackSubform::pageCount; ++p)
        if (StackSubform::pageFormIds[p] == shownFormId)
            return dynamic_cast<FormBase*>(&stack->page(static_cast<StackSubform::Page>(p)));
    return nullptr;
}

void CenterSubform::refresh(uint32_t flags) {
    uint32_t pageFlags = flags;
    if ((flags & (refreshMotionKind | refreshModulationPage)) != 0 && instrument != nullptr &&
        stack != nullptr) {
        const int32_t selected = instrument->modulationPage();
        const Shown shown = pageFor(selected);
        if (shown.formId >= 0) {
            // The shared key-tracking form gets its view before it is shown: selection 2 the pitch
            // view, selection 3 the filter view.
            if (shown.formId == KTRSubform::formId)
                if (auto* tracking = dynamic_cast<KTRSubform*>(&stack->page(StackSubform::keyTracking)))
                    tracking->setMode(selected == 2 ? KTRSubform::pitchView : KTRSubform::filterView);
            stack->showForm(shown.formId);
            shownFormId = shown.formId;
            pageFlags |= shown.addedBits;
        }
        // Added even when the selection maps to no form, so the page that stays visible still
        // rereads its settings.
        pageFlags |= refreshSettings;
    }
    if (FormBase* page = shownPage()) page->refresh(pageFlags);
    if (tabRow != nullptr) tabRow->refresh(flags);
}

bool CenterSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (instrument == nullptr) return false;
    // Tested before the base class sees the event, so the press that drops the picked source does
    // not also reach a control.
    if (instrument->pickedModulationSource() != -1 && isPressOf(id, data, rightButton)) {
        instrument->clearPickedModulationSource();
        return true;
    }
    return FormBase::handleMouseEvent(id, data);
}

} // namespace OV::HALVION
