// The editor's menus in the form manager's overlay over the real engine's modulation slots: the choices of
// the modulator and slot menus, the controls menu's rows and learn commands, MIDI learn completed by a
// control change on a second thread, and the wavetable menu's placement and closing.
#include "app/forms/tests/FormsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/instrument/ParameterNames_HALVION.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/ModulatorPopupMenu_HALVION.h"
#include "synth/panels/SaturnBaseSubform_HALVION.h"
#include "synth/panels/SaturnPopupMenu_HALVION.h"
#include "synth/panels/WaveTableMenu_HALVION.h"
#include "testing/editor/ModulationSlotKeys.h"
#include "zgl/Core/src/Controls/MenuControl_ZGL.h"

#include "abFramework/MidiEvent_AB.h"

#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <thread>
#include <vector>

namespace OV::HALVION::TESTS {

namespace {

// The tests open each menu over a bare form, choose rows through the popup's own levels and read
// the result where it lands: in the atomics of an engine slot, in the instrument's parameters or
// in the controller map. One probe form is attached to the amp slot of the first oscillator and
// supplies the default that a reset writes; a second one only carries the controls menu. A menu
// closes on a choice, so a test opens it again before it looks at row states that the choice has
// changed. For MIDI learn, a joined thread renders the control change and the test's own thread
// then dispatches what the map has pending.
class ProbeSaturnSubform : public SaturnBaseSubform {
public:
    // The probe has nothing to show, so a refresh during a form tick leaves the slot and the
    // parameters alone.
    void refresh(uint32_t) override {}
    // Virtual in the base, so the slot menu's reset gets the number a test has put in resetValue.
    float defaultValue() const override { return resetValue; }
    float resetValue = 0.5f;
};

// The controls menu needs a form to attach to but takes its parameter id from the call, so this
// panel holds no slot.
class ProbePanel : public FormBase {
public:
    void refresh(uint32_t) override {}
};

// Stands in for the form that owns a menu and keeps the events in order of arrival, so that a test
// can check their count as well as their content.
struct Recorder : ZGL::ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ZGL::ControlEventData* data) override {
        // An event without data is recorded with -9, which cannot be mistaken for a real row or
        // for the -1 that means no selection.
        events.push_back({eventId, data != nullptr ? data->row : -9, data != nullptr ? data->column : -9});
        return true;
    }
    struct Event {
        uint32_t id;
        int32_t row, column;
    };
    std::vector<Event> events;
};

std::string rowText(ZGL::PopupMenuControl& popup, ZGL::DETAIL::IndexPath path) {
    const auto* entry = dynamic_cast<const ZGL::DETAIL::CommonMenuEntry*>(popup.entryAt(path));
    return entry != nullptr ? entry->text : "<none>";
}

// A row that does not exist counts as disabled, so a false answer alone does not prove that the
// row is there.
bool rowEnabled(ZGL::PopupMenuControl& popup, ZGL::DETAIL::IndexPath path) {
    const ZGL::DETAIL::MenuEntry* entry = popup.entryAt(path);
    return entry != nullptr && entry->enabled;
}

} // namespace

