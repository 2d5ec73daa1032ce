// The search field tells its text once typing pauses: after 3, 2 and 1 ticks for texts of one, two and
// more bytes (and the empty text), counted again from each change, and never for a text set while it is
// not being edited.
#include "soundlib/Browser/DelayedTextControl_SND.h"
#include "zgl/tests/ControlTestSupport.h"
#include "zgl/tests/FormTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

struct Listener : ZGL::ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ZGL::ControlEventData* data) override {
        if (eventId == ZGL::ControlEvent::changed)
            told.emplace_back(static_cast<ZGL::TextCommitData*>(data)->text);
        return false;
    }
    std::vector<std::string> told;
};

struct SearchField {
    SearchField() {
        edit = new DelayedTextControl;
        edit->rect = {10, 10, 210, 34};
        edit->addListener(&listener);
        owner.form.addControl(edit);
    }
    void click() {
        auto press = ZGL::TESTS::mouseAt(50, 20);
        edit->handleEvent(UIA::EventId::mouseButton, &press);
        auto release = ZGL::TESTS::mouseAt(50, 20, 1, 2);
        edit->handleEvent(UIA::EventId::mouseButton, &release);
        // What the form manager does with the focus the click asked for (this host only records it).
        edit->setFocus(true);
    }
    void type(const std::string& text) {
        UIA::TextEventData t;
        t.text = text;
        edit->handleEvent(1102, &t);
    }
    void backspace() {
        UIA::KeyEventData k;
        k.keyCode = 2; // Backspace
        k.firstPress = true;
        edit->handleEvent(1100, &k);
    }
    // Ticks until the text is told (counting the telling tick); 0 when it is not told within `limit`.
    int ticksUntilTold(int limit = 8) {
        const size_t before = listener.told.size();
        for (int tick = 1; tick <= limit; ++tick) {
            edit->handleEvent(UIA::EventId::timer, nullptr);
            if (listener.told.size() != before) return tick;
        }
        return 0;
    }
    ZGL::TESTS::OwnerForm owner{300, 200};
    Listener listener;
    DelayedTextControl* edit;
};

TEST(DelayedTextControl, ShorterTextsWaitLonger) {
    struct Case {
        const char* typed;
        int ticks;
    };
    for (const Case& c : {Case{"a", 3}, Case{"ab", 2}, Case{"abc", 1}, Case{"Warm pad", 1}}) {
        SearchField f;
        f.click();
        ASSERT_NE(f.edit->state, ZGL::TextEditControl::Idle);
        f.type(c.typed);
        EXPECT_EQ(f.ticksUntilTold(), c.ticks) << c.typed;
        EXPECT_EQ(f.listener.told, std::vector<std::string>{c.typed});
        EXPECT_EQ(f.ticksUntilTold(), 0) << c.typed << ": told once";
    }
}

TEST(DelayedTextControl, EachChangeStartsTheCountAgain) {
    SearchField f;
    f.click();
    f.type("a");
    EXPECT_EQ(f.ticksUntilTold(2), 0);
    f.type("b");
    EXPECT_EQ(f.ticksUntilTold(1), 0) << "\"ab\" waits two ticks from its own change";
    f.type("c");
    EXPECT_EQ(f.ticksUntilTold(), 1);
    EXPECT_EQ(f.listener.told, std::vector<std::string>{"abc"});
    for (int i = 0; i < 3; ++i)
        f.backspace();
    ASSERT_EQ(f.edit->text(), "");
    EXPECT_EQ(f.ticksUntilTold(), 1) << "the emptied field";
    EXPECT_EQ(f.listener.told, (std::vector<std::string>{"abc", ""}));
}

TEST(DelayedTextControl, ATextSetWhileNotEditingIsNotTold) {
    SearchField f;
    f.edit->setText("Bass");
    EXPECT_EQ(f.ticksUntilTold(), 0);
    f.click();
    EXPECT_EQ(f.ticksUntilTold(), 0) << "the text the edit began with";
    EXPECT_TRUE(f.listener.told.empty());
}

} // namespace
} // namespace OV::SND::TESTS
