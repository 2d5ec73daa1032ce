// Fixtures of the popup menu tests: a form manager over a frame without window whose overlay shows the
// popups, input handed to the manager as the window would, stepped timer ticks, and a listener that
// records the popup's events with their paths.
#pragma once

#include "ControlTestSupport.h"
#include "zgl/Core/src/Controls/MenuControl_ZGL.h"
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace OV::ZGL::TESTS {

struct MenuNote {
    uint32_t event;
    DETAIL::IndexPath path;
    friend bool operator==(const MenuNote&, const MenuNote&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const MenuNote& n) {
    out << "{" << n.event << ", [";
    for (uint32_t i : n.path)
        out << " " << i;
    return out << " ]}";
}

struct MenuRecorder : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        const auto* note = static_cast<MenuEventData*>(data);
        notes.push_back(
            {eventId, note != nullptr && note->path != nullptr ? *note->path : DETAIL::IndexPath{}});
        if (eventId == PopupMenuEvent::levelOpened && note != nullptr) openedLevels.push_back(note->level);
        return false;
    }
    std::vector<MenuNote> of(uint32_t eventId) const {
        std::vector<MenuNote> out;
        for (const MenuNote& n : notes)
            if (n.event == eventId) out.push_back(n);
        return out;
    }
    std::vector<MenuNote> notes;
    std::vector<DETAIL::MenuList*> openedLevels;
};

// One form of w × h in a form manager; the manager's overlay takes the popups.
struct MenuHost {
    explicit MenuHost(int32_t w = 300, int32_t h = 200) : frame(&manager) {
        EXPECT_TRUE(resources.open(0, 0));
        frame.setResourceManager(&resources);
        form.setResourceManager(&resources);
        form.setSize(w, h);
        manager.addFormBelow(&form, true);
        form.open();
    }
    ~MenuHost() {
        manager.hideOverlayControl();
        form.deleteAllControls();
        manager.clear();
    }
    bool mouse(uint32_t id, int32_t x, int32_t y, int32_t action = 1, int32_t button = 1) {
        UIA::MouseEventData m = mouseAt(x, y, button, action);
        return manager.handleEvent(id, &m);
    }
    bool move(int32_t x, int32_t y) { return mouse(UIA::EventId::mouseMove, x, y); }
    void click(int32_t x, int32_t y) {
        mouse(UIA::EventId::mouseButton, x, y, 1);
        mouse(UIA::EventId::mouseButton, x, y, 2);
    }
    bool key(uint32_t code) {
        UIA::KeyEventData k;
        k.keyCode = code;
        k.firstPress = true;
        return manager.handleEvent(UIA::EventId::keyDown, &k);
    }
    void tick(int n = 1) {
        UIA::EventData tick;
        for (int i = 0; i < n; ++i)
            manager.onTimerTick(&tick);
    }

    ResourceManager resources;
    FormManager manager;
    TestFrame frame;
    Form form;
};

// Where row `row` of a popup's level lies in the overlay (its centre), pulled in by `dx`, `dy`.
inline Point rowPoint(const PopupMenuControlBase& popup, uint32_t levelIndex, int32_t row, int32_t dx = 0,
                      int32_t dy = 0) {
    const DETAIL::MenuList* l = popup.level(levelIndex);
    if (l == nullptr) return {-1000, -1000};
    const GP::Rect cell = l->cellRect(row, 0);
    const GP::Rect& at = l->Control::rect;
    return {popup.rect.left + at.left + (cell.left + cell.right) / 2 + dx,
            popup.rect.top + at.top + (cell.top + cell.bottom) / 2 + l->scrollY + dy};
}

// A level's rectangle in overlay coordinates.
inline GP::Rect levelRect(const PopupMenuControlBase& popup, uint32_t levelIndex) {
    const DETAIL::MenuList* l = popup.level(levelIndex);
    if (l == nullptr) return {};
    const GP::Rect& r = l->Control::rect;
    return {r.left + popup.rect.left, r.top + popup.rect.top, r.right + popup.rect.left,
            r.bottom + popup.rect.top};
}

} // namespace OV::ZGL::TESTS
