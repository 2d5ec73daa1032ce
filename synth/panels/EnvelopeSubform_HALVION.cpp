// The envelope page.
// The instrument's headers come before Qt's: they name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"
#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/EngineRanges_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace OV::HALVION {

namespace {

// The sustain loop's shapes in the menus' order: the shape index's menu position.
constexpr std::array<int32_t, 22> positionOfShape = {0, 4, 20, 21, 13, 14, 15, 16, 17, 18, 19,
                                                     1, 2, 3,  5,  6,  7,  8,  9,  10, 11, 12};

// Every stage but the delay is drawn a little longer than its time, so that a zero time still shows.
constexpr float drawnTimeOffset = 0.03f;

} // namespace

const std::array<int32_t, 22>& EnvelopeSubform::menuPositionOfShape() {
    return positionOfShape;
}

const std::array<int32_t, 22>& EnvelopeSubform::shapeAtMenuPosition() {
    // Computed once, at the first set-up of any envelope page.
    static const std::array<int32_t, 22> inverse = [] {
        // Inverts positionOfShape: shape 1 has position 4, so out[4] becomes 1, and shape 11 has
        // position 1, so out[1] becomes 11. This needs the table to hold each of 0 to 21 exactly
        // once. A repeated position would overwrite an earlier shape and leave another entry at 0.
        std::array<int32_t, 22> out{};
        for (int32_t shape = 0; shape < 22; ++shape)
            out[static_cast<size_t>(positionOfShape[static_cast<size_t>(shape)])] = shape;
        return out;
    }();
    return inverse;
}

// Walks the table by menu position and keeps the shapes that are loaded, so the result has no
// gaps. With 5 loaded shapes the order is 0, 1, 4, 2, 3; with 24 all 22 table entries come first,
// then 22 and 23. Zero gives an empty list.
std::vector<int32_t> EnvelopeSubform::morphMenuOrder(int32_t loadedShapes) {
    std::vector<int32_t> order;
    for (int32_t shape : shapeAtMenuPosition())
        if (shape < loadedShapes) order.push_back(shape);
    for (int32_t shape = 22; shape < loadedShapes; ++shape)
        order.push_back(shape);
    return order;
}

// The drag is scaled by the square of a speed that runs from 0.6 at v = 0 to 1 at v = 1, so short
// times can be set more finely. For v = 0.5 and dx = 0.1 the speed is 0.8 and the result 0.5 +
// 0.64 * 0.1 = 0.564. The result stays within 0 to 1.
float EnvelopeSubform::draggedTime(float v, float dx) {
    const float speed = 0.4f * v + 0.6f;
    return std::clamp(v + speed * speed * dx, 0.0f, 1.0f);
}

