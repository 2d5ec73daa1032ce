// The modulation indicators and their menus without a window, over a fixed picture of the slots: a
// refresh draws the copy the views give and edits nothing (but takes off a source the panel does not
// accept, once, after drawing); the amount knobs, the mode switches and the modulator menu's choices send
// the edits they stand for, to the slot the panel is attached to.
#include "synth/panels/ModulatorPopupMenu_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "synth/params/RefreshFlag_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OV::HALVION {
namespace {

// A two-slot knob panel whose controls the test owns and hands over as the set-up would.
class KnobPanel : public Saturn2Subform {
public:
    KnobPanel() {
        for (size_t k = 0; k < 2; ++k) {
            sourceSwitches[k] = &sources[k];
            // The amount knobs' range as their form gives it, and a fine grid for every knob and ring.
            amounts[k].minimum = -1.0f;
            amounts[k].maximum = 1.0f;
            amounts[k].steps = 1024;
            for (auto& ring : arcs)
                ring[k].steps = 1024;
            amountSelectors[k] = &amounts[k];
            arcA[k] = &arcs[0][k];
            arcB[k] = &arcs[1][k];
            arcC[k] = &arcs[2][k];
        }
        // The first and the last sub-slot's mode switches (ids 16 and 17).
        modeSwitches[0] = &modes[0];
        modeSwitches[2] = &modes[1];
    }
    static constexpr uint32_t amountKnobIds[2] = {5, 2};
    static constexpr uint32_t firstModeId = 16, lastModeId = 17;

    std::array<ZGL::SwitchControl, 2> sources;
    std::array<ZGL::SelectorControl, 2> amounts;
    std::array<std::array<ZGL::SelectorControl, 2>, 3> arcs;
    std::array<ZGL::SwitchControl, 2> modes;
};

class ModulationIndicators : public ::testing::Test {
protected:
    static constexpr ModulationSlotKey key = ModulationSlotKey::of(ParameterId::filter1Cutoff);

    ModulationIndicators() {
        // Sub-slot 0: macro 2 at 0.25; sub-slot 1: envelope 3 at -0.5, muted.
        state.subSlotCount = 2;
        state.parameterId = idNumber(ParameterId::filter1Cutoff);
        state.baseValue = 0.5f;
        state.subSlots[0] = {14, 0.25f, false, 0, 0xFFFFD526};
        state.subSlots[1] = {2, -0.5f, true, 0, 0xFFB3B4BD};
        show();
        panel.showViewsOf(&views);
        panel.attachSaturn(key);
    }
    void show() { views.modulationSlots = {{key, state}}; }
    std::vector<FixedEditorViews::ModulationEditRecord> editsOf(std::initializer_list<ModulationEdit> edits) {
        std::vector<FixedEditorViews::ModulationEditRecord> records;
        for (const ModulationEdit& e : edits)
            records.push_back({key, e});
        return records;
    }