// Both probe forms are members added to the manager by address, so they have to outlive the menus
// opened on them. TearDown therefore closes the popups first and only then lets the base fixture
// go.
class EditorMenus : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // The names the menus' title rows show, as the program's start registers them.
        registerParameterNameTable();
        // Borrowed from the engine inside the instrument: valid until the base fixture's TearDown,
        // never to be deleted here.
        slot = &HalvionInstrumentTestProbe::engine(*instrument).oscillatorAmpSlot(0);
        probe.setSize(200, 150);
        manager->addForm(&probe, {0, 0, 200, 150}, true);
        // The form receives the slot as a key, while the tests look at the slot object itself; a
        // menu choice has to find its way from the one to the other.
        probe.attachSaturn(keyOfSlot(HalvionInstrumentTestProbe::engine(*instrument), *slot));
        panel.setSize(200, 150);
        manager->addForm(&panel, {0, 0, 200, 150}, true);
        map = instrument->midiControllerMap();
    }
    void TearDown() override {
        // Only the two slot menus that belong to the manager are closed here. A test that opens
        // another menu closes it itself or lets its destructor do so.
        ZGL::PopupMenuControl* popups[] = {&manager->modulatorMenu->popup, &manager->saturnMenu->popup};
        for (ZGL::PopupMenuControl* popup : popups)
            popup->closeAll();
        FormsFixture::TearDown();
    }

    // The timer ticks that open a highlighted sub-menu.
    static void tickPopup(ZGL::PopupMenuControl& popup) {
        UIA::EventData record;
        // Stops as soon as a second level is open and gives up after 20 ticks, so a row without a
        // sub-menu cannot hang the test; the caller checks what came of it.
        for (int i = 0; i < 20 && popup.openLevelCount() < 2; ++i)
            popup.handleEvent(UIA::EventId::timer, &record);
    }
    // Chooses a row of the top level, and with `subRow` a row of the sub-menu it opens.
    static void choose(ZGL::PopupMenuControl& popup, int32_t row, int32_t subRow = -1) {
        // A failed ASSERT leaves this helper only and not the test that called it, so the test's
        // later checks still run and may fail as a consequence.
        ASSERT_TRUE(popup.isOpen());
        ASSERT_NE(popup.level(0), nullptr);
        ASSERT_TRUE(popup.level(0)->chooseRow(row)) << row;
        // With no subRow the top-level row is itself the choice, and the menu may already be
        // closed at this point.
        if (subRow < 0) return;
        tickPopup(popup);
        ASSERT_NE(popup.level(1), nullptr) << "sub-menu of row " << row;
        ASSERT_TRUE(popup.level(1)->chooseRow(subRow)) << subRow;
    }
    // A control change delivered to the engine and rendered, as the audio thread does.
    void controlChangeOnAudioThread(uint8_t cc, uint8_t value) {
        // A real second thread is used so that the engine's side of a learn runs apart from the
        // thread that owns the menus.
        std::thread audio([&] {
            HalvionInstrumentTestProbe::engine(*instrument)
                .deliverEvent(AB::MidiEvent::midiMessage(0xB0, cc, value));
            // The event is handed over before the block is processed, so this one call has it to
            // work on.
            instrument->process();
        });
        // The join comes before the dispatch: it guarantees that what the audio thread wrote is
        // complete and visible here.
        audio.join();
        // The second half of the hand-over runs on the test's thread. Learn target, binding and
        // parameter value are looked at only after it.
        map->dispatchPendingChange();
    }

    Saturn* slot = nullptr;
    ProbeSaturnSubform probe;
    ProbePanel panel;
    // Borrowed from the instrument, like the slot.
    MidiControllerMap* map = nullptr;
};