// Looks up the form's controls and subscribes to those whose changes onControlEvent handles. A
// missing control is traced and its pointer stays null, which is why the other methods test each
// pointer before use.
void EnvelopeSubform::setUp() {
    header = findChildPanel<ModulatorIOSubform>(headerId, "ModulatorIOSubform");
    // The preset bar of an envelope page loads and saves envelopes.
    if (header != nullptr) header->kind = 0;
    display = dynamic_cast<EnvelopeADSRDisplayControl*>(findControl(displayId));
    if (display != nullptr)
        listenTo(display);
    else
        traceMissing(displayId, EnvelopeADSRDisplayControl::typeName());
    for (int32_t k = 0; k < knobCount; ++k) {
        knobs[k] = findChildPanel<Saturn1Subform>(knobIds[k], Saturn1Subform::className());
        // The default belongs to the knob with the same index k, so knobIds and knobDefaults must
        // stay in the same order.
        if (knobs[k] != nullptr && knobs[k]->mainSelector != nullptr)
            knobs[k]->mainSelector->setDefaultValue(knobDefaults[k]);
    }
    for (auto [out, id] :
         {std::pair{&velocitySelector, velocityId}, std::pair{&keyTrackingSelector, keyTrackingId}}) {
        *out = nullptr;
        if (findControlOfType(*out, id)) {
            (*out)->setMinimum(0.0f);
            (*out)->setMaximum(1.0f);
        } else {
            traceMissing(id, "Selector");
        }
    }
    loopEdit = nullptr;
    if (findControlOfType(loopEdit, loopId)) {
        // The edit accepts counts up to the same limit that onControlEvent clamps to and
        // showSettings shows as endless.
        loopEdit->setMaximum(ZGL::Value(maximumLoop, ZGL::Value::IntType));
        listenTo(loopEdit);
    } else {
        traceMissing(loopId, "ValueEdit");
    }
    loopOffLabel = nullptr;
    if (findControlOfType(loopOffLabel, loopOffId))
        loopOffLabel->setEnabled(false);
    else
        traceMissing(loopOffId, "Label");
    for (int32_t g = 0; g < 3; ++g) {
        gateSwitches[g] = nullptr;
        if (findControlOfType(gateSwitches[g], gateIds[g])) {
            gateSwitches[g]->setToggle(false);
            listenTo(gateSwitches[g]);
        } else {
            traceMissing(gateIds[g], "Switch");
        }
    }
    for (auto [out, id] : {std::pair{&fromZeroSwitch, fromZeroId}, std::pair{&linearSwitch, linearId}}) {
        *out = nullptr;
        if (findControlOfType(*out, id))
            listenTo(*out);
        else
            traceMissing(id, "Switch");
    }
    for (int32_t m = 0; m < 2; ++m) {
        morphMenus[m] = nullptr;
        if (findControlOfType(morphMenus[m], morphMenuIds[m]))
            listenTo(morphMenus[m]);
        else
            traceMissing(morphMenuIds[m], "ButtonMenu");
    }
    for (auto [out, id] :
         {std::pair{&loopMarkers[0], loopStartMarkerId}, std::pair{&loopMarkers[1], loopEndMarkerId}}) {
        *out = nullptr;
        if (!findControlOfType(*out, id)) traceMissing(id, "Switch");
    }
    for (int32_t d = 0; d < 3; ++d) {
        dividers[d] = nullptr;
        if (!findControlOfType(dividers[d], dividerIds[d])) traceMissing(dividerIds[d], "Label");
    }
    // Must follow the lookup of the morph menus, since filling skips null menus.
    fillMorphMenus();
    // Runs last because it attaches the knobs, which have to be found by then. It passes on the
    // instrument already stored, which may be null.
    setInstrument(instrument);
}

void EnvelopeSubform::fillMorphMenus() {
    const std::vector<int32_t> order = morphMenuOrder(envelopeShapeCount());
    for (ZGL::ButtonMenuControl* menu : morphMenus) {
        if (menu == nullptr) continue;
        // Emptied first, so that filling again does not duplicate the entries.
        menu->menu().removeAllItems();
        int32_t position = 0;
        for (int32_t shape : order) {
            const MotionShape* loaded = envelopeShapeAt(shape);
            // A shape that cannot be fetched, or whose name is no longer than the prefix, still
            // gets an entry, with an empty label.
            std::string name = loaded != nullptr ? loaded->name : std::string();
            // The prefix keeps the shapes' stored order; the menu shows the name behind it.
            name = name.size() > envelopeShapePrefixLength ? name.substr(envelopeShapePrefixLength) : "";
            // The entry's value is the shape index, not its row. onControlEvent stores this value
            // and showSettings searches for it, so the menu order can change without affecting the
            // stored settings.
            menu->menu().addItemString(name, std::to_string(++position).c_str(), shape);
        }
    }
}

void EnvelopeSubform::setInstrument(HalvionInstrument* value) {
    // The base class goes first because attachKnobs reads the stored instrument.
    FormBase::setInstrument(value);
    attachKnobs();
}

