// The object box on a real window: a click starts editing, XTEST keys type into the box while its
// drop-down is open in the overlay (the keys reach the box, not the menu level), Down moves the best
// match, Enter commits and the drop-down leaves the screen.
#include "../ZglTestSupport.h"
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/ObjectBoxControl_ZGL.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

// Input sent through XTEST arrives asynchronously, so the box counts button and key events and the
// test waits on those counters before it looks at any state. The fixture builds one box over a
// list of names, and the test drives it through a single session of click, typing, Down and Enter.
// Both the box and best() read the same names vector, and the steps depend on the order in which
// they run.
class CountingBox : public ObjectBoxControl {
public:
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId == UIA::EventId::mouseButton) ++buttons;
        if (eventId == UIA::EventId::keyDown) ++keys;
        return ObjectBoxControl::handleEvent(eventId, data);
    }
    int buttons = 0, keys = 0;
};

class ObjectBoxWindowXcb : public TESTS::ControlWindow {
protected:
    void SetUp() override {
        ControlWindow::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked again before the window is used.
        if (IsSkipped() || HasFatalFailure()) return;
        window->setResourceManager(&resources);
        const uint32_t fontId =
            TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000));
        box = new CountingBox;
        box->rect = {20, 20, 180, 40};
        box->setNames(&names);
        box->setSubstringMatching(true);
        box->dropDown.setFontId(static_cast<int32_t>(fontId));
        box->addListener(&recorder);
        form.addControl(box);
        // A false result from setFontId is accepted as long as the item already holds a font.
        ASSERT_TRUE(box->setFontId(box->item.font, static_cast<int32_t>(fontId)) ||
                    box->item.font.get() != nullptr);
    }
    void tap(unsigned long keysym) {
        // The count is read before the key is sent, so the wait cannot miss an early arrival.
        const int before = box->keys;
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u) << keysym;
        input.key(code, true);
        input.key(code, false);
        input.sync();
        ASSERT_TRUE(TESTS::processUntil([&] { return box->keys > before; })) << keysym;
        TESTS::processFor(20);
    }
    std::string best() const {
        // The best match is an index into names; a negative one means no match and gives an empty
        // string.
        const int64_t b = box->bestMatchObject();
        return b >= 0 ? names[static_cast<size_t>(b)] : std::string();
    }

    std::vector<std::string> names{"Synth", "Bass Synth", "Pad", "Synth Pad", "Lead"};
    CountingBox* box = nullptr;
    TESTS::RecordingListener recorder;
};

TEST_F(ObjectBoxWindowXcb, TypedKeysFilterUpDownMoveAndEnterCommits) {
    moveTo(100, 30);
    input.click(1);
    input.sync();
    // One click is two button events, the press and the release.
    ASSERT_TRUE(TESTS::processUntil([&] { return box->buttons >= 2; }));
    ASSERT_EQ(box->state, TextEditControl::Editing);
    tap(XK_s);
    tap(XK_y);
    tap(XK_n);
    EXPECT_EQ(box->text(), "syn");
    ASSERT_TRUE(box->isDropDownOpen());
    // "Bass Synth" contains "syn" as well, but "Synth" is expected as the best match and "Synth
    // Pad" as the one after it.
    EXPECT_EQ(best(), "Synth");
    QImage image = shot("object-box-open");
    // The drop-down's white rows just below the box.
    EXPECT_EQ(rgb(image, 25, 44), 0xFFFFFFu);
    tap(XK_Down);
    EXPECT_EQ(best(), "Synth Pad") << "the box took Down, not the menu level";
    tap(XK_Down);
    EXPECT_EQ(best(), "Synth Pad") << "no wrap at the last match";
    EXPECT_EQ(box->dropDown.level(0)->menuRow, box->bestMatch);
    tap(XK_Return);
    EXPECT_FALSE(box->isDropDownOpen());
    int commits = 0;
    // The recorder has listened since SetUp, so a count of one also shows that typing and Down
    // sent no change of their own.
    for (const TESTS::Note& n : recorder.notes)
        if (n.event == ControlEvent::changed) ++commits;
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(best(), "Synth Pad");
    image = shot("object-box-closed");
    EXPECT_EQ(rgb(image, 25, 44), backgroundRgb);
}

} // namespace
} // namespace OV::ZGL