// Runs through the three sub-menus and then through mute and off, on sub-slot 1 throughout.
TEST_F(EditorMenus, ModulatorMenuChoicesSetTheSubSlotsSource) {
    ModulatorPopupMenu& menu = *manager->modulatorMenu;
    ASSERT_EQ(menu.getInstrument(), instrument.get());
    struct Case {
        const char* what;
        int32_t row, subRow, source;
    };
    // The source is the sub-menu's first source plus the row: modulations start at 0, macros at 13
    // and keygroup sources at 21. Macros > 8 is row 7, so 13 + 7 = 20; Keygroups > AfterTouch is
    // row 3, so 21 + 3 = 24.
    const Case cases[] = {{"Keygroups > AfterTouch", ModulatorPopupMenu::keygroupsRow, 3, 24},
                          {"Macros > 8", ModulatorPopupMenu::macrosRow, 7, 20},
                          {"Modulations > 5", ModulatorPopupMenu::modulationsRow, 4, 4},
                          {"Keygroups > Keytracking", ModulatorPopupMenu::keygroupsRow, 0, 21},
                          {"Macros > 1", ModulatorPopupMenu::macrosRow, 0, 13}};
    for (const Case& c : cases) {
        // Emptied before each case, so that the number found afterwards can only come from this
        // choice.
        slot->setSlotSource(1, -1);
        menu.open(&probe, 1, {20, 30});
        choose(menu.popup, c.row, c.subRow);
        EXPECT_EQ(slot->slotSource[1].load(), c.source) << c.what;
        EXPECT_EQ(slot->slotSource[0].load(), -1) << c.what << ": another sub-slot";
        EXPECT_FALSE(menu.popup.isOpen()) << c.what;
    }
    // The popup has closed by now, but its entries stay readable.
    EXPECT_EQ(rowText(menu.popup, {ModulatorPopupMenu::keygroupsRow, 3}), "AfterTouch");
    EXPECT_EQ(rowText(menu.popup, {ModulatorPopupMenu::offRow}), "OFF");

    // Mute and off act on the sub-slot that has a source; Unmute waits for a muted source.
    menu.open(&probe, 1, {20, 30});
    // The last case left source 13 in the sub-slot, unmuted, which is why mute is offered and
    // unmute is not.
    EXPECT_TRUE(rowEnabled(menu.popup, {ModulatorPopupMenu::muteRow}));
    EXPECT_FALSE(rowEnabled(menu.popup, {ModulatorPopupMenu::unmuteRow}));
    choose(menu.popup, ModulatorPopupMenu::muteRow);
    EXPECT_NE(slot->slotMute[1].load(), 0);
    menu.open(&probe, 1, {20, 30});
    EXPECT_FALSE(rowEnabled(menu.popup, {ModulatorPopupMenu::muteRow}));
    EXPECT_TRUE(rowEnabled(menu.popup, {ModulatorPopupMenu::unmuteRow}));
    // The sub-slot is still muted here; off must clear its source all the same.
    choose(menu.popup, ModulatorPopupMenu::offRow);
    EXPECT_EQ(slot->slotSource[1].load(), -1);
}

TEST_F(EditorMenus, ModulatorMenuOfAnEmptySubSlotOffersNeitherOffNorUnmuteEvenWhenMuted) {
    ModulatorPopupMenu& menu = *manager->modulatorMenu;
    slot->setSlotSource(0, -1);
    // The mute flag is set on purpose although there is no source: the flag alone must not enable
    // the unmute row.
    slot->setSlotMute(0, true, true);
    menu.open(&probe, 0, {5, 5});
    ASSERT_TRUE(menu.popup.isOpen());
    for (uint32_t row :
         {ModulatorPopupMenu::offRow, ModulatorPopupMenu::muteRow, ModulatorPopupMenu::unmuteRow})
        EXPECT_FALSE(rowEnabled(menu.popup, {row})) << row;
    // A disabled row cannot be chosen.
    EXPECT_FALSE(menu.popup.level(0)->chooseRow(ModulatorPopupMenu::unmuteRow));
    // Closed first, so that the checks below see the effect of each new open call and not this
    // menu still standing.
    menu.popup.closeAll();
    // No menu for a sub-slot the slot does not have.
    for (int32_t k : {-1, static_cast<int32_t>(slot->slotCount.load()), SaturnData::maxSlots}) {
        // Three values lie outside the range: one below it, the first past the slot's own count,
        // and the size of the slot array.
        menu.open(&probe, k, {5, 5});
        EXPECT_FALSE(menu.popup.isOpen()) << k;
    }
}

