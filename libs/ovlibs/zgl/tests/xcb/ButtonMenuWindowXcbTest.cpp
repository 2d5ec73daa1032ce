// Button menus on a real window: an XTEST press on the button, a drag onto the third entry and the release
// choose in one gesture; the open menu on the server matches the menu's own drawing into a picture.
#include "../MenuTestSupport.h"
#include "../ZglTestSupport.h"
#include "ControlWindow.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl2_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

// Compares the three low bytes one by one, each allowed to differ by 2, and ignores alpha:
// 0x102030 matches 0x122030 but not 0x132030. The bytes are made signed first so that a difference
// can be negative.
bool closeTo(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

// Stores each event with its row, or -1 when there is no data. Returning false reports the event
// as not handled, so the recorder only listens.
class ChoiceRecorder : public ControlListener {
public:
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        heard.push_back({eventId, data != nullptr ? data->row : -1});
        return false;
    }
    bool heardChoice() const {
        for (const auto& h : heard)
            if (h.first == ControlEvent::changed) return true;
        return false;
    }
    std::vector<std::pair<uint32_t, int32_t>> heard;
};

class ButtonMenuWindowXcb : public TESTS::ControlWindow {
protected:
    void SetUp() override {
        ControlWindow::SetUp();
        // A skip or failed ASSERT in the base SetUp() returns only from that function. Without
        // this check the code below would go on with a window that may be null.
        if (IsSkipped() || HasFatalFailure()) return;
        window->setResourceManager(&resources);
        const uint32_t fontId =
            TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000));
        // Goes into the form at the end of SetUp(); the base TearDown() removes it with
        // deleteAllControls(), so the fixture does not delete it. The member also hides the base's
        // button() helper, which is why the tests call input.button() and input.sync().
        button = new ButtonMenuControl;
        button->id = 21;
        button->rect = {40, 20, 140, 44};
        button->placement = ButtonMenuControl::BottomLeft;
        button->setFontId(fontId);
        button->setText("Wave");
        PopupMenu& menu = button->menu();
        menu.setFontId(static_cast<int32_t>(fontId));
        menu.minimumWidth = 90;
        menu.addItem("Saw", nullptr, 10);
        menu.addItem("Square", nullptr, 11);
        menu.addItem("Triangle", nullptr, 12);
        button->addListener(&recorder);
        form.addControl(button);
    }
    void TearDown() override {
        // The open popup can be this button's own menu, so it is closed before the base class
        // clears the forms and deletes the controls.
        PopupMenu::closeCurrentPopup();
        ControlWindow::TearDown();
    }
    // An overlay point in the window's form coordinates.
    Point fromOverlay(Point p) const {
        const Point o = window->forms.overlayOrigin;
        return {p.x + o.x, p.y + o.y};
    }
    Point rowCentre(int32_t row) const {
        // Takes the middle of the content across and the middle of the entry down. With a content
        // top of 50, 40 pixels above row 2 and an entry height of 20, y is 50 + 40 + 10 = 100,
        // before the shift from overlay to form coordinates.
        const PopupMenu& m = button->menu();
        return fromOverlay({(m.contentRect.left + m.contentRect.right) / 2,
                            m.contentRect.top + m.heightAbove(row) + m.entryHeight(row) / 2});
    }

    ButtonMenuControl* button = nullptr;
    ChoiceRecorder recorder;
};

