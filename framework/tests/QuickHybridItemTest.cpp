// Qt Quick hybrid items on Qt Quick's software renderer (offscreen): update rectangles reaching Qt's
// painter, the back buffer on screen, Qt's input events as framework events, activation, drags, and the
// content manager with its host.
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/HybridContentManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/QuickHybridItem_UIA.h"
#include "framework/TransferData_UIA.h"
#include "framework/tests/HybridTestSupport.h"
#include "framework/tests/UiaTestSupport.h"

#include <QMimeData>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace OV::UIA;
namespace GP = OV::GP;
using UiaTest::RecordedEvent;
using UiaTest::TestHost;
using UiaTest::TestHybridItem;

// A Quick window with one hybrid item of 100 × 80 over its back buffer, drawn once.
class HybridItemFixture : public ::testing::Test {
protected:
    // Draws the item once in full and then forgets that drawing: grabWindow() uses up the full
    // repaint that invalidateAll() requests, and the recorded clips and the render count are
    // reset. A test therefore sees only the updates it causes itself. The back buffer is sized and
    // filled before the window is shown.
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        window.resize(100, 80);
        item = new TestHybridItem(window.contentItem());
        item->setSize(QSizeF(100, 80));
        item->backBuffer().resize(100, 80, false);
        item->backBuffer().fill(0xFF202020);
        window.show();
        ASSERT_TRUE(UiaTest::processUntil([&] { return window.isExposed(); }));
        item->invalidateAll();
        frame = window.grabWindow();
        item->clips.clear();
        item->renders = 0;
    }
    // Runs even when SetUp stopped at a failed assertion; item may then still be null, which
    // delete accepts. The item goes before the window member, in whose scene it lives.
    void TearDown() override { delete item; }

    QQuickWindow window;
    TestHybridItem* item = nullptr;
    QImage frame;
};

TEST_F(HybridItemFixture, DirtyRectanglesGrowLeftAndUpAndOnlyTheirAreaIsRepainted) {
    struct Case {
        // GP::Rect holds edges (left, top, right, bottom) but QRect a position and a size: {5, 5,
        // 10, 10} grows by one to the left and up to the edges 4, 4, 10, 10, written as {4, 4, 6,
        // 6}. At 0 there is no room to grow.
        GP::Rect dirty;
        QRect update;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}},
        {{5, 5, 10, 10}, {4, 4, 6, 6}},
        {{90, 70, 100, 80}, {89, 69, 11, 11}},
        // A change as wide as the buffer is not grown sideways.
        {{0, 20, 100, 30}, {0, 19, 100, 11}},
    };
    uint32_t colour = 0xFF102030;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dirty.left << "," << c.dirty.top);
        item->clips.clear();
        // One update takes three steps: the content's dirty list and colour are set,
        // updateFromContent() collects the list, and grabWindow() makes Qt paint at once so that
        // the results can be read right after it.
        item->contentDirty = {c.dirty};
        item->paintColour = colour;
        item->updateFromContent();
        const QImage after = window.grabWindow();
        ASSERT_FALSE(item->clips.empty());
        // The painter's clip is the grown rectangle, while the content drew only the exact dirty
        // one.
        EXPECT_EQ(item->clips.front(), c.update);
        EXPECT_EQ(item->renderedBounds, c.dirty);
        // What Qt shows is the back buffer, and the change is where the content said.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(after.pixel(x, y) & 0xFFFFFF, *item->backBuffer().pixelAt(x, y) & 0xFFFFFF)
                    << x << "," << y;
        // A new colour for each case, so that a part of the screen left stale would differ from
        // the back buffer. Alpha stays 0xFF, as no byte overflows in four cases.
        colour += 0x00101010;
    }
}