TEST_F(EditorMenus, SlotMenuTotalResetSetsThePanelsDefaultAndClearsEverySubSlot) {
    SaturnPopupMenu& menu = *manager->saturnMenu;
    const int32_t parameter = slot->parameterId.load();
    // A slot without a parameter would carry a negative id, and the calls below would then have
    // nothing to set or compare.
    ASSERT_GE(parameter, 0);
    // Different from the probe's initial 0.5 and from the 0.25 set next, so the result shows that
    // the menu asked the panel at the moment of the reset.
    probe.resetValue = 1.0f;
    instrument->setParameter(parameter, 0.25f, 1);
    // Two sources, only the second of them muted: the first gives "mute all" something to do, the
    // second "unmute all".
    slot->setSlotSource(0, 14);
    slot->setSlotSource(1, 22);
    slot->setSlotMute(1, true);
    menu.popupFor({10, 10}, &probe);
    EXPECT_TRUE(rowEnabled(menu.popup, {SaturnPopupMenu::muteAllRow}));
    EXPECT_TRUE(rowEnabled(menu.popup, {SaturnPopupMenu::unmuteAllRow}));
    EXPECT_TRUE(rowEnabled(menu.popup, {SaturnPopupMenu::clearAllRow}));
    EXPECT_EQ(rowText(menu.popup, {SaturnPopupMenu::resetRow}), "Total reset to default");
    choose(menu.popup, SaturnPopupMenu::resetRow);
    EXPECT_FLOAT_EQ(instrument->parameterValue(parameter), 1.0f);
    // Goes to the end of the array and not just to the slot's count, so an entry beyond the count
    // is checked too.
    for (int32_t k = 0; k < SaturnData::maxSlots; ++k)
        EXPECT_EQ(slot->slotSource[k].load(), -1) << k;
    // The closed menu forgets the slot.
    EXPECT_FALSE(menu.slot.has_value());

    // Opened again on the emptied slot: the three rows that act on sources are off, while the
    // reset, which also concerns the parameter, stays available.
    menu.popupFor({10, 10}, &probe);
    for (uint32_t row :
         {SaturnPopupMenu::muteAllRow, SaturnPopupMenu::unmuteAllRow, SaturnPopupMenu::clearAllRow})
        EXPECT_FALSE(rowEnabled(menu.popup, {row})) << row;
    EXPECT_TRUE(rowEnabled(menu.popup, {SaturnPopupMenu::resetRow}));
}

TEST_F(EditorMenus, SlotMenuMidiRowsAndStopLearnKeepsTheSlotsController) {
    SaturnPopupMenu& menu = *manager->saturnMenu;
    const int32_t parameter = slot->parameterId.load();
    std::string name;
    // The title is compared with the name the instrument gives, so the test does not depend on
    // which parameter the slot has.
    instrument->getParameterName(static_cast<uint32_t>(parameter), 17, name);
    // Removes any assignment the map may hold already, which the "Not Midi-CC'd" check relies on.
    map->clearParameter(parameter);
    menu.popupFor({10, 10}, &probe);
    EXPECT_EQ(rowText(menu.popup, {SaturnPopupMenu::titleRow}), "Control \"" + name + "\"");
    EXPECT_EQ(rowText(menu.popup, {SaturnPopupMenu::statusRow}), "Not Midi-CC'd");
    EXPECT_TRUE(rowEnabled(menu.popup, {SaturnPopupMenu::learnRow}));
    EXPECT_FALSE(rowEnabled(menu.popup, {SaturnPopupMenu::removeRow}));
    EXPECT_FALSE(rowEnabled(menu.popup, {SaturnPopupMenu::stopRow}));
    EXPECT_EQ(rowText(menu.popup, {SaturnPopupMenu::stopRow}), "Stop Midi Learn");
    menu.popup.closeAll();

    map->assignController(parameter, 21);
    // The learn is started for parameter 57 and not for the slot's own. The status row must then
    // speak of the slot, with controller 21, while the stop row names the parameter being learned.
    instrument->handleLearnCommand(ControlsMenu::startLearn, 57);
    menu.popupFor({10, 10}, &probe);
    EXPECT_EQ(rowText(menu.popup, {SaturnPopupMenu::statusRow}), "Midi CC ID: 21");
    EXPECT_TRUE(rowEnabled(menu.popup, {SaturnPopupMenu::removeRow}));
    EXPECT_EQ(rowText(menu.popup, {SaturnPopupMenu::stopRow}), "Stop Midi Learn \"MASTER-VOLUME\"");
    choose(menu.popup, SaturnPopupMenu::stopRow);
    // -1 means that no learn is running.
    EXPECT_EQ(map->learnTarget(), -1);
    EXPECT_EQ(map->controllerForParameter(parameter), 21) << "stopping a learn drops no controller";

    menu.popupFor({10, 10}, &probe);
    choose(menu.popup, SaturnPopupMenu::removeRow);
    EXPECT_EQ(map->controllerForParameter(parameter), -1);
    menu.popupFor({10, 10}, &probe);
    choose(menu.popup, SaturnPopupMenu::learnRow);
    EXPECT_EQ(map->learnTarget(), parameter);
}

