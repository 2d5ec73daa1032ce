// The LFO curve panel.
// The instrument's headers come before Qt's: they name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/LFOShapeSelect_HALVION.h"
#include "synth/panels/LFOShapeSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <algorithm>
#include <optional>
#include <string>

namespace OV::HALVION {

// Turns the order table round so that a menu can be filled from top to bottom. order[0] is 12, so
// position 12 holds shape 4; order[19] is 0, so position 0 holds shape 23. The table has to remain
// a permutation of 0 to 30: a repeated position would overwrite one shape, and a position left out
// would keep the 0 of the initial fill.
const std::array<int32_t, LFOShapeSubform::orderSize>& LFOShapeSubform::shapeAtPosition() {
    static const std::array<int32_t, orderSize> inverse = [] {
        std::array<int32_t, orderSize> out{};
        for (int32_t k = 0; k < orderSize; ++k)
            out[static_cast<size_t>(order[static_cast<size_t>(k)])] = quickShapeCount + k;
        return out;
    }();
    return inverse;
}

// Shapes that are not loaded leave no gap, so an entry's place depends on the number loaded. With
// 35 shapes loaded, shape 4 stands at index 12; with 20 loaded, the shapes ordered before it are
// missing and it moves to index 0. With 37 loaded, shapes 35 and 36 follow at the end.
std::vector<int32_t> LFOShapeSubform::menuShapes(int32_t loadedShapes) {
    std::vector<int32_t> shapes;
    for (int32_t shape : shapeAtPosition())
        if (shape < loadedShapes) shapes.push_back(shape);
    for (int32_t shape = quickShapeCount + orderSize; shape < loadedShapes; ++shape)
        shapes.push_back(shape);
    return shapes;
}

// Searches the same list that fillMenus() writes, so the count passed here must be the one the
// menus were filled with. Shape 4 gives entry 13 with 35 shapes loaded and entry 1 with 20.
int32_t LFOShapeSubform::menuEntryOf(int32_t shape, int32_t loadedShapes) {
    if (shape >= 0 && shape < quickShapeCount) return 0;
    const std::vector<int32_t> shapes = menuShapes(loadedShapes);
    const auto at = std::find(shapes.begin(), shapes.end(), shape);
    return at == shapes.end() ? -1 : static_cast<int32_t>(at - shapes.begin()) + 1;
}

void LFOShapeSubform::setUp() {
    for (int32_t c = 0; c < 2; ++c) {
        displays[c] = dynamic_cast<LFOShapeSelect*>(findControl(displayIds[c]));
        if (displays[c] != nullptr) {
            listenTo(displays[c]);
            // The phase repeats after a step of 1, so this range lets a drag run through ten
            // cycles before it stops; phaseOfValue() folds the value back into one cycle.
            displays[c]->setMinimum(-5.0f);
            displays[c]->setMaximum(5.0f);
            displays[c]->setSensitivity(0.1f);
            displays[c]->setFrameCount(8192);
        } else {
            traceMissing(displayIds[c], LFOShapeSelect::typeName());
        }
        for (int32_t j = 0; j < quickShapeCount; ++j)
            findAndListen(quickSwitches[c][j], quickIds[c][j], "Switch");
        findAndListen(menus[c], menuIds[c], "ButtonMenu");
    }
    // The crossfade panel has to be found before the setInstrument() call at the end, which
    // attaches it. While the slot is still -1 that call attaches nothing, and the first binding in
    // refresh() does it.
    crossfade = findChildPanel<SaturnFaderOrSubform>(crossfadeId, SaturnFaderOrSubform::className());
    if (crossfade != nullptr) {
        crossfade->allowInternalAD = true;
        if (crossfade->mainSelector != nullptr) crossfade->mainSelector->setDefaultValue(0.5f);
    }
    fillMenus();
    setInstrument(instrument);
}

// Empties the menus first, so a repeated set-up does not double the entries. The separator takes
// entry 0, which is why menuEntryOf() adds 1. The shape index travels as the entry's value, and
// onControlEvent() reads it back from there instead of working it out from the row.
void LFOShapeSubform::fillMenus() {
    const int32_t loaded = lfoShapeCount();
    const std::vector<int32_t> shapes = menuShapes(loaded);
    for (ZGL::ButtonMenuControl* menu : menus) {
        if (menu == nullptr) continue;
        menu->menu().removeAllItems();
        menu->menu().addSeparator();
        int32_t position = 0;
        // A shape without a usable name still gets its entry, with empty text; skipping it would
        // shift the entries behind it away from the numbers menuEntryOf() returns.
        for (int32_t shape : shapes) {
            const MotionShape* loadedShape = lfoShapeAt(shape);
            std::string name = loadedShape != nullptr ? loadedShape->name : std::string();
            // The prefix keeps the stored order; the menu shows the name behind it.
            name = name.size() > lfoShapePrefixLength ? name.substr(lfoShapePrefixLength) : "";
            menu->menu().addItemString(name, std::to_string(++position).c_str(), shape);
        }
    }
}

// The crossfade's key contains the slot, so refresh() calls this again with the same instrument
// whenever the slot changes.
void LFOShapeSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    if (crossfade != nullptr && value != nullptr && slot >= 0)
        crossfade->attachSaturn(saturnKey(SaturnOwner::motionCrossfade, slot));
}