// Needs both an instrument and a bound envelope, which may arrive in either order. setInstrument
// and bind both call this, so whichever comes second does the attaching.
void EnvelopeSubform::attachKnobs() {
    if (instrument == nullptr || envelope < 0) return;
    // The knob's index is also its modulation slot in the envelope, so the order of knobIds
    // decides which slot each knob edits.
    for (int32_t k = 0; k < knobCount; ++k)
        if (knobs[k] != nullptr) knobs[k]->attachSaturn(saturnKey(SaturnOwner::envelope, envelope, k));
}

void EnvelopeSubform::bind(int32_t e) {
    // Stored before attachKnobs, which builds its keys from this member.
    envelope = e;
    if (header != nullptr) header->index = e;
    attachKnobs();
    // An index that names no envelope binds the sliders to nothing.
    const bool bound = e >= 0 && e < SectionLayouts::envelopeCount;
    using K = EnvelopeParameter;
    // The envelope's parameter id is computed only for a valid index. Otherwise macro1 merely
    // fills the argument beside a null control.
    attachControl(velocityAttachment, bound ? velocitySelector : nullptr,
                  bound ? envelopeParameter(e, K::velocity) : ParameterId::macro1);
    attachControl(keyTrackingAttachment, bound ? keyTrackingSelector : nullptr,
                  bound ? envelopeParameter(e, K::keyTracking) : ParameterId::macro1);
}

bool EnvelopeSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    EditorViews* shown = views();
    // Without views, or without a state for the bound envelope, there is nothing to edit and the
    // event is reported as not handled.
    if (shown == nullptr || !shown->envelopeState(envelope)) return false;
    if (id == loopId) {
        if (loopEdit != nullptr)
            shown->setEnvelopeLoopCount(envelope, std::clamp(loopEdit->value.toInt(), 0, maximumLoop));
        return true;
    }
    // The switch's place in gateIds is the gate mode: id 104 selects mode 0, 102 mode 1 and 103
    // mode 2.
    for (int32_t g = 0; g < 3; ++g) {
        if (id != gateIds[g]) continue;
        shown->setEnvelopeGateMode(envelope, g);
        // A radio group: the chosen mode on, the others off.
        for (int32_t other = 0; other < 3; ++other)
            if (gateSwitches[other] != nullptr) gateSwitches[other]->setValue(other == g ? 1 : 0);
        return true;
    }
    if (id == fromZeroId) {
        if (fromZeroSwitch != nullptr) shown->setEnvelopeFromZero(envelope, fromZeroSwitch->value != 0);
        return true;
    }
    if (id == linearId) {
        if (linearSwitch != nullptr) shown->setEnvelopeLinear(envelope, linearSwitch->value != 0);
        return true;
    }
    for (int32_t k = 0; k < 2; ++k) {
        if (id != morphMenuIds[k]) continue;
        // The event carries the chosen row, which is looked up in the menu that sent it. A missing
        // entry or one with the value -1 changes nothing, yet the event counts as handled.
        const ZGL::PopupMenuEntry* entry =
            morphMenus[k] != nullptr && data != nullptr ? morphMenus[k]->menu().item(data->row) : nullptr;
        if (entry != nullptr && entry->value != -1)
            shown->setEnvelopeMorphShape(envelope, k, static_cast<int32_t>(entry->value));
        return true;
    }
    if (id == displayId) {
        // The cast is unchecked, so the display has to send an EnvelopeDragData as the data of its
        // change event.
        const auto* drag = data != nullptr ? static_cast<const EnvelopeDragData*>(data->data) : nullptr;
        if (drag != nullptr) applyDrag(drag->stage, drag->dx, drag->dy);
        return true;
    }
    return false;
}