// Macro n is parameter n - 1, so macro 5 is parameter 4 and macro 2 is parameter 1.
TEST_F(EditorMenus, ControlsMenuOfMacroFiveClearsAndSwapsWithTheOtherMacros) {
    ControlsMenu menu;
    menu.setInstrument(instrument.get());
    menu.attach(&panel);
    // Two different values, since an exchange of equal ones could not be seen.
    instrument->setParameter(1, 0.2f, 1);
    instrument->setParameter(4, 0.7f, 1);
    ASSERT_TRUE(menu.popupForParameter({30, 40}, 4));
    ZGL::PopupMenuControl& popup = menu.popup;
    std::string name;
    instrument->getParameterName(4, 17, name);
    EXPECT_EQ(rowText(popup, {0}), "Control \"" + name + "\"");
    EXPECT_EQ(rowText(popup, {1}), "Not Midi-CC'd");
    EXPECT_EQ(rowText(popup, {7}), "Clear Macro #5");
    EXPECT_EQ(rowText(popup, {8}), "Swap with Macro #");
    std::vector<std::string> swaps;
    // The menu's own macro is left out, so from there on the child index no longer matches the
    // parameter: child 3 is macro 4, but child 4 is macro 6.
    for (uint32_t k = 0; k < popup.childCount({8}); ++k)
        swaps.push_back(rowText(popup, {8, k}));
    EXPECT_EQ(swaps, (std::vector<std::string>{"1", "2", "3", "4", "6", "7", "8"}));
    // Child 1 of the swap row is macro 2, ahead of the gap left by macro 5.
    choose(popup, 8, 1);
    // Action 4 with 0x40001: macros 2 and 5 exchange their values.
    EXPECT_FLOAT_EQ(instrument->parameterValue(1), 0.7f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(4), 0.2f);

    // Other knobs have no macro rows; ids above 201 open nothing.
    ASSERT_TRUE(menu.popupForParameter({30, 40}, 57));
    // An empty path counts the top level. Six rows end at index 5, so the macro rows 7 and 8 are
    // not there at all.
    EXPECT_EQ(popup.childCount({}), 6u);
    EXPECT_EQ(rowText(popup, {0}), "Control \"MASTER-VOLUME\"");
    // Closed before the refused call, so that a popup found open afterwards could only come from
    // that call.
    popup.closeAll();
    EXPECT_FALSE(menu.popupForParameter({30, 40}, 202));
    EXPECT_FALSE(popup.isOpen());
}

TEST_F(EditorMenus, AnOpenControlsMenuLeavesTheOverlayWithItsPanel) {
    {
        ControlsMenu menu;
        menu.setInstrument(instrument.get());
        menu.attach(&panel);
        ASSERT_TRUE(menu.popupForParameter({30, 40}, 57));
        // Establishes that the overlay really holds the popup before the block ends and destroys
        // the menu; the checks after it would mean nothing otherwise.
        ASSERT_TRUE(manager->overlay.holdsControl(&menu.popup));
    }
    // The menu object is gone while the panel lives on, so its destructor must have taken the
    // popup out of the overlay.
    EXPECT_FALSE(manager->overlay.shown);
    EXPECT_EQ(manager->overlay.findControl(ZGL::PopupMenuControlBase::popupControlId), nullptr);
    // Runs the forms' timers once more without the menu, where an address left behind could still
    // be used.
    tickForms(2);
}

TEST_F(EditorMenus, ControlsMenuClearMacroClearsItsSourcesInTheSlots) {
    ControlsMenu menu;
    menu.setInstrument(instrument.get());
    menu.attach(&panel);
    // 13 + 4 is macro 5, the one to be cleared, and 13 + 3 its neighbour macro 4, which must
    // survive.
    slot->setSlotSource(0, 13 + 4);
    slot->setSlotSource(1, 13 + 3);
    ASSERT_TRUE(menu.popupForParameter({30, 40}, 4));
    choose(menu.popup, 7);
    EXPECT_EQ(slot->slotSource[0].load(), -1);
    EXPECT_EQ(slot->slotSource[1].load(), 13 + 3);
}

