// The look check itself, on a form shown alone: the grab passes at 100 % and doubled at 200 %, and at
// 200 % it reports a strip showing another frame, a background that is not there, a single screen pixel
// of a block that differs, and a grab too small for the form.
#include "testing/editor/EditorFixture.h"

#include "synth/panels/InsertSubform_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

bool mentions(const std::vector<std::string>& faults, const std::string& part) {
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

class LookCheckXcb : public EditorFixture {
protected:
    // The form shown alone, its 100 % pixels.
    QImage shown(ZGL::Form& form) {
        TESTING::FormWindow* window = showForm(form);
        if (window == nullptr) return {};
        return TESTING::settledGrab(window->windowId(), QRect(0, 0, form.size.width, form.size.height));
    }
    // The form goes before its window.
    template <typename F> void done(std::unique_ptr<F>& form) {
        if (formWindow) formWindow->forms.clear();
        form->close();
        form.reset();
        closeFormWindow();
    }
};

TEST_F(LookCheckXcb, AtTwiceTheSizeEveryPixelOfEachBlockIsChecked) {
    // An insert effect's panel: a picture background around its controls.
    std::unique_ptr<InsertSubform> panel = openPanel<InsertSubform>();
    ASSERT_NE(panel, nullptr);
    const QImage shot = shown(*panel);
    ASSERT_FALSE(shot.isNull());
    const QImage twice = TESTING::doubled(shot);
    EXPECT_EQ(lookFaults(shot, *panel), std::vector<std::string>{});
    EXPECT_EQ(lookFaults(twice, *panel, 2), std::vector<std::string>{});

    // The 100 % grab is a quarter of what 200 % shows.
    EXPECT_TRUE(mentions(lookFaults(shot, *panel, 2), "do not hold the form"));

    // One screen pixel of a background block, the block's last.
    const auto underControl = [&](int32_t x, int32_t y) {
        return std::any_of(panel->controls.begin(), panel->controls.end(), [&](const ZGL::Control* c) {
            return c->visible && x >= c->rect.left && x < c->rect.right && y >= c->rect.top &&
                   y < c->rect.bottom;
        });
    };
    // An opaque background pixel outside every control (the check leaves blending ones out).
    const UIA::Picture* background = panel->background.picture.get();
    ASSERT_NE(background, nullptr);
    QPoint free(-1, -1);
    for (int32_t y = 0; y < std::min(panel->size.height, background->frameHeight()) && free.x() < 0; ++y)
        for (int32_t x = 0; x < std::min(panel->size.width, background->width) && free.x() < 0; ++x)
            if (!underControl(x, y) && (*background->pixelAt(x, y) >> 24) == 0xFF) free = QPoint(x, y);
    ASSERT_GE(free.x(), 0) << "the panel has no background to see";
    QImage spot = twice;
    const QPoint last = free * 2 + QPoint(1, 1);
    spot.setPixel(last, spot.pixel(last) ^ 0x00808080u);
    const std::vector<std::string> spotted = lookFaults(spot, *panel, 2);
    ASSERT_EQ(spotted.size(), 1u);
    EXPECT_NE(spotted[0].find("background: 1 of"), std::string::npos) << spotted[0];
    EXPECT_NE(spotted[0].find(fmt::format("({}, {})", last.x(), last.y())), std::string::npos) << spotted[0];

    // No background at all: the form filled with one colour.
    QImage bare = twice;
    bare.fill(0xFF000000u);
    EXPECT_TRUE(mentions(lookFaults(bare, *panel, 2), "background"));
    done(panel);

    // One macro of the main form: a strip knob showing another frame than its value selects.
    auto macro = std::make_unique<ZGL::Form>();
    macro->setResourceManager(&resources);
    ASSERT_TRUE(macro->loadFromResource(56));
    macro->open();
    const QImage macroTwice = TESTING::doubled(shown(*macro));
    ASSERT_FALSE(macroTwice.isNull());
    ZGL::SelectorControl* knob = nullptr;
    for (ZGL::Control* c : macro->controls)
        if (c->visible && c->typeName == ZGL::SelectorControl::typeName()) {
            auto* s = static_cast<ZGL::SelectorControl*>(c);
            if (s->stripKnob && s->enabled && s->knobPicture.get() != nullptr &&
                s->knobPicture.get()->frames() > 4)
                knob = s;
        }
    ASSERT_NE(knob, nullptr) << "the form has no strip knob";
    EXPECT_EQ(lookFaults(macroTwice, *macro, 2), std::vector<std::string>{});
    knob->position = knob->position < 0.5f ? 1.0f : 0.0f;
    const std::vector<std::string> wrongFrame = lookFaults(macroTwice, *macro, 2);
    EXPECT_TRUE(mentions(wrongFrame, fmt::format("control {} (frame", knob->id)))
        << (wrongFrame.empty() ? std::string("no fault") : wrongFrame.front());
    done(macro);
}

} // namespace
} // namespace OV::HALVION::TESTS