TEST_F(HybridItemFixture, NothingIsAddedWhileAFullRepaintIsPending) {
    item->invalidateAll();
    ASSERT_TRUE(item->fullRepaintPending());
    item->contentDirty = {{5, 5, 10, 10}};
    item->updateFromContent();
    EXPECT_TRUE(item->dirtyRegion().isEmpty());
    // The full repaint covers it: the whole buffer is drawn once.
    window.grabWindow();
    // The bounds cover the whole buffer and not just 5 to 10, and painting clears the pending
    // flag.
    EXPECT_EQ(item->renderedBounds, (GP::Rect{0, 0, 100, 80}));
    EXPECT_FALSE(item->fullRepaintPending());
    EXPECT_TRUE(item->dirtyRegion().isEmpty());
}

TEST_F(HybridItemFixture, AnAlphaBufferIsShownAsARGB) {
    item->backBuffer().hasAlpha = true;
    item->backBuffer().fill(0);
    item->paintColour = 0x80FF0000;
    item->setOpaquePainting(false);
    item->invalidateAll();
    const QImage shown = window.grabWindow();
    // Half-transparent red over the cleared (black) texture; read as RGB32 it would be opaque red.
    const QColor at = shown.pixelColor(50, 40);
    // Red 255 at alpha 128 over black is 255 * 128 / 255 = 128; the margin of 2 is for rounding in
    // the blending.
    EXPECT_NEAR(at.red(), 128, 2);
    EXPECT_EQ(at.green(), 0);
}

