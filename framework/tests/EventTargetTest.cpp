/*
 * Sends events and notifications to an EventTarget and to a subclass that counts what arrives.
 * Both calls carry the same id and data, so the two counters are what tells the hook reached by
 * handleEvent from the one reached by handleNotification.
 */
#include "framework/EventTarget_UIA.h"

#include <gtest/gtest.h>

namespace {

using namespace OV::UIA;

// Handles the paint event and passes the rest to its base, as every receiver does.
class Painter : public EventTarget {
public:
    bool onEvent(uint32_t id, EventData* data) override {
        // The count goes up before the comparison, so the first paint already answers true.
        if (id == EventId::paint) return ++paints != 0;
        return EventTarget::onEvent(id, data);
    }
    void onNotification(uint32_t id, EventData* data, int64_t extra) override {
        ++notifications;
        EventTarget::onNotification(id, data, extra);
    }
    int paints = 0;
    int notifications = 0;
};

TEST(EventTarget, UnknownIdsAnswerFalseAndNotificationsReachOnlyTheirHook) {
    Painter painter;
    PaintEventData paint;
    EXPECT_TRUE(painter.handleEvent(EventId::paint, &paint, 0));
    EXPECT_EQ(painter.paints, 1);
    EventData empty;
    for (uint32_t id : {0u, EventId::timer, EventId::keyDown, 12345u, EventId::firstControlEvent})
        EXPECT_FALSE(painter.handleEvent(id, &empty, 7)) << id;
    painter.handleNotification(EventId::paint, &paint, 0);
    // Still 1: the paint notification did not pass through onEvent.
    EXPECT_EQ(painter.paints, 1);
    EXPECT_EQ(painter.notifications, 1);
    EventTarget plain;
    plain.handleNotification(EventId::paint, &paint, 0); // no effect anywhere
    EXPECT_FALSE(plain.handleEvent(EventId::paint, &paint, 0));
}

} // namespace