// Applies one movement to the parameters' current values, so successive reports add up during a
// drag. The guard keeps stage and envelope within the ranges that the parameter lookups index
// with.
void EnvelopeSubform::applyDrag(int32_t stage, float dx, float dy) {
    if (instrument == nullptr || stage < 0 || stage >= EnvelopeADSRDisplayControl::stageCount ||
        envelope < 0 || envelope >= SectionLayouts::envelopeCount)
        return;
    const int32_t timeId = stageTimeParameter(stage, envelope);
    instrument->setParameterFromEditor(timeId, draggedTime(instrument->parameterValue(timeId), dx));
    const int32_t levelId = stageLevelParameter(stage, envelope);
    // Delay and release have no level (-1), so their vertical movement is ignored. For the other
    // stages dy is added directly: 0.9 with dy = 0.2 is held at 1.
    if (levelId >= 0)
        instrument->setParameterFromEditor(levelId,
                                           std::clamp(instrument->parameterValue(levelId) + dy, 0.0f, 1.0f));
    // The graph follows the drag at once.
    syncDisplay();
}

// Copies the envelope's state into the graph, lets it compute its layout, then places the dividers
// and loop markers on that layout. Does nothing without a state or a display.
void EnvelopeSubform::syncDisplay() {
    const std::optional<EnvelopeState> state =
        views() != nullptr ? views()->envelopeState(envelope) : std::nullopt;
    if (!state || display == nullptr) return;
    const EnvelopeState& m = *state;
    using D = EnvelopeADSRDisplayControl;
    display->setStageLevel(D::attack, m.attackLevel);
    display->setStageLevel(D::decay, m.decayLevel);
    display->setStageLevel(D::sustainLoop, m.sustainLevel);
    // The release has no level parameter; it is given 0 as its level.
    display->setStageLevel(D::release, 0.0f);
    display->setStageTime(D::delay, m.delayTime);
    display->setStageTime(D::attack, m.attackTime + drawnTimeOffset);
    display->setStageTime(D::decay, m.decayTime + drawnTimeOffset);
    display->setStageTime(D::sustainLoop, m.loopRate + drawnTimeOffset);
    display->setStageTime(D::release, m.releaseTime + drawnTimeOffset);
    display->setMorphShapes(m.morphShape[0], m.morphShape[1]);
    display->setLoopMorph(m.loopMorph);
    if (m.linear != display->linearDecay()) display->setLinear(m.linear);
    const uint32_t loop = m.loopCount;
    const bool loopActive = loop != 0;
    if (loopActive != display->loopIsActive()) display->setLoopActive(loopActive);
    if (loopOffLabel != nullptr) loopOffLabel->setVisible(!loopActive);
    // Has to run before the edges and level offsets are read below, as those hold the layout of
    // the last update.
    display->update();

    const GP::Rect& area = display->rect;
    const auto& edges = display->stageEdges();
    const auto& levelY = display->levelOffsets();
    // Moves a divider's left side to a stage edge and keeps its width. The edges are relative to
    // the display, so its left is added: left 40 and edge 120 give 160. An unmoved divider is not
    // set again.
    const auto moveDivider = [&](ZGL::LabelControl* divider, int32_t edge) {
        if (divider == nullptr) return;
        GP::Rect r = divider->rect;
        const int32_t width = r.right - r.left;
        r.left = area.left + edge;
        r.right = r.left + width;
        if (r.left != divider->rect.left) divider->setRect(r);
    };
    moveDivider(dividers[0], edges[D::attack]);
    moveDivider(dividers[1], edges[D::decay]);
    // Without a loop the third divider is hidden and keeps its old place.
    if (loopActive) moveDivider(dividers[2], edges[D::sustainLoop]);
    if (dividers[2] != nullptr) dividers[2]->setVisible(loopActive);
    // Centres a marker on a point with integer halves: 9 pixels wide at x = 100 it spans 96 to
    // 105. When the loop is off the marker is only hidden; its place and value wait for the next
    // sync with an active loop.
    const auto centreMarker = [&](ZGL::SwitchControl* marker, int32_t x, int32_t y, bool on) {
        if (marker == nullptr) return;
        marker->setVisible(loopActive);
        if (!loopActive) return;
        GP::Rect r = marker->rect;
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        r.left = x - w / 2;
        r.top = y - h / 2;
        r.right = r.left + w;
        r.bottom = r.top + h;
        if (r.left != marker->rect.left || r.top != marker->rect.top) marker->setRect(r);
        marker->setValue(on ? 1 : 0);
    };
    // The parity of the count picks the lit marker: 2 lights the one at the loop's start, 3 the
    // one at its end. A count of 0 is even too, but then both markers are hidden.
    const bool even = loop % 2 == 0;
    centreMarker(loopMarkers[0], area.left + edges[D::decay], area.top + levelY[D::decay], even);
    centreMarker(loopMarkers[1], area.left + edges[D::sustainLoop], area.top + levelY[D::sustainLoop], !even);
}