TEST(HybridItemInput, WheelDeltas) {
    struct Case {
        QPoint pixels;
        QPoint angle;
        std::vector<std::pair<int, int>> sent; // delta, vertical
    };
    // A pixel delta is multiplied by 5, so 3 becomes 15 and -2 becomes -10, and it wins where an
    // angle is given too. Without one the angle is passed on as it is. Each axis that is not zero
    // makes its own event, horizontal (0) before vertical (1); if both are zero nothing is sent.
    const Case cases[] = {
        {{0, 3}, {0, 0}, {{15, 1}}},
        {{0, 0}, {120, -120}, {{120, 0}, {-120, 1}}},
        {{-2, 0}, {240, 0}, {{-10, 0}}},
        {{0, 0}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        TestHybridItem item;
        QWheelEvent wheel(QPointF(10.4, 20.5), QPointF(10.4, 20.5), c.pixels, c.angle, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        item.wheelEvent(&wheel);
        ASSERT_EQ(item.events.size(), c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(item.events[i].id, EventId::mouseWheel);
            EXPECT_EQ(item.events[i].mouse.buttonOrDelta, c.sent[i].first);
            EXPECT_EQ(item.events[i].mouse.actionOrVertical, c.sent[i].second);
            EXPECT_EQ(item.events[i].mouse.x, 10);
            // Positions are rounded, not cut off: 10.4 gives 10 and 20.5 gives 21.
            EXPECT_EQ(item.events[i].mouse.y, 21);
            EXPECT_EQ(item.events[i].mouse.modifiers, Modifier::ctrl);
        }
        // Accepted only when a receiver took one.
        EXPECT_FALSE(wheel.isAccepted());
    }
    TestHybridItem item;
    item.handled = [](uint32_t) { return true; };
    QWheelEvent wheel(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    item.wheelEvent(&wheel);
    EXPECT_TRUE(wheel.isAccepted());
}

TEST_F(HybridItemFixture, MouseThroughTheWindowADoubleClickSendsNoSecondPress) {
    // Without modifiers: Qt would keep them as the application's state for the tests that follow.
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    UiaTest::processFor(20);
    std::vector<std::pair<uint32_t, int32_t>> seen;
    for (const RecordedEvent& e : item->events)
        if (e.id == EventId::mouseButton) seen.push_back({e.id, e.mouse.actionOrVertical});
    // The second number is the action: 1 for a press, 2 for a release and 3 for a double click. Qt
    // reports the second click as a press followed by a double click; only the 3 may appear, since
    // a 1 before it would look like a further press.
    const std::vector<std::pair<uint32_t, int32_t>> expected{{1000, 1}, {1000, 2}, {1000, 3}, {1000, 2}};
    EXPECT_EQ(seen, expected);
    for (const RecordedEvent& e : item->events) {
        if (e.id != EventId::mouseButton) continue;
        EXPECT_EQ(e.mouse.x, 30);
        EXPECT_EQ(e.mouse.y, 40);
        EXPECT_EQ(e.mouse.buttonOrDelta, 1);
        EXPECT_EQ(e.mouse.modifiers, 0u);
    }
    // The last release must clear the held button too, or the item would go on as if one were
    // down.
    EXPECT_FALSE(item->buttonPressed());
    EXPECT_TRUE(isQtInputActive());
}

TEST(HybridItemInput, MovesWithAButtonHeldAndHover) {
    TestHybridItem item;
    QMouseEvent held(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    item.mouseMoveEvent(&held);
    // With button moves switched off, the same held move is reported as 1002, the plain move, and
    // not as 1001.
    item.setReportButtonMoves(false);
    item.mouseMoveEvent(&held);
    QMouseEvent free(QEvent::MouseMove, QPointF(5, 6), QPointF(5, 6), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    item.mouseMoveEvent(&free);
    QHoverEvent enter(QEvent::HoverEnter, QPointF(1, 2), QPointF(1, 2), QPointF(-1, -1));
    item.hoverEnterEvent(&enter);
    // A hover move to the position it came from sends nothing, so the seven calls in this test
    // give six ids.
    QHoverEvent still(QEvent::HoverMove, QPointF(1, 2), QPointF(1, 2), QPointF(1, 2));
    item.hoverMoveEvent(&still);
    QHoverEvent moved(QEvent::HoverMove, QPointF(1.5, 2), QPointF(1.5, 2), QPointF(1, 2));
    item.hoverMoveEvent(&moved);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(7, 8), QPointF(7, 8), QPointF(1.5, 2));
    item.hoverLeaveEvent(&leave);
    const std::vector<uint32_t> expected{1001, 1002, 1002, 1004, 1002, 1005};
    EXPECT_EQ(item.ids(), expected);
    EXPECT_EQ(item.events[4].mouse.x, 2); // 1.5 rounds away from zero
    EXPECT_EQ(item.events[5].mouse.x, 7);
    // Hover enter and leave are accepted only when handled.
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(leave.isAccepted());
}

// scanCode is the X key code, which is the evdev code plus 8, so 38 stands for evdev 30. keysym
// becomes Qt's native virtual key, and the native modifiers stay 0.
QKeyEvent keyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                   quint32 keysym, const QString& text, bool autoRepeat = false) {
    return QKeyEvent(type, key, modifiers, scanCode, keysym, 0, text, autoRepeat);
}

TEST(HybridItemInput, KeysModifierKeysAndText) {
    ASSERT_TRUE(Init_UIA());
    struct Case {
        const char* name;
        QKeyEvent event;
        // If set, the handler takes the key-down events, 1100 for ordinary keys and 1103 for
        // modifier keys, but not 1102, the text.
        bool handleKeyDown;
        std::vector<uint32_t> ids;
        bool accepted;
    };
    // A letter press that nobody takes is followed by its text; one that is taken suppresses it,
    // so a key is not handled twice. Control characters such as Escape's 0x1b are not sent as
    // text. The release that belongs to an auto-repeat sends nothing and stays accepted.
    Case cases[] = {
        {"Alt",
         keyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, 64, 0xffe9, {}),
         false,
         {1103},
         false},
        {"Shift",
         keyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 50, 0xffe1, {}),
         true,
         {1103},
         true},
        {"letter",
         keyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 38, 0x41, "A"),
         false,
         {1100, 1102},
         false},
        {"taken letter",
         keyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0x61, "a"),
         true,
         {1100},
         true},
        {"control text",
         keyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0xff1b, "\x1b"),
         false,
         {1100},
         false},
        {"release",
         keyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0x61, "a"),
         false,
         {1101},
         false},
        {"repeat release",
         keyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0x61, "a", true),
         false,
         {},
         true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHybridItem item;
        item.handled = [&](uint32_t id) { return c.handleKeyDown && (id == 1100 || id == 1103); };
        if (c.event.type() == QEvent::KeyPress)
            item.keyPressEvent(&c.event);
        else
            item.keyReleaseEvent(&c.event);
        EXPECT_EQ(item.ids(), c.ids);
        EXPECT_EQ(c.event.isAccepted(), c.accepted);
    }

    TestHybridItem item;
    // X gives the state before the press; Qt's event adds the pressed modifier key's own bit.
    QKeyEvent alt = keyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, 64, 0xffe9, {});
    item.keyPressEvent(&alt);
    // The key's code is 0: only the modifier bits, and the scan code.
    EXPECT_EQ(item.events[0].modifier.modifiers, Modifier::alt);
    EXPECT_EQ(item.events[0].modifier.code, 64);
    QKeyEvent shift = keyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 50, 0xffe1, {});
    item.keyPressEvent(&shift);
    // Shift carries its key code besides its modifier bit, unlike Alt above. Alt was not released
    // in between, yet its bit is gone: the state comes from each event, not from earlier presses.
    EXPECT_EQ(item.events[1].modifier.modifiers, Modifier::shift | KeyCode::shift);

    QKeyEvent letter = keyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 38, 0x41, "A");
    item.keyPressEvent(&letter);
    ASSERT_EQ(item.events.size(), 4u);
    EXPECT_EQ(item.events[2].key.keyCode, Modifier::shift | 'A');
    // The A key's position: evdev 30, the set-1 code 0x1E.
    EXPECT_EQ(item.events[2].key.positionCode, positionCode(30));
    // Without this check the comparison above would also pass if both sides were -1.
    EXPECT_NE(item.events[2].key.positionCode, -1);
    EXPECT_TRUE(item.events[2].key.firstPress);
    EXPECT_EQ(item.events[3].text, "A");

    QKeyEvent enter = keyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, 104, 0xff8d, "\r", true);
    item.keyPressEvent(&enter);
    // Keypad Enter is the ordinary Enter plus a modifier bit, so that bit is masked off before the
    // comparison. The auto-repeat flag given above is why this is no first press.
    EXPECT_EQ(item.events[4].key.keyCode & ~Modifier::keypad & KeyCode::keyPartMask, KeyCode::enter);
    EXPECT_NE(item.events[4].key.keyCode & Modifier::keypad, 0u);
    EXPECT_FALSE(item.events[4].key.firstPress);
}