// The learn's capture runs on the audio thread: this suite runs under ThreadSanitizer.
class MidiLearnMenu : public EditorMenus {};

TEST_F(MidiLearnMenu, LearnThenAControlChangeOnTheAudioThreadBindsAndMovesTheParameter) {
    struct Case {
        int32_t parameter;
        float expected; // after controller value 64
    };
    // Parameters 10 and 2 turn controller value 64 into 64 / 127, about 0.504, and the other four
    // into exactly 0.5. EXPECT_FLOAT_EQ allows only four units in the last place, so it tells the
    // two apart.
    for (const Case c : {Case{10, 64.0f / 127.0f}, Case{8, 0.5f}, Case{13, 0.5f}, Case{18, 0.5f},
                         Case{28, 0.5f}, Case{2, 64.0f / 127.0f}}) {
        ControlsMenu menu;
        menu.setInstrument(instrument.get());
        menu.attach(&panel);
        ASSERT_TRUE(menu.popupForParameter({30, 40}, c.parameter));
        choose(menu.popup, 3);
        EXPECT_EQ(map->learnTarget(), c.parameter);

        // The sustain pedal never ends a learn.
        controlChangeOnAudioThread(64, 100);
        // In the call above 64 is the controller number, in the next one it is the value of
        // controller 20. The learn must come through the pedal unchanged and without a binding.
        EXPECT_EQ(map->learnTarget(), c.parameter);
        EXPECT_EQ(map->parameterFor(64), -1);

        controlChangeOnAudioThread(20, 64);
        EXPECT_EQ(map->learnTarget(), -1) << c.parameter;
        // From the second case on, controller 20 is still bound to the previous parameter, so the
        // new learn has to take it over.
        EXPECT_EQ(map->parameterFor(20), c.parameter);
        // No further message is sent: the control change that ends the learn also sets the
        // parameter.
        EXPECT_FLOAT_EQ(instrument->parameterValue(c.parameter), c.expected) << c.parameter;

        ASSERT_TRUE(menu.popupForParameter({30, 40}, c.parameter));
        EXPECT_EQ(rowText(menu.popup, {1}), "Midi CC ID: 20");
        EXPECT_TRUE(rowEnabled(menu.popup, {4}));
        menu.popup.closeAll();
    }
}