void EnvelopeSubform::showSettings() {
    const std::optional<EnvelopeState> state =
        views() != nullptr ? views()->envelopeState(envelope) : std::nullopt;
    if (!state) return;
    const EnvelopeState& m = *state;
    for (int32_t k = 0; k < 2; ++k) {
        ZGL::ButtonMenuControl* menu = morphMenus[k];
        if (menu == nullptr) continue;
        // Searches by shape index because rows follow the menu order: with all 22 table shapes
        // loaded, shape 1 is in row 4. A shape that is not in the menu leaves the selection as it
        // was.
        const int32_t position = menu->menu().indexOfValue(static_cast<int64_t>(m.morphShape[k]));
        if (position >= 0) menu->setSelectedValue(position);
    }
    const int32_t loop = std::min(static_cast<int32_t>(m.loopCount), maximumLoop);
    if (loopEdit != nullptr) {
        loopEdit->setValue(ZGL::Value(loop, ZGL::Value::IntType), false, 0, nullptr, true);
        // Set after the value, so that 33 reads "inf" while 32 still shows as a number.
        if (loop == maximumLoop) loopEdit->setText("inf");
    }
    for (int32_t g = 0; g < 3; ++g)
        if (gateSwitches[g] != nullptr) gateSwitches[g]->setValue(g == m.gateMode ? 1 : 0);
    if (fromZeroSwitch != nullptr) fromZeroSwitch->setValue(m.fromZero ? 1 : 0);
    if (linearSwitch != nullptr) linearSwitch->setValue(m.linear ? 1 : 0);
}

void EnvelopeSubform::refresh(uint32_t flags) {
    if ((flags & refreshModulationPage) != 0 && instrument != nullptr) {
        // Pages 6 to 9 give envelopes 0 to 3. On other pages the last binding stays.
        const int32_t e = instrument->modulationPage() - firstEnvelopePage;
        if (e >= 0 && e < EngineRanges::envelopeCount && e != envelope) {
            bind(e);
            if (header != nullptr) header->refresh(refreshModulationPage);
            // A newly bound envelope makes everything shown stale, so the steps below run with the
            // widened flags.
            flags |= refreshEverything;
        }
    }
    // The header gets a single bit; when both are set, the sound refresh takes precedence.
    if (header != nullptr && (flags & (refreshSound | refreshModulationPage)) != 0)
        header->refresh((flags & refreshSound) != 0 ? refreshSound : refreshModulationPage);
    if (views() != nullptr && views()->envelopeState(envelope)) {
        if ((flags & refreshSettings) != 0) showSettings();
        // The sliders and the graph show parameter values, so a parameter change redraws them too.
        if ((flags & (refreshSettings | refreshParameters)) != 0) {
            // The parameter bit is added so that a change of settings alone also updates the
            // sliders.
            refreshAttachments(flags | refreshParameters);
            syncDisplay();
        }
    }
    // Outside the state check, so the knobs are refreshed even when the envelope has no state.
    for (Saturn1Subform* knob : knobs)
        if (knob != nullptr) knob->refresh(flags);
}

} // namespace OV::HALVION