TEST_F(HybridItemFixture, FocusInAndOut) {
    QQuickItem other(window.contentItem());
    item->forceActiveFocus();
    UiaTest::processFor(10);
    item->events.clear();
    other.forceActiveFocus();
    item->forceActiveFocus();
    // Losing the focus sends 1000009 and then 1000007, regaining it 1000008. No event loop runs in
    // between: a change of focus within the window is told at once, while the loss of the whole
    // window's input, tested next, is held back.
    const std::vector<uint32_t> expected{1000009, 1000007, 1000008};
    EXPECT_EQ(item->ids(), expected);
}

// The window losing the input for a moment (a window manager's grab for the length of a click) tells the
// item nothing; a loss that lasts is told as focus and capture lost.
TEST_F(HybridItemFixture, TheWindowsInputTakenForAMomentIsNoLossOneThatLastsIs) {
    window.requestActivate();
    ASSERT_TRUE(UiaTest::processUntil([&] { return window.isActive(); }));
    item->forceActiveFocus();
    ASSERT_TRUE(UiaTest::processUntil([&] { return item->hasActiveFocus(); }));
    item->events.clear();
    QWindow other;
    other.resize(20, 20);
    other.show();
    other.requestActivate();
    // Waiting makes sure that the window really lost the input; otherwise the test could pass
    // without any loss.
    ASSERT_TRUE(UiaTest::processUntil([&] { return other.isActive(); }));
    window.requestActivate();
    ASSERT_TRUE(UiaTest::processUntil([&] { return item->hasActiveFocus(); }));
    // Gives a delayed loss time to be told. The wait must stay longer than the item's delay, or a
    // report that is merely late would be missed.
    UiaTest::processFor(400);
    for (const uint32_t id : item->ids())
        EXPECT_TRUE(id != 1000009 && id != 1000007) << id;

    item->events.clear();
    other.requestActivate();
    ASSERT_TRUE(UiaTest::processUntil([&] { return other.isActive(); }));
    EXPECT_TRUE(item->ids().empty()) << "told at once";
    // This time nothing gives the input back, so the loss is told once the delay has run out, with
    // the same two ids in the same order as a loss of focus inside the window.
    UiaTest::processFor(400);
    const std::vector<uint32_t> lost{1000009, 1000007};
    EXPECT_EQ(item->ids(), lost);
}