    ModulationSlotState state;
    FixedEditorViews views;
    KnobPanel panel;
};

TEST_F(ModulationIndicators, ARefreshDrawsTheCopyAndEditsNothing) {
    panel.refresh(refreshEverything);
    EXPECT_EQ(panel.sources[0].text(), "2") << "macro 2";
    EXPECT_EQ(panel.sources[1].text(), "3") << "envelope 3";
    EXPECT_TRUE(panel.amounts[0].enabled);
    EXPECT_FLOAT_EQ(panel.amounts[0].value(), 0.25f);
    EXPECT_FLOAT_EQ(panel.amounts[1].value(), -0.5f);
    // The rings: a positive amount reaches up from the base, a negative one down.
    EXPECT_FLOAT_EQ(panel.arcs[0][0].value(), 0.75f);
    EXPECT_FLOAT_EQ(panel.arcs[1][0].value(), 0.5f);
    EXPECT_FLOAT_EQ(panel.arcs[0][1].value(), 0.5f);
    EXPECT_FLOAT_EQ(panel.arcs[1][1].value(), 0.0f);
    EXPECT_EQ(panel.modes[0].value, 0u);
    EXPECT_EQ(panel.modes[1].value, 0u);
    EXPECT_TRUE(views.modulationEdits.empty());

    // The last sub-slot's mode on: the first switch shows its mode plus 3, the last one 1.
    state.subSlots[0].mode = 2;
    state.subSlots[1].mode = 1;
    state.subSlots[0].source = -1;
    show();
    panel.refresh(refreshModulation);
    EXPECT_EQ(panel.modes[0].value, 5u);
    EXPECT_EQ(panel.modes[1].value, 1u);
    EXPECT_EQ(panel.sources[0].text(), "");
    EXPECT_FALSE(panel.amounts[0].enabled) << "no source, nothing to edit";
    EXPECT_TRUE(views.modulationEdits.empty());
}

TEST_F(ModulationIndicators, ASourceThePanelDoesNotAcceptIsDrawnAsNoneAndTakenOffOnceAfterDrawing) {
    state.subSlots[1] = {9, 0.5f, false, 0, 0xFF00A1FF};
    show();
    panel.refresh(refreshParameters);
    EXPECT_TRUE(views.modulationEdits.empty()) << "only the assignment refresh takes sources off";
    panel.refresh(refreshEverything);
    EXPECT_EQ(panel.sources[1].text(), "");
    EXPECT_FALSE(panel.amounts[1].enabled);
    EXPECT_EQ(views.modulationEdits, editsOf({ModulationEdit::sourceOf(1, -1)}));

    // A panel that accepts the internal envelopes draws it and leaves it.
    views.modulationEdits.clear();
    panel.allowInternalAD = true;
    panel.refresh(refreshEverything);
    EXPECT_EQ(panel.sources[1].text(), "AD");
    EXPECT_TRUE(panel.amounts[1].enabled);
    EXPECT_TRUE(views.modulationEdits.empty());
}

TEST_F(ModulationIndicators, AmountKnobsAndModeSwitchesSendTheirEdits) {
    panel.amounts[0].setValue(-0.125f);
    EXPECT_TRUE(panel.onControlEvent(KnobPanel::amountKnobIds[0], ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(views.modulationEdits, editsOf({ModulationEdit::amountOf(0, -0.125f)}));

    // The first switch to mode 1 switches the last sub-slot on, its amount kept aside and set to 0.
    views.modulationEdits.clear();
    EXPECT_TRUE(panel.onControlEvent(KnobPanel::firstModeId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(views.modulationEdits, editsOf({ModulationEdit::modeOf(0, 1), ModulationEdit::modeOf(1, 1),
                                              ModulationEdit::amountOf(1, 0.0f)}));

    // With the last sub-slot on its knob edits nothing; its switch turns it off with the amount back.
    state.subSlots[0].mode = 1;
    state.subSlots[1].mode = 1;
    state.subSlots[1].amount = 0.0f;
    show();
    views.modulationEdits.clear();
    EXPECT_TRUE(panel.onControlEvent(KnobPanel::amountKnobIds[1], ZGL::ControlEvent::changed, nullptr));
    EXPECT_TRUE(views.modulationEdits.empty());
    EXPECT_TRUE(panel.onControlEvent(KnobPanel::lastModeId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(views.modulationEdits,
              editsOf({ModulationEdit::modeOf(1, 0), ModulationEdit::amountOf(1, -0.5f)}));
}

TEST_F(ModulationIndicators, ADetachedPanelDrawsAndSendsNothing) {
    panel.attachSaturn(std::nullopt);
    panel.refresh(refreshEverything);
    panel.amounts[0].setValue(0.5f);
    panel.onControlEvent(KnobPanel::amountKnobIds[0], ZGL::ControlEvent::changed, nullptr);
    EXPECT_EQ(panel.sources[0].text(), "");
    EXPECT_TRUE(views.modulationEdits.empty());
}

struct MenuCase {
    const char* name;
    ZGL::DETAIL::IndexPath path;
    // The edit sent; none for a row that is disabled for sub-slot 0 (macro 2, unmuted).
    std::optional<ModulationEdit> sent;
};

TEST_F(ModulationIndicators, EachModulatorMenuChoiceSendsTheEditItSaysToTheSubSlotItOpenedFor) {
    using Row = ModulatorPopupMenu::Row;
    const MenuCase cases[] = {
        {"OFF", {Row::offRow}, ModulationEdit::sourceOf(0, -1)},
        {"Mute", {Row::muteRow}, ModulationEdit::muteOf(0, true)},
        {"Unmute of an unmuted source", {Row::unmuteRow}, std::nullopt},
        {"Modulations 5", {Row::modulationsRow, 4}, ModulationEdit::sourceOf(0, 4)},
        {"Keygroups AfterTouch", {Row::keygroupsRow, 3}, ModulationEdit::sourceOf(0, 24)},
        {"Macros 8", {Row::macrosRow, 7}, ModulationEdit::sourceOf(0, 20)},
    };
    ModulatorPopupMenu menu;
    menu.showViewsOf(&views);
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        views.modulationEdits.clear();
        menu.open(&panel, 0, {0, 0});
        ZGL::MenuEventData note;
        note.path = &c.path;
        EXPECT_TRUE(
            menu.onControlEvent(static_cast<uint32_t>(menu.popup.id), ZGL::PopupMenuEvent::chosen, &note));
        if (c.sent)
            EXPECT_EQ(views.modulationEdits, editsOf({*c.sent}));
        else
            EXPECT_TRUE(views.modulationEdits.empty());
    }
    // A sub-slot beyond the slot's count opens for no slot: a choice sends nothing.
    views.modulationEdits.clear();
    menu.open(&panel, 2, {0, 0});
    const ZGL::DETAIL::IndexPath off{Row::offRow};
    ZGL::MenuEventData note;
    note.path = &off;
    menu.onControlEvent(static_cast<uint32_t>(menu.popup.id), ZGL::PopupMenuEvent::chosen, &note);
    EXPECT_TRUE(views.modulationEdits.empty());
}

} // namespace
} // namespace OV::HALVION