// A shape outside 0 to 3 matches no switch and turns the four off, which is how refresh() shows a
// curve chosen from the menu.
void LFOShapeSubform::showQuickShape(int32_t curve, int32_t shape) {
    for (int32_t j = 0; j < quickShapeCount; ++j)
        if (quickSwitches[curve][j] != nullptr) quickSwitches[curve][j]->setValue(j == shape ? 1 : 0);
}

bool LFOShapeSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    EditorViews* shown = views();
    // Nothing is written while the views have no curves for the slot, which covers an editor
    // without views.
    if (shown == nullptr || !shown->lfoCurves(slot)) return false;
    for (int32_t c = 0; c < 2; ++c) {
        if (id == displayIds[c] && displays[c] != nullptr) {
            shown->setLfoCurvePhase(slot, c, LFOShapeSelect::phaseOfValue(displays[c]->value()));
            return false;
        }
        for (int32_t j = 0; j < quickShapeCount; ++j)
            if (id == quickIds[c][j]) {
                shown->setLfoCurveShape(slot, c, j);
                showQuickShape(c, j);
                return false;
            }
        if (id == menuIds[c] && menus[c] != nullptr && data != nullptr) {
            // The row is looked up in the menu and the entry's value decides; a row without an
            // entry, or one with a negative value, changes nothing.
            const ZGL::PopupMenuEntry* entry = menus[c]->menu().item(data->row);
            if (entry == nullptr || entry->value < 0) return false;
            const auto shape = static_cast<int32_t>(entry->value);
            shown->setLfoCurveShape(slot, c, shape);
            if (shape < quickShapeCount) showQuickShape(c, shape);
            return false;
        }
    }
    return false;
}

void LFOShapeSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        if ((flags & refreshMotionKind) != 0) {
            const int32_t page = instrument->modulationPage();
            // Pages 10 to 13 are slots 0 to 3, so page 12 binds slot 2. Other pages leave the last
            // binding in place, and an unchanged slot is not attached again.
            if (page >= 10 && page <= 13 && page - 10 != slot) {
                slot = page - 10;
                setInstrument(instrument);
            }
        }
        // Comes after the rebinding, so the crossfade panel already reads the new slot. It also
        // runs when the slot has no curves to show below.
        if (crossfade != nullptr) crossfade->refresh(flags);
    }
    const std::optional<LfoCurvesState> curves = views() != nullptr ? views()->lfoCurves(slot) : std::nullopt;
    if ((flags & refreshSettings) == 0 || !curves) return;
    const int32_t loaded = lfoShapeCount();
    for (int32_t c = 0; c < 2; ++c) {
        const int32_t shape = curves->shape[c];
        if (displays[c] != nullptr) {
            displays[c]->setShape(shape);
            // The inverse of phaseOfValue(): an offset of 0.25 sets the value 0.75, which a later
            // drag event reads as phase 0.25 again.
            displays[c]->setValue(1.0f - curves->phaseOffset[c]);
        }
        showQuickShape(c, shape);
        if (menus[c] != nullptr) {
            const int32_t entry = menuEntryOf(shape, loaded);
            // A shape the menu does not list leaves the earlier selection standing.
            if (entry >= 0) menus[c]->setSelectedValue(entry);
        }
    }
}

} // namespace OV::HALVION