TEST(HybridItemActivation, ARequestWhileAButtonIsHeldWaitsForTheRelease) {
    TestHybridItem item;
    HybridContentManager manager;
    TestHost host;
    host.setManager(&manager);
    manager.addItem(&item);
    host.calls.clear();

    item.requestActivation(false);
    EXPECT_EQ(host.calls, std::vector<std::string>{"activate"});
    host.calls.clear();

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    item.mousePressEvent(&press);
    // While the button is down the request is only kept as pending; without a button, as above, it
    // goes to the host at once.
    item.requestActivation(false);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(item.activationPending());
    // The event lists no button as still held, so the item sends the waiting request now and
    // clears the flag.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    item.mouseReleaseEvent(&release);
    EXPECT_EQ(host.calls, std::vector<std::string>{"activate"});
    EXPECT_FALSE(item.activationPending());
    // The release is still reported, after the activation.
    EXPECT_EQ(item.events.back().mouse.actionOrVertical, 2);
    // Locals are destroyed in reverse order, the host first, so the links are undone by hand while
    // all three still exist.
    manager.removeItem(&item);
    host.setManager(nullptr);
}

TEST(HybridItemDrag, ADragOverTheItemReachesItsTargetAndDrops) {
    TestHybridItem item;
    // The item allows copy and move, the source offers move and link: move is the only one in
    // common and becomes the drop action.
    item.dropEffects = DropEffect::copy | DropEffect::move;
    item.handled = [](uint32_t id) { return id == EventId::dragOver || id == EventId::drop; };
    // The drag events only point to the mime data, so it must outlive them.
    QMimeData mime;
    mime.setText("osc");
    QDragEnterEvent enter(QPoint(13, 3), Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    item.dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    EXPECT_EQ(DETAIL::currentDropTarget(), item.dragTarget());
    // 12.6 and 3.2 round to 13 and 3, the position of the enter. The ids show no second 1301: the
    // enter sends 1300 and 1301, the drop only 1303.
    QDropEvent drop(QPointF(12.6, 3.2), Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    item.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    const std::vector<uint32_t> expected{1300, 1301, 1303};
    EXPECT_EQ(item.ids(), expected);
    // The current target lasts from enter to drop and must be cleared, or it would keep pointing
    // at the item after the drag.
    EXPECT_EQ(DETAIL::currentDropTarget(), nullptr);

    // A target that chooses nothing leaves the move refused, the enter still accepted.
    TestHybridItem refusing;
    QDragEnterEvent again(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    refusing.dragEnterEvent(&again);
    EXPECT_TRUE(again.isAccepted());
    QDragMoveEvent move(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    refusing.dragMoveEvent(&move);
    EXPECT_FALSE(move.isAccepted());
    QDragLeaveEvent leave;
    refusing.dragLeaveEvent(&leave);
    EXPECT_FALSE(leave.isAccepted());
}

TEST_F(HybridItemFixture, TheTextureFollowsTheItemSizeInWholeUnits) {
    HybridContentManager manager;
    manager.addItem(item);
    // Uses up any repaint still pending, so that the flag checked below comes from the new size
    // alone.
    window.grabWindow();
    item->setItemSize(60.4, 30.5);
    // 60.4 rounds down to 60 and 30.5 up to 31.
    EXPECT_EQ(item->textureSize(), QSize(60, 31));
    EXPECT_TRUE(item->fullRepaintPending());
    window.grabWindow();
    // The same size again changes nothing.
    item->setItemSize(60.4, 30.5);
    EXPECT_FALSE(item->fullRepaintPending());
    // The manager is a local and is destroyed before TearDown deletes the item.
    manager.removeItem(item);
}

// --- The content manager and its host --------------------------------------------------------------------

TEST(HybridContentManager, ItemsJoinOnceAndLeaveInOrder) {
    HybridContentManager manager, other;
    TestHybridItem a, b, c;
    manager.addItem(&a);
    manager.addItem(&b);
    manager.addItem(&c);
    // Neither this call nor the next changes anything: a is in the list already, and other may not
    // take an item that has a manager. That is why a's hooks hold a single "attached".
    manager.addItem(&a);
    other.addItem(&a);
    EXPECT_EQ(manager.items(), (std::vector<QuickHybridItem*>{&a, &b, &c}));
    EXPECT_TRUE(other.items().empty());
    EXPECT_EQ(a.manager(), &manager);
    EXPECT_EQ(a.hooks, std::vector<std::string>{"attached"});
    // Only the manager that holds an item can remove it; here b stays where it is and gets no
    // "detached".
    other.removeItem(&b);
    EXPECT_EQ(b.manager(), &manager);
    manager.removeItem(&b);
    EXPECT_EQ(manager.items(), (std::vector<QuickHybridItem*>{&a, &c}));
    EXPECT_EQ(b.manager(), nullptr);
    EXPECT_EQ(b.hooks, (std::vector<std::string>{"attached", "detached"}));
    manager.invalidateAllItems();
    EXPECT_TRUE(a.fullRepaintPending());
    EXPECT_FALSE(b.fullRepaintPending());
    manager.removeItem(&a);
    manager.removeItem(&c);
}

TEST(HybridContentManager, SizeAndScaleReachTheHost) {
    HybridContentManager manager;
    EXPECT_FALSE(manager.setSize(QSizeF(10, 10))); // no host
    TestHost host;
    host.setManager(&manager);
    // A new host is told of the manager, then of its scale and its size, in this order.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"manager", "scale", "size"}));
    host.calls.clear();

    // The same size as in the first call. That one returned false for want of a host, but the size
    // was kept, so there is no change to pass on.
    EXPECT_FALSE(manager.setSize(QSizeF(10, 10)));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(manager.setSize(QSizeF(20, 10)));
    // setSize returns the host's answer: false here even though the host was called, as the second
    // "size" shows.
    host.sizeAnswer = false;
    EXPECT_FALSE(manager.setSize(QSizeF(20, 11)));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"size", "size"}));
    host.calls.clear();

    manager.setScale(1.0f);
    EXPECT_TRUE(host.calls.empty());
    // A host that resizes while it takes the scale hears of the new size as well.
    host.onScaleChanged = [&] { manager.setSize(QSizeF(30, 15)); };
    // The calls are "scale", the "size" from the setSize inside the hook, then one more "size"
    // because the size changed while the scale was being taken.
    manager.setScale(1.5f);
    EXPECT_EQ(manager.scale(), 1.5f);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"scale", "size", "size"}));
    host.onScaleChanged = nullptr;

    // A request never feeds back into a running setSize.
    std::vector<QSizeF> requests;
    manager.sizeRequestHandler = [&](const QSizeF& s) {
        requests.push_back(s);
        return s;
    };
    // The host asks for 1 by 1 while setSize is still informing it. The request must stop before
    // the handler; a handler that resized would otherwise make the two call each other again and
    // again.
    host.onSizeChanged = [&] { host.requestSize(QSizeF(1, 1)); };
    manager.setSize(QSizeF(40, 20));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(host.requestSize(QSizeF(50, 25)), QSizeF(50, 25));
    EXPECT_EQ(requests, std::vector<QSizeF>{QSizeF(50, 25)});
    EXPECT_EQ(manager.requestDepth(), 0);
    EXPECT_EQ(manager.resizeDepth(), 0);
    host.setManager(nullptr);
}

