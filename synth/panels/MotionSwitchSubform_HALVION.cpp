// The modulators' page tabs.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/EditorMenus_HALVION.h"
#include "synth/panels/MotionSwitchSubform_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <fmt/format.h>

namespace OV::HALVION {

// Tabs and picks share one index, so tabs[i] and picks[i] belong to the same modulation source. A
// switch that was not found is skipped wherever the arrays are used.
void MotionSwitchSubform::setUp() {
    for (int32_t i = 0; i < tabCount; ++i) {
        findAndListen(tabs[i], tabIds[i], "Switch");
        findAndListen(picks[i], pickIds[i], "Switch");
        if (picks[i] != nullptr) picks[i]->setToggle(true);
    }
}

// Without editor menus the view counts as not compact.
bool MotionSwitchSubform::compact() const {
    const EditorMenus* menus = editorMenus();
    return menus != nullptr && menus->editorViewMode() == EditorMenus::compactView;
}

bool MotionSwitchSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    for (int32_t i = 0; i < tabCount; ++i) {
        if (id == tabIds[i]) {
            if (instrument != nullptr) instrument->setSelectedModulationPage(firstPage + i);
            return true;
        }
        // A pick's own change is swallowed, since handleMouseEvent has already set the picked
        // source on the press.
        if (id == pickIds[i]) return true;
    }
    return false;
}

bool MotionSwitchSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (id == UIA::EventId::mouseButton && data != nullptr && data->actionOrVertical != releaseAction &&
        instrument != nullptr) {
        // While a source is picked, a press of any button just cancels the pick and goes no
        // further: it neither changes the page nor picks another source, even over a different
        // pick switch.
        if (instrument->pickedModulationSource() != -1) {
            instrument->clearPickedModulationSource();
            return true;
        }
        // Picks hidden by the compact view are passed over, so a press there still reaches the
        // base form.
        if (isPressOf(id, data, leftButton))
            for (int32_t i = 0; i < tabCount; ++i)
                if (picks[i] != nullptr && picks[i]->visible &&
                    ZGL::Form::isPointInControl(*picks[i], ZGL::Point{data->x, data->y})) {
                    instrument->setPickedModulationSource(i);
                    return true;
                }
    }
    return ZGL::Form::handleMouseEvent(id, data);
}

void MotionSwitchSubform::refresh(uint32_t flags) {
    if (instrument == nullptr) return;
    const bool isCompact = compact();
    if ((flags & refreshMotionKind) != 0) {
        // Indexed by the slot's type, where 1 is the performer and 2 the stepper;
        // ModulatorIOSubform::kind orders those two the other way round. Slots 0-3 sit on tabs
        // 4-7, so an LFO in slot 0 reads "5 LFO". An unknown type leaves the text as it was.
        static constexpr const char* formats[3] = {"{} LFO", "{} PERF", "{} STEP"};
        for (int32_t n = 0; n < 4; ++n) {
            ZGL::SwitchControl* tab = tabs[4 + n];
            const int32_t type = views()->motionSlotState(n).type;
            if (tab != nullptr && type >= 0 && type < 3)
                tab->setText(fmt::format(fmt::runtime(formats[type]), n + 5));
        }
    }
    if ((flags & refreshModulationPage) != 0) {
        for (int32_t i = 0; i < tabCount; ++i) {
            if (picks[i] != nullptr) picks[i]->setVisible(!isCompact);
            ZGL::SwitchControl* tab = tabs[i];
            if (tab == nullptr) continue;
            const int32_t width = tabWidth(i) + (isCompact ? compactExtraWidth : 0);
            // The left edge stays put and just the right one moves; a tab already at its width is
            // left alone.
            if (tab->rect.right - tab->rect.left != width) {
                GP::Rect r = tab->rect;
                r.right = r.left + width;
                tab->setRect(r);
            }
            tab->setValue(0);
        }
        // All tabs have been cleared by now, so a page outside this range leaves none lit.
        const int32_t selected = instrument->modulationPage() - firstPage;
        if (selected >= 0 && selected < tabCount && tabs[selected] != nullptr) tabs[selected]->setValue(1);
    }
    if ((flags & refreshModulation) != 0) {
        for (int32_t i = 0; i < tabCount; ++i) {
            ZGL::SwitchControl* tab = tabs[i];
            if (tab == nullptr) continue;
            // Just the compact view greys out sources that nothing uses; in the other view every
            // tab can be chosen.
            const bool unused = isCompact && instrument->sourceUseCount(i) < 1;
            tab->setFontId(unused ? disabledTabFont : i < 4 ? envelopeTabFont : motionTabFont);
            tab->setEnabled(!unused);
        }
    }
    if ((flags & (refreshPickedSource | refreshModulationPage)) != 0) {
        // A value of -1 means no source is picked; it matches no index, so all picks go dark.
        const int32_t picked = instrument->pickedModulationSource();
        for (int32_t i = 0; i < tabCount; ++i)
            if (picks[i] != nullptr) picks[i]->setValue(i == picked ? 1 : 0);
    }
}

} // namespace OV::HALVION
