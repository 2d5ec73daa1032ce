// The editor's menus in a real window on the test display, chosen with the mouse as a musician does: the
// modulator menu's sources through its sub-menus, the slot menu's total reset, the controls menu's swap of
// two macros, and the wavetable menu's placement near the bottom, its look and its closing by a press
// outside. The menus open in the overlay of the window's form manager over a Saturn panel attached to
// oscillator 1's amplitude slot.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/ModulatorPopupMenu_HALVION.h"
#include "synth/panels/SaturnBaseSubform_HALVION.h"
#include "synth/panels/SaturnPopupMenu_HALVION.h"
#include "synth/panels/WaveTableMenu_HALVION.h"
#include "testing/editor/EditorScreen.h"
#include "testing/editor/ModulationSlotKeys.h"
#include "zgl/Core/src/Controls/MenuControl_ZGL.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace OV::HALVION::TESTS {
namespace {

class ProbeSaturnSubform : public SaturnBaseSubform {
public:
    void refresh(uint32_t) override {}
    float defaultValue() const override { return resetValue; }
    float resetValue = 0.5f;
};

class EditorMenusXcb : public EditorFixture {
protected:
    static constexpr int32_t probeWidth = 640, probeHeight = 560;

    void SetUp() override {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        slot = &HalvionInstrumentTestProbe::engine(*instrument).oscillatorAmpSlot(0);
        probe.setResourceManager(&resources);
        probe.setSize(probeWidth, probeHeight);
        probe.attachSaturn(keyOfSlot(HalvionInstrumentTestProbe::engine(*instrument), *slot));
        shown = showForm(probe);
        ASSERT_NE(shown, nullptr);
        shown->setResourceManager(&resources);
        modulatorMenu.setInstrument(instrument.get());
        saturnMenu.setInstrument(instrument.get());
    }
    void TearDown() override {
        modulatorMenu.popup.closeAll();
        saturnMenu.popup.closeAll();
        if (shown != nullptr) shown->forms.clear();
        closeFormWindow();
        EditorFixture::TearDown();
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            shown->tick();
    }
    // The screen point of a row of an open level (the window lies at the screen's top-left).
    QPoint rowOnScreen(const ZGL::PopupMenuControl& popup, uint32_t level, int32_t row) const {
        const ZGL::DETAIL::MenuList* list = popup.level(level);
        if (list == nullptr) return {-1, -1};
        const GP::Rect cell = list->cellRect(row, 0);
        const ZGL::Point origin = shown->forms.overlayOrigin;
        return {origin.x + popup.rect.left + list->Control::rect.left + (cell.left + cell.right) / 2,
                origin.y + popup.rect.top + list->Control::rect.top + (cell.top + cell.bottom) / 2 +
                    list->scrollY};
    }
    // The pointer onto a row, moved a few pixels there as a hand does (a level highlights nothing until
    // the pointer has moved).
    void pointAt(const ZGL::PopupMenuControl& popup, uint32_t level, int32_t row) {
        const QPoint at = rowOnScreen(popup, level, row);
        moveTo(at - QPoint(4, 2));
        moveTo(at + QPoint(3, 1));
        // The moves reach the menu through the X server: wait for the row to light.
        EXPECT_TRUE(waitUntil(
            [&] {
                const ZGL::DETAIL::MenuList* list = popup.level(level);
                return list != nullptr && list->menuRow == row;
            },
            3000))
            << "row " << row << " of level " << level;
        ticks(2);
    }
    // The user's way through a top-level row and, with `subRow`, the sub-menu it opens.
    void chooseByMouse(ZGL::PopupMenuControl& popup, int32_t row, int32_t subRow = -1) {
        ASSERT_TRUE(popup.isOpen());
        ticks(2);
        pointAt(popup, 0, row);
        if (subRow >= 0) {
            ticks(popup.submenuDelay + 2);
            ASSERT_EQ(popup.openLevelCount(), 2u) << "the sub-menu of row " << row;
            pointAt(popup, 1, subRow);
            click(rowOnScreen(popup, 1, subRow) + QPoint(3, 1));
        } else {
            click(rowOnScreen(popup, 0, row) + QPoint(3, 1));
        }
        ticks(2);
    }