TEST(HybridContentManager, AHostDoesNotTakeAnotherHostsManager) {
    HybridContentManager first, second;
    TestHost one, two;
    two.setManager(&first);
    // one takes first over: two still names it, but it is one's now.
    one.setManager(&first);
    EXPECT_EQ(first.host(), &one);
    EXPECT_EQ(two.manager(), &first);
    two.calls.clear();
    // two still names first, but first belongs to one. Because of that two cannot move on to
    // second: no call is made, and second stays without a host.
    two.setManager(&second);
    EXPECT_TRUE(two.calls.empty());
    EXPECT_EQ(two.manager(), &first);
    EXPECT_EQ(first.host(), &one);
    EXPECT_EQ(second.host(), nullptr);
    one.calls.clear();
    one.setManager(&second);
    // The first "manager" is for letting first go, the other for taking second; scale and size
    // follow for the new one only.
    EXPECT_EQ(one.calls, (std::vector<std::string>{"manager", "manager", "scale", "size"}));
    EXPECT_EQ(first.host(), nullptr);
    EXPECT_EQ(second.host(), &one);
    one.setManager(nullptr);
}

TEST(HybridContentManager, NobodyIsLeftPointingAtAnItemOrManagerThatIsGone) {
    HybridContentManager manager;
    TestHybridItem kept;
    manager.addItem(&kept);
    {
        // QML may destroy an item that is still registered.
        TestHybridItem dropped;
        // dropped is destroyed at the closing brace without removeItem(), so its destruction must
        // take it off the manager's list; invalidateAllItems() below would otherwise call a
        // destroyed item.
        manager.addItem(&dropped);
    }
    EXPECT_EQ(manager.items(), std::vector<QuickHybridItem*>{&kept});
    manager.invalidateAllItems();
    EXPECT_TRUE(kept.fullRepaintPending());

    TestHost host;
    TestHybridItem orphan;
    {
        HybridContentManager shortLived;
        host.setManager(&shortLived);
        // Here the manager is destroyed first, while the host and the item still point to it. Its
        // destruction must reset both, as the null checks after the block show.
        shortLived.addItem(&orphan);
    }
    EXPECT_EQ(orphan.manager(), nullptr);
    EXPECT_EQ(orphan.hostWindow(), nullptr);
    EXPECT_EQ(host.manager(), nullptr);
    // The orphan can join another manager.
    manager.addItem(&orphan);
    EXPECT_EQ(orphan.manager(), &manager);
    manager.removeItem(&orphan);
    manager.removeItem(&kept);
}

TEST(HybridContentManager, ThePropertyCarriesTheManagerToQml) {
    ASSERT_TRUE(Init_UIA());
    QObject window;
    HybridContentManager manager;
    // The manager travels as a dynamic property on a plain QObject. The variant holds just the
    // pointer, so it does not own the manager or keep it alive.
    setHybridContentManagerProperty(&window, &manager);
    const QVariant value = window.property("uia_private_hybridContentManager");
    EXPECT_STREQ(value.metaType().name(), "OV::UIA::HybridContentManager*");
    EXPECT_EQ(value.value<HybridContentManager*>(), &manager);
    // fromName() finds only types registered under exactly this name, so the text and the type
    // must be changed together.
    EXPECT_TRUE(QMetaType::fromName("OV::UIA::HybridContentManager*").isValid());
    // A null manager removes the property altogether and does not store a null pointer: a reader
    // finds an invalid variant, and the name is gone from the list of dynamic properties.
    setHybridContentManagerProperty(&window, nullptr);
    EXPECT_FALSE(window.property("uia_private_hybridContentManager").isValid());
    EXPECT_FALSE(window.dynamicPropertyNames().contains("uia_private_hybridContentManager"));
}

} // namespace