TEST_F(EditorMenus, WaveTableMenuMovesUpNearTheBottomAndClosesOnAPressOutside) {
    WaveTableMenu& menu = *manager->waveTableMenu();
    Recorder owner;
    const ZGL::Size shown = manager->getShownFormsSize();
    // The anchor lies 20 pixels above the lower edge, too little for the menu's height, so it has
    // to move up.
    menu.popupAt({40, shown.height - 20}, &owner, 2, 1);
    ASSERT_TRUE(manager->overlay.holdsControl(&menu));
    const GP::Rect r = menu.Control::rect;
    EXPECT_EQ(r.bottom, manager->overlay.getSize().height) << "moved up to end at the owner's bottom";
    EXPECT_EQ(r.left, 40);
    EXPECT_GE(r.right - r.left, WaveTableMenu::columns * WaveTableMenu::columnWidth);
    EXPECT_EQ(menu.selectedRow, 2);

    // A release over an empty cell of "VA" chooses nothing; one over a wavetable's cell chooses it.
    auto mouse = [&](int32_t action, ZGL::Point p) {
        // Action 1 is a press and 2 a release, with the point given in the overlay's coordinates.
        UIA::MouseEventData record;
        record.buttonOrDelta = 1;
        record.actionOrVertical = action;
        record.x = p.x;
        record.y = p.y;
        return menu.handleEvent(UIA::EventId::mouseButton, &record);
    };
    const GP::Rect empty = menu.cellRect(10, 0);
    // Guards the choice of cell: were there a wavetable at row 10, column 0, the silence expected
    // below would be wrong.
    ASSERT_FALSE(WaveTableMenu::holdsWavetable(10, 0));
    // Cell rectangles are relative to the menu. The menu's origin is added to reach the overlay's
    // coordinates, and 3 pixels to land inside the cell and not on its edge.
    const ZGL::Point emptyPoint{empty.left + 3 + r.left, empty.top + 3 + r.top};
    mouse(1, emptyPoint);
    mouse(2, emptyPoint);
    EXPECT_TRUE(owner.events.empty());
    EXPECT_TRUE(manager->overlay.holdsControl(&menu));

    mouse(1, {r.right + 10, 5});
    EXPECT_FALSE(manager->overlay.holdsControl(&menu)) << "a press outside closes it";
    EXPECT_TRUE(owner.events.empty()) << "without a choice";
    // The menu belongs to the manager and outlives this local Recorder, so it must drop the
    // pointer when it closes.
    EXPECT_EQ(menu.ownerListener, nullptr);

    // A click on a wavetable's cell tells the owner its row and column and closes the menu.
    menu.popupAt({40, 30}, &owner, -1, -1);
    const GP::Rect full = menu.cellRect(4, 3);
    // The menu has been placed anew and r still holds the first position, so its rectangle is read
    // again.
    const ZGL::Point fullPoint{full.left + 3 + menu.Control::rect.left,
                               full.top + 3 + menu.Control::rect.top};
    mouse(1, fullPoint);
    mouse(2, fullPoint);
    // Exactly one event for press and release together; the checks above showed that the list was
    // empty before.
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].id, WaveTableMenu::chosenEvent);
    EXPECT_EQ(owner.events[0].row, 4);
    EXPECT_EQ(owner.events[0].column, 3);
    EXPECT_FALSE(manager->overlay.holdsControl(&menu));
}

// What a musician sees of each open menu, kept for a look ($OV_TEST_TMP or the temporary folder): the
// menus' rows draw over the forms in the overlay.
TEST_F(EditorMenus, OpenMenusDrawTheirRowsInTheOverlay) {
    const ZGL::Size size = manager->getShownFormsSize();
    auto picture = [&](const char* name) {
        UIA::Picture p;
        EXPECT_TRUE(p.resize(size.width, size.height, false));
        // One opaque colour under everything, so pixels the forms leave unpainted are equal in all
        // pictures and cannot pass for a difference.
        p.fill(0xFF202020);
        GP::Region region;
        // The region covers the whole area, so the paint is not limited to parts that have
        // changed.
        ZGL::setRegionToRect(region, {0, 0, size.width, size.height});
        manager->paint(p, region, 3);
        // This QImage only wraps the picture's memory, with rows of width * 4 bytes, and is valid
        // no longer than p.
        QImage image(reinterpret_cast<const uchar*>(p.pixelAt(0, 0)), size.width, size.height, size.width * 4,
                     QImage::Format_RGB32);
        const char* folder = std::getenv("OV_TEST_TMP");
        image.copy().save(
            QString::fromStdString(std::string(folder != nullptr ? folder : "/tmp") + "/" + name));
        // A deep copy, because p and its pixels go away when the lambda returns.
        return image.copy();
    };
    const QImage before = picture("menus-none.png");
    slot->setSlotSource(0, 14);
    manager->modulatorMenu->open(&probe, 0, {20, 20});
    // Gives a sub-menu highlighted on opening the ticks it needs to unfold before the picture is
    // taken.
    tickPopup(manager->modulatorMenu->popup);
    const QImage modulator = picture("menus-modulator.png");
    EXPECT_NE(modulator, before);
    // Closed before the next menu opens, so that the wavetable picture cannot differ from the
    // empty one because of this popup.
    manager->modulatorMenu->popup.closeAll();
    Recorder owner;
    manager->waveTableMenu()->popupAt({40, 30}, &owner, 3, 1);
    const QImage wavetables = picture("menus-wavetables.png");
    EXPECT_NE(wavetables, before);
    // The fixture's TearDown does not close this menu, so it is hidden here while its owner still
    // exists.
    manager->waveTableMenu()->hideMenu();
}

} // namespace OV::HALVION::TESTS
