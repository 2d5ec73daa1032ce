// Shared by the Qt Quick tests: a hybrid item that records the framework events it receives, answers
// them as told, gives a preset dirty area and paints it in a colour, and a host that records its calls.
#pragma once

#include "framework/DragDrop_UIA.h"
#include "framework/HybridContentManager_UIA.h"
#include "framework/QuickHybridItem_UIA.h"

#include <QPainter>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

namespace UiaTest {

// One event as the item saw it, copied by value so that a test can examine it after the data
// passed to deliverEvent is gone. Only the member that matches the id is filled; id 1102 fills
// text and leaves mouse, key and modifier at their defaults.
struct RecordedEvent {
    uint32_t id = 0;
    OV::UIA::MouseEventData mouse;
    OV::UIA::KeyEventData key;
    OV::UIA::ModifierEventData modifier;
    std::string text;
};

class TestHybridItem : public OV::UIA::QuickHybridItem {
public:
    explicit TestHybridItem(QQuickItem* parent = nullptr) : QuickHybridItem(parent) {}

    bool deliverEvent(uint32_t id, OV::UIA::EventData* data) override {
        RecordedEvent event;
        event.id = id;
        // The id alone decides the cast, so each range must stay in step with the data type sent
        // under it. An id outside these four tests is recorded without its data being read.
        if (id >= 1000 && id <= 1005) event.mouse = *static_cast<OV::UIA::MouseEventData*>(data);
        if (id == 1100 || id == 1101) event.key = *static_cast<OV::UIA::KeyEventData*>(data);
        if (id == 1103) event.modifier = *static_cast<OV::UIA::ModifierEventData*>(data);
        if (id == 1102) event.text = static_cast<OV::UIA::TextEventData*>(data)->text;
        events.push_back(event);
        // The drop effect is chosen before handled is asked, so it is set whatever that answers.
        // With dropEffects at 0 the event's data stays as it came.
        if (id == OV::UIA::EventId::dragOver && dropEffects != 0)
            static_cast<OV::UIA::DragOverEventData*>(data)->chooseDropEffect(dragTarget(), dropEffects);
        // Asked after the event was recorded, so a callback that looks at events finds its own
        // event last.
        return handled(id);
    }
    void contentDirtyRegion(OV::GP::Region& region) override {
        for (const OV::GP::Rect& r : contentDirty)
            region.addRect(r);
    }
    void renderDirty() override {
        ++renders;
        // The right and bottom edges lie outside the rectangle, so plain differences give the
        // size: left 2 and right 5 fill three columns.
        const OV::GP::Rect b = dirtyRegion().getBounds();
        renderedBounds = b;
        backBuffer().fillRect(b.left, b.top, b.right - b.left, b.bottom - b.top, paintColour);
    }
    void paint(QPainter* painter) override {
        // Taken before the base class paints, in the painter's logical coordinates. toAlignedRect
        // rounds outwards, so a fractional clip is recorded as the whole pixels it touches.
        clips.push_back(painter->clipBoundingRect().toAlignedRect());
        QuickHybridItem::paint(painter);
    }
    void managerAttached() override { hooks.push_back("attached"); }
    void managerDetached() override { hooks.push_back("detached"); }

    std::vector<uint32_t> ids() const {
        std::vector<uint32_t> out;
        for (const RecordedEvent& e : events)
            out.push_back(e.id);
        return out;
    }

    using QuickHybridItem::dragEnterEvent;
    using QuickHybridItem::dragLeaveEvent;
    using QuickHybridItem::dragMoveEvent;
    using QuickHybridItem::dropEvent;
    using QuickHybridItem::hoverEnterEvent;
    using QuickHybridItem::hoverLeaveEvent;
    using QuickHybridItem::hoverMoveEvent;
    using QuickHybridItem::keyPressEvent;
    using QuickHybridItem::keyReleaseEvent;
    using QuickHybridItem::mouseDoubleClickEvent;
    using QuickHybridItem::mouseMoveEvent;
    using QuickHybridItem::mousePressEvent;
    using QuickHybridItem::mouseReleaseEvent;
    using QuickHybridItem::wheelEvent;

    std::vector<RecordedEvent> events;
    // Called for every delivered event, so a test may replace it but must not leave it empty:
    // calling an empty std::function throws.
    std::function<bool(uint32_t)> handled = [](uint32_t) { return false; };
    uint32_t dropEffects = 0;
    std::vector<OV::GP::Rect> contentDirty;
    uint32_t paintColour = 0xFF00FF00;
    int renders = 0;
    OV::GP::Rect renderedBounds;
    std::vector<QRect> clips;
    std::vector<std::string> hooks;
};

class TestHost : public OV::UIA::HybridContentHost {
public:
    OV::UIA::WindowBase* window() override { return frameworkWindow; }
    void activate() override { calls.push_back("activate"); }
    bool sizeChanged() override {
        // Logged before the callback runs, so calls that the callback causes come after this one
        // in calls.
        calls.push_back("size");
        if (onSizeChanged) onSizeChanged();
        // Read after the callback, which can therefore still change the answer.
        return sizeAnswer;
    }
    void scaleChanged() override {
        calls.push_back("scale");
        if (onScaleChanged) onScaleChanged();
    }
    void managerChanged() override { calls.push_back("manager"); }

    // Borrowed: the host hands it out but never deletes it.
    OV::UIA::WindowBase* frameworkWindow = nullptr;
    bool sizeAnswer = true;
    std::function<void()> onSizeChanged;
    std::function<void()> onScaleChanged;
    std::vector<std::string> calls;
};

} // namespace UiaTest