TEST_F(ButtonMenuWindowXcb, APressADragToTheThirdEntryAndTheReleaseChooseIt) {
    moveTo(60, 30);
    TESTS::processFor(30);
    // Cleared so that the later wait for index 2 can only be met by the drag.
    button->menu().highlightedIndex = -1;
    input.button(1, true);
    input.sync();
    ASSERT_TRUE(TESTS::processUntil([&] { return button->menu().isOpen(); }));
    EXPECT_TRUE(window->forms.overlay.shown);

    // A small drag on the button hands the mouse to the menu; then onto "Triangle".
    moveTo(64, 32);
    // The capture must have passed to the menu before the pointer leaves the button, so this is
    // awaited before the move to the entry.
    ASSERT_TRUE(TESTS::processUntil([&] { return window->forms.overlay.captureControl == &button->menu(); }));
    const Point third = rowCentre(2);
    moveTo(third.x, third.y);
    ASSERT_TRUE(TESTS::processUntil([&] { return button->menu().highlightedIndex == 2; }));
    // The opening click's release is swallowed for seven timer events of the menu.
    for (int i = 0; i < 2 * PopupMenu::releaseSuppressTicks; ++i)
        window->tick();

    // The server shows what the menu draws into a picture of its own.
    const QImage screen = shot("button-menu-open");
    const GP::Rect popup = button->menu().popupRect;
    UIA::Picture drawn;
    const Size overlaySize = window->forms.overlay.getSize();
    // As large as the overlay, so popupRect can be used directly as pixel coordinates in it.
    ASSERT_TRUE(drawn.resize(overlaySize.width, overlaySize.height, false));
    // A marker colour: pixels that still hold it after draw() were not painted by the menu, and
    // they are left out because the screen shows the form there.
    constexpr uint32_t unpainted = 0xFF123456;
    drawn.fill(unpainted);
    button->menu().draw(drawn);
    const char* tmp = std::getenv("OV_TEST_TMP");
    TESTS::savePng(drawn, std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-button-menu-drawn.png");
    int32_t compared = 0, differing = 0, ink = 0;
    for (int32_t y = popup.top; y < popup.bottom; ++y)
        for (int32_t x = popup.left; x < popup.right; ++x) {
            const uint32_t own = TESTS::pixel(drawn, x, y);
            if (own == unpainted) continue;
            const Point at = fromOverlay({x, y});
            ++compared;
            // The window's transfer may round blended glyph edges by a step.
            if (!closeTo(own, rgb(screen, at.x, at.y))) ++differing;
            // Counts pixels whose green and blue are both dark, which the black entry text
            // produces.
            if ((own & 0xFFu) < 0x40 && ((own >> 8) & 0xFFu) < 0x40) ++ink;
        }
    // At least 2700 pixels must have been compared; otherwise zero differences could simply mean
    // that nearly everything was skipped.
    EXPECT_GT(compared, 90 * 30);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 20) << "the entries' text is drawn";

    input.button(1, false);
    input.sync();
    ASSERT_TRUE(TESTS::processUntil([&] { return recorder.heardChoice(); }));
    EXPECT_EQ(button->value, 2u);
    EXPECT_EQ(button->text(), "Triangle");
    EXPECT_FALSE(button->menu().isOpen());
    EXPECT_FALSE(window->forms.overlay.shown);
    bool choice = false;
    for (const auto& h : recorder.heard)
        if (h.first == ControlEvent::changed) {
            EXPECT_EQ(h.second, 2) << "100001 with index 2";
            choice = true;
        }
    EXPECT_TRUE(choice);
    // The menu has left the screen.
    const QImage after = shot("button-menu-chosen");
    // The chosen entry's centre must show the form's plain background again, so the popup was
    // erased on the server as well as closed.
    EXPECT_EQ(rgb(after, third.x, third.y), backgroundRgb);
}

// The same gesture on the other menu class, which has levels: the highlighted row is read from
// level 0 and the choice is a path of indices.
TEST_F(ButtonMenuWindowXcb, TheSecondButtonMenuChoosesByPressDragAndRelease) {
    auto* second = new ButtonMenuControl2;
    second->id = 22;
    second->rect = {180, 20, 280, 44};
    second->showChosenText = true;
    second->setText("Filter");
    auto& menu = second->menuControl();
    menu.setFontId(static_cast<int32_t>(
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000))));
    for (const char* name : {"Lowpass", "Bandpass", "Highpass"})
        menu.addMenuEntry({}, new DETAIL::CommonMenuEntry(name));
    second->addListener(&recorder);
    form.addControl(second);

    moveTo(200, 30);
    TESTS::processFor(30);
    input.button(1, true);
    input.sync();
    ASSERT_TRUE(TESTS::processUntil([&] { return menu.isOpen(); }));
    const Point high = fromOverlay(TESTS::rowPoint(menu, 0, 2));
    moveTo(high.x, high.y);
    TESTS::processFor(30);
    // A second move, six pixels along the same row, gives the menu another motion event before the
    // wait for row 2.
    moveTo(high.x + 6, high.y);
    ASSERT_TRUE(TESTS::processUntil([&] {
        // The level can be null, so it is tested before its row is read.
        const DETAIL::MenuList* level = menu.level(0);
        return level != nullptr && level->menuRow == 2;
    }));
    input.button(1, false);
    input.sync();
    ASSERT_TRUE(TESTS::processUntil([&] { return recorder.heardChoice(); }));
    EXPECT_FALSE(menu.isOpen());
    // The path has one index because the entry was chosen in the top level; 2 is "Highpass",
    // counted from zero.
    EXPECT_EQ(second->chosenPath, (DETAIL::IndexPath{2}));
    EXPECT_EQ(second->text(), "Highpass");
    const QImage after = shot("button-menu2-chosen");
    EXPECT_EQ(rgb(after, high.x, high.y), backgroundRgb) << "the cascade left the screen";
}

} // namespace
} // namespace OV::ZGL
