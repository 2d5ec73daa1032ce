// One panel alone in a framework window over the editor fixture's instrument, for the tests of a single
// panel: loaded from its record (Panel::formId), opened, given the instrument and shown; refreshed and
// ticked on demand, its pixels and points on the screen. Test main thread only.
#pragma once

#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/editor/EditorScreen.h"

#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace OV::HALVION::TESTS {

template <typename Panel> class PanelAloneFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        if (IsSkipped()) return;
        page = std::make_unique<Panel>();
        page->setResourceManager(&resources);
        ASSERT_TRUE(page->loadFromResource(Panel::formId));
        page->open();
        page->setInstrument(instrument.get());
        shown = showForm(*page);
        ASSERT_NE(shown, nullptr);
    }
    void TearDown() override {
        // The panel and its child panels close while the window they were shown in is still there.
        if (shown != nullptr) shown->forms.clear();
        if (page != nullptr) page->close();
        page.reset();
        closeFormWindow();
        EditorFixture::TearDown();
    }
    HalvionAudio& engine() { return HalvionInstrumentTestProbe::engine(*instrument); }
    void refreshShown(uint32_t flags = 0x0FFFFFFF) {
        page->refresh(flags);
        shown->tick();
    }
    // A point of the form's own pixels on the screen.
    QPoint onScreen(int32_t x, int32_t y) const {
        return shown->implementation()->nativeHandle()->mapToGlobal(QPoint(x, y));
    }
    QPoint centreOf(const GP::Rect& r) const {
        return onScreen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QImage grabForm() {
        return TESTING::settledGrab(shown->windowId(), QRect(0, 0, page->size.width, page->size.height));
    }

    std::unique_ptr<Panel> page;
    TESTING::FormWindow* shown = nullptr;
};

} // namespace OV::HALVION::TESTS