    Saturn* slot = nullptr;
    ProbeSaturnSubform probe;
    TESTING::FormWindow* shown = nullptr;
    ModulatorPopupMenu modulatorMenu;
    SaturnPopupMenu saturnMenu;
};

TEST_F(EditorMenusXcb, TheModulatorMenusSubMenusSetTheSourceTheMusicianClicked) {
    struct Case {
        const char* what;
        int32_t row, subRow, source;
    };
    const Case cases[] = {{"Keygroups > AfterTouch", ModulatorPopupMenu::keygroupsRow, 3, 24},
                          {"Macros > 8", ModulatorPopupMenu::macrosRow, 7, 20},
                          {"Modulations > 5", ModulatorPopupMenu::modulationsRow, 4, 4}};
    for (const Case& c : cases) {
        slot->setSlotSource(0, -1);
        moveTo({30, 30});
        modulatorMenu.open(&probe, 0, {40, 40});
        if (c.source == 24) {
            ticks(3);
            TESTING::keep(TESTING::settledGrab(shown->windowId(), QRect(0, 0, probeWidth, probeHeight)),
                          "editor-menus/modulator");
        }
        chooseByMouse(modulatorMenu.popup, c.row, c.subRow);
        EXPECT_TRUE(waitUntil([&] { return slot->slotSource[0].load() == c.source; }, 2000))
            << c.what << ": " << slot->slotSource[0].load();
        EXPECT_FALSE(modulatorMenu.popup.isOpen()) << c.what;
    }
}

TEST_F(EditorMenusXcb, TotalResetToDefaultByMouseSetsThePanelsDefaultAndClearsAllSubSlots) {
    const int32_t parameter = slot->parameterId.load();
    probe.resetValue = 1.0f;
    instrument->setParameter(parameter, 0.3f, 1);
    slot->setSlotSource(0, 22);
    slot->setSlotSource(1, 15);
    moveTo({30, 30});
    saturnMenu.popupFor({60, 50}, &probe);
    ticks(3);
    TESTING::keep(TESTING::settledGrab(shown->windowId(), QRect(0, 0, probeWidth, probeHeight)),
                  "editor-menus/slot");
    chooseByMouse(saturnMenu.popup, SaturnPopupMenu::resetRow);
    EXPECT_TRUE(waitUntil([&] { return instrument->parameterValue(parameter) == 1.0f; }, 2000));
    for (int32_t k = 0; k < SaturnData::maxSlots; ++k)
        EXPECT_EQ(slot->slotSource[k].load(), -1) << k;
}

TEST_F(EditorMenusXcb, TheControlsMenuOfMacroFiveSwapsItWithMacroTwo) {
    ControlsMenu menu;
    menu.setInstrument(instrument.get());
    menu.attach(&probe);
    instrument->setParameter(1, 0.1f, 1);
    instrument->setParameter(4, 0.9f, 1);
    moveTo({30, 30});
    ASSERT_TRUE(menu.popupForParameter({50, 40}, 4));
    ticks(3);
    TESTING::keep(TESTING::settledGrab(shown->windowId(), QRect(0, 0, probeWidth, probeHeight)),
                  "editor-menus/controls");
    chooseByMouse(menu.popup, 8, 1);
    EXPECT_TRUE(waitUntil([&] { return instrument->parameterValue(1) == 0.9f; }, 2000));
    EXPECT_FLOAT_EQ(instrument->parameterValue(4), 0.1f);
    menu.popup.closeAll();
}

TEST_F(EditorMenusXcb, TheWavetableMenuMovesUpNearTheBottomAndClosesOnAPressOutsideOrEscape) {
    WaveTableMenu menu;
    menu.formManager = &shown->forms;
    struct Owner : ZGL::ControlListener {
        bool onControlEvent(uint32_t, uint32_t id, ZGL::ControlEventData* data) override {
            if (id != WaveTableMenu::chosenEvent || data == nullptr) return false;
            ++chosen;
            row = data->row;
            column = data->column;
            return true;
        }
        int chosen = 0;
        int32_t row = -1, column = -1;
    } owner;
    moveTo({600, 400});
    menu.popupAt({20, probeHeight - 40}, &owner, 0, 2);
    ASSERT_TRUE(shown->forms.overlay.holdsControl(&menu));
    EXPECT_EQ(menu.Control::rect.bottom, shown->forms.overlay.getSize().height);
    EXPECT_EQ(menu.Control::rect.left, 20);
    ticks(3);
    TESTING::keep(TESTING::settledGrab(shown->windowId(), QRect(0, 0, probeWidth, probeHeight)),
                  "editor-menus/wavetables");
    const ZGL::Point origin = shown->forms.overlayOrigin;
    click({origin.x + menu.Control::rect.right + 30, origin.y + 10});
    ticks(2);
    EXPECT_TRUE(waitUntil([&] { return !shown->forms.overlay.holdsControl(&menu); }, 2000));
    EXPECT_EQ(owner.chosen, 0);

    // The release of the press that opened it chooses nothing, though the menu moved up under it.
    const QPoint opening{origin.x + 150 + 3 * WaveTableMenu::columnWidth + 40, origin.y + probeHeight - 30};
    press(opening);
    menu.popupAt({150, probeHeight - 30}, &owner, -1, -1);
    ticks(2);
    const ZGL::DETAIL::ListCell under = menu.cellAtPoint({opening.x() - origin.x, opening.y() - origin.y});
    ASSERT_TRUE(WaveTableMenu::holdsWavetable(under.row, under.column)) << under.row << " " << under.column;
    release(opening);
    ticks(2);
    EXPECT_EQ(owner.chosen, 0);
    EXPECT_TRUE(shown->forms.overlay.holdsControl(&menu));
    menu.hideMenu();

    // Escape closes it too; a click on a wavetable's cell chooses that cell.
    menu.popupAt({20, 30}, &owner, -1, -1);
    ticks(2);
    key(XK_Escape);
    ticks(2);
    EXPECT_TRUE(waitUntil([&] { return !shown->forms.overlay.holdsControl(&menu); }, 2000)) << "Escape";
    menu.popupAt({20, 30}, &owner, -1, -1);
    ticks(2);
    const GP::Rect cell = menu.cellRect(3, 1);
    const GP::Rect& r = menu.Control::rect;
    click(
        {origin.x + r.left + (cell.left + cell.right) / 2, origin.y + r.top + (cell.top + cell.bottom) / 2});
    ticks(2);
    EXPECT_TRUE(waitUntil([&] { return owner.chosen == 1; }, 2000));
    EXPECT_EQ(owner.row, 3);
    EXPECT_EQ(owner.column, 1);
    EXPECT_FALSE(shown->forms.overlay.holdsControl(&menu));
}

} // namespace
} // namespace OV::HALVION::TESTS
