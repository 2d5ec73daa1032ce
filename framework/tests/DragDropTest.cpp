// Drag and drop without a window system drag: the drop-effect rule, the drop-target state and its
// events, the source-window check, the dragged-object lookup, Qt's drag events on framework windows,
// the gesture detector and the end of a drag.
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/DropSource_UIA.h"
#include "framework/TransferData_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"
#include "gp/FilePath_GP.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OV::UIA;
using UiaTest::clientWindow;
using UiaTest::RecordingWindow;

constexpr uint32_t copy = DropEffect::copy;
constexpr uint32_t move = DropEffect::move;
constexpr uint32_t link = DropEffect::link;
constexpr uint32_t shift = Modifier::shift;
constexpr uint32_t ctrl = Modifier::ctrl;
constexpr uint32_t alt = Modifier::alt;

// Records what it hears; on 1300 it accepts with `effects` (none: answers false) and may scroll.
class Target : public EventTarget {
public:
    // Without a log the target records into its own vectors alone. With one, several targets share
    // it and the name tells them apart: "A" hearing 1300 adds "A1300".
    explicit Target(std::vector<std::string>* log = nullptr, const char* name = "")
        : log_(log), name_(name) {}
    bool onEvent(uint32_t id, EventData* data) override {
        // Recording comes before any answer is worked out, so events the target refuses are
        // counted as well.
        events.push_back(id);
        if (log_ != nullptr) log_->push_back(name_ + std::to_string(id));
        if (id == EventId::dragOver) {
            auto* over = static_cast<DragOverEventData*>(data);
            if (effects != 0) over->chooseDropEffect(this, effects);
            if (scrolls) over->addScrollTarget(this);
            // Scrolling alone is enough for a true answer. That lets a test make a target current
            // although it chose no drop effect.
            return effects != 0 || scrolls;
        }
        if (id == EventId::drop) {
            // The tests dispatch a fresh payload for the drop, so an effect found here was filled
            // in by the dispatcher from the drag-over before it.
            dropEffect = static_cast<DragEventData*>(data)->effect;
            return true;
        }
        if (id == EventId::dragFinished) finishedEffect = static_cast<DragFinishedEventData*>(data)->effect;
        return false;
    }
    // Notifications are kept apart from events and stay out of the shared log, so count() and the
    // log order cover directly delivered events.
    void onNotification(uint32_t id, EventData*, int64_t) override { notifications.push_back(id); }
    int count(uint32_t id) const { return static_cast<int>(std::count(events.begin(), events.end(), id)); }

    uint32_t effects = 0;
    bool scrolls = false;
    uint32_t dropEffect = 0;
    uint32_t finishedEffect = 0;
    std::vector<uint32_t> events;
    std::vector<uint32_t> notifications;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class DragDropTest : public testing::Test {
protected:
    // Tests here switch to native input or remove the delegate, and both settings outlast the
    // test, so they are put back before each one.
    void SetUp() override {
        markQtInput();
        setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    }
    // The current target, the scroll set and the drag object outlast a test as well. Targets that
    // are locals of a test body are already destroyed at this point, so tests that dispatch to
    // them finish with their own drop or leave.
    void TearDown() override {
        DragEventData leave;
        DETAIL::dispatchDragLeave(&leave);
        DETAIL::setCurrentDragObject(nullptr);
        markQtInput();
    }
};

// The common effects are those in both masks. A single one is taken whatever the modifiers say.
// Otherwise Ctrl asks for copy, Shift for move, and Shift with Ctrl or Alt alone for link. If the
// wish is not common, move is preferred, then copy: copy|link without modifiers gives copy, and
// link|move with Ctrl gives move.
TEST(DropEffect, TheModifiersPickAmongTheEffectsBothSidesAllow) {
    struct Case {
        uint32_t allowed;
        uint32_t target;
        uint32_t modifiers;
        uint32_t effect;
    } cases[] = {
        {copy | move, copy | move, 0, move},
        {copy | move, copy | move, ctrl, copy},
        {copy | move, copy | move, shift | ctrl, copy}, // link is not possible: Ctrl picks copy
        {copy | move, copy | move, alt, move},
        {copy | move, copy | move, shift, move},
        {copy | move | link, copy | move | link, shift | ctrl, link},
        {copy | move | link, copy | move | link, alt, link},
        {copy | move | link, copy | move | link, alt | shift, move},
        {copy | move | link, copy | link, 0, copy},
        {copy | move | link, link | move, ctrl, move},
        {copy | link, copy | link, alt, link},
        {copy | link, copy | link, alt | Modifier::keypad, copy}, // Alt counts only alone
        {move, copy | move, ctrl, move},                          // one common effect is the effect
        {link, copy, 0, 0},
        {copy, move, ctrl, 0},
    };
    for (const Case& c : cases) {
        Target target;
        DragOverEventData payload;
        payload.allowedEffects = c.allowed;
        payload.modifiers = c.modifiers;
        payload.effect = DropEffect::scroll; // lost when nothing is common, overwritten otherwise
        payload.chooseDropEffect(&target, c.target);
        EXPECT_EQ(payload.effect, c.effect) << c.allowed << " " << c.target << " " << std::hex << c.modifiers;
        // The target is recorded as the acceptor only when an effect was found, so a failed choice
        // such as link against copy leaves no acceptor behind.
        EXPECT_EQ(payload.acceptedBy, c.effect != 0 ? &target : nullptr);
    }
}

TEST_F(DragDropTest, TheScrollBitStaysOutOfTheCurrentEffect) {
    Target control;
    control.effects = copy | move;
    control.scrolls = true;
    DragOverEventData over;
    over.allowedEffects = copy | move;
    // The payload has no transfer data, so there is no source window to compare and the null
    // receiver does not stop the delivery.
    EXPECT_TRUE(DETAIL::dispatchDragOver(nullptr, &over, &control));
    // Choosing from copy|move without modifiers gives move, and registering for scrolling adds the
    // scroll bit to the payload. The stored effect checked below lacks that bit, and it is the
    // value the drop later receives.
    EXPECT_EQ(over.effect, move | DropEffect::scroll);
    EXPECT_EQ(DETAIL::currentDropTarget(), &control);
    EXPECT_EQ(DETAIL::currentDropEffect(), move);
    EXPECT_EQ(DETAIL::scrollTargetSet(), std::vector<EventTarget*>{&control});

    // Registering twice keeps one entry.
    DragOverEventData again;
    again.allowedEffects = copy | move;
    again.chooseDropEffect(&control, move);
    again.addScrollTarget(&control);
    again.addScrollTarget(&control);
    EXPECT_EQ(again.scrollTargets.size(), 1u);

    DragEventData drop;
    EXPECT_TRUE(DETAIL::dispatchDrop(&drop));
    EXPECT_EQ(control.dropEffect, move);
    // The target hears the leave after its drop too, so a control can undo its drag feedback in
    // the leave handler for both endings.
    EXPECT_EQ(control.events, (std::vector<uint32_t>{EventId::dragOver, EventId::drop, EventId::dragLeave}));
    EXPECT_EQ(DETAIL::currentDropTarget(), nullptr);
    EXPECT_TRUE(DETAIL::scrollTargetSet().empty());
}

TEST_F(DragDropTest, AScrollTargetAloneGetsTheLeaveButNoDrop) {
    Target scroller;
    scroller.scrolls = true;
    DragOverEventData over;
    over.allowedEffects = copy;
    EXPECT_TRUE(DETAIL::dispatchDragOver(nullptr, &over, &scroller));
    // The true answer made the scroller current, but its stored effect is 0. The drop is therefore
    // refused without an event 1302, while the leave still goes out to end the scrolling.
    EXPECT_EQ(DETAIL::currentDropTarget(), &scroller);
    EXPECT_EQ(DETAIL::currentDropEffect(), 0u);
    DragEventData drop;
    EXPECT_FALSE(DETAIL::dispatchDrop(&drop));
    EXPECT_EQ(drop.effect, 0u);
    EXPECT_EQ(scroller.count(EventId::drop), 0);
    EXPECT_EQ(scroller.count(EventId::dragLeave), 1);
    // It joined the scroll-target set after its first 1300, and as a member hears the end too.
    EXPECT_EQ(scroller.notifications, std::vector<uint32_t>{EventId::dragLeave});
}

TEST_F(DragDropTest, MovingFromOneControlToAnotherTellsTheFirstItWasLeft) {
    std::vector<std::string> log;
    Target a(&log, "A"), b(&log, "B"), refusing(&log, "R");
    a.effects = b.effects = copy;
    // Each target gets a new payload, so an effect chosen by one cannot be mistaken for the answer
    // of the next.
    for (Target* target : {&a, &b, &refusing}) {
        DragOverEventData over;
        over.allowedEffects = copy;
        DETAIL::dispatchDragOver(nullptr, &over, target);
    }
    // B's 1300 accepts before A hears 1303; over a control that refuses, nobody is the target.
    EXPECT_EQ(log, (std::vector<std::string>{"A1300", "B1300", "A1303", "R1300", "B1303"}));
    EXPECT_EQ(DETAIL::currentDropTarget(), nullptr);
    // With no current target the drop reports false and sends nothing, which is why the log stays
    // at five entries.
    DragEventData drop;
    EXPECT_FALSE(DETAIL::dispatchDrop(&drop));
    EXPECT_EQ(log.size(), 5u);

    DragOverEventData over;
    over.allowedEffects = copy;
    DETAIL::dispatchDragOver(nullptr, &over, &a);
    DragEventData leave;
    EXPECT_FALSE(DETAIL::dispatchDragLeave(&leave)); // A answers the leave with false
    EXPECT_EQ(log.back(), "A1303");
    // The target is forgotten whatever it answered to the leave; the false above is passed back as
    // the result and does not keep it current.
    EXPECT_EQ(DETAIL::currentDropTarget(), nullptr);
}

TEST_F(DragDropTest, AnInternalDragFromAnotherWindowIsRefused) {
    // Declared before the windows, so it is destroyed after them.
    UiaTest::ApplicationScope scope;
    RecordingWindow<Window> source, other;
    ASSERT_TRUE(source.createImpl(clientWindow(10, 10, 100, 80, StyleFlag::acceptsDrops)));
    ASSERT_TRUE(other.createImpl(clientWindow(200, 10, 100, 80, StyleFlag::acceptsDrops)));
    // The source window travels as a plain number. Taking the address through a Window reference
    // yields the base object's address, the same one the receiver pointer holds.
    const auto address = [](const Window& w) {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&w));
    };

    struct Case {
        uint64_t sourceWindow;
        Window* receiver;
        bool delivered;
    } cases[] = {
        {address(source), &other, false},
        {address(source), &source, true},
        {address(source), nullptr, false},
        {0, &other, true}, // a source value of 0 is never refused
        {0, nullptr, true},
        {0x1234, &other, false}, // names no window of this process
    };
    for (const Case& c : cases) {
        auto object = std::make_shared<DragDropData>();
        const InternalClipBoardFormat format(object, c.sourceWindow);
        auto transfer = TransferData::fromFormat(format);
        Target target;
        target.effects = move;
        DragOverEventData over;
        over.allowedEffects = move;
        // The payload holds a raw pointer, so transfer has to stay alive until the dispatch and
        // the leave below are done.
        over.data = transfer.get();
        EXPECT_EQ(DETAIL::dispatchDragOver(c.receiver, &over, &target), c.delivered) << c.sourceWindow;
        // A refused drag is stopped before the control is asked, so the target hears no 1300 at
        // all instead of having its answer overruled.
        EXPECT_EQ(target.count(EventId::dragOver), c.delivered ? 1 : 0);
        // The target is local to the loop body, so the drag must end here, or the next round would
        // start with a destroyed target still current.
        DragEventData leave;
        DETAIL::dispatchDragLeave(&leave);
    }
}

struct PresetRow : DragDropData {
    // The id is derived from the name, so a lookup with an id made from the same string matches
    // this type and one made from another string does not.
    PresetRow() { typeId = dragDropTypeId("test preset row"); }
};

TEST_F(DragDropTest, OnlyTheObjectOfTheDragInProgressIsFound) {
    const uint64_t presetType = dragDropTypeId("test preset row");
    const uint64_t otherType = dragDropTypeId("test other row");
    auto row = std::make_shared<PresetRow>();
    // Building the format in the next block makes row the object of the current drag, with 0x5000
    // as its window. That registration outlasts the format, which is destroyed at the end of the
    // block.
    const uint64_t rowAddress = reinterpret_cast<uintptr_t>(row.get());
    { const InternalClipBoardFormat start(row, 0x5000); }

    // Object, window and type must all match the current drag. The number from the data is
    // compared with the registered object, so values such as 1 or an address 8 too high give null
    // instead of being followed as pointers.
    struct Case {
        uint64_t object;
        uint64_t sourceWindow;
        uint64_t typeId;
        bool found;
    } cases[] = {
        {rowAddress, 0x5000, presetType, true},
        {rowAddress, 0x5000, otherType, false},
        {rowAddress, 0, presetType, false},          // another drag's window
        {rowAddress + 8, 0x5000, presetType, false}, // any other value is no object
        {1, 0x5000, presetType, false},
        {0, 0x5000, presetType, false},
    };
    const QString name = DETAIL::internalFormatHandle(true).name();
    for (const Case& c : cases) {
        uint8_t raw[16];
        for (int i = 0; i < 8; ++i) {
            // The data is 16 bytes, the object value and then the window value, each with its
            // highest byte first. For the window 0x5000, i = 6 shifts by 8 and stores 0x50, i = 7
            // shifts by 0 and stores 0x00, and the other six bytes are zero.
            raw[i] = static_cast<uint8_t>(c.object >> (56 - 8 * i));
            raw[8 + i] = static_cast<uint8_t>(c.sourceWindow >> (56 - 8 * i));
        }
        QMimeData mime;
        // The length has to be given because the bytes contain zeros, at which a length-less
        // QByteArray would stop.
        mime.setData(name, QByteArray(reinterpret_cast<const char*>(raw), 16));
        TransferData transfer(&mime);
        DragOverEventData event;
        event.data = &transfer;
        EXPECT_EQ(getDragObject(&event, &c.typeId), c.found ? row.get() : nullptr) << std::hex << c.object;
        EXPECT_EQ(hasDragObject(&event, &c.typeId), c.found);
        // This call returns the number as it stands in the data, even in the rows where the lookup
        // finds nothing. It is no proof that an object exists.
        EXPECT_EQ(dragDropDelegate().getInternalObject(&event), c.object);
    }
    // After the drag nothing is found, even for the object's own address.
    DETAIL::setCurrentDragObject(nullptr);
    {
        QMimeData mime;
        mime.setData(name, QByteArray::fromHex("0000000000000000") + QByteArray::fromHex("0000000000005000"));
        TransferData transfer(&mime);
        DragOverEventData event;
        event.data = &transfer;
        EXPECT_EQ(getDragObject(&event, &presetType), nullptr);
    }
}

TEST_F(DragDropTest, TheDelegatesReadTextAndFilesOrNothing) {
    // One mime object carries both text and a URL list, so each reader has to pick out its own
    // format and ignore the other.
    QMimeData mime;
    mime.setText("Bright Pad");
    mime.setUrls({QUrl::fromLocalFile("/srv/a.wav")});
    TransferData transfer(&mime);
    DragOverEventData event;
    event.data = &transfer;
    EXPECT_TRUE(hasDragText(&event));
    EXPECT_EQ(getDragText(&event), std::optional<std::string>("Bright Pad"));
    EXPECT_TRUE(dragDropDelegate().hasFileList(&event));
    EXPECT_EQ(dragDropDelegate().getFileList(&event),
              (std::optional<std::vector<std::filesystem::path>>{{"/srv/a.wav"}}));
    EXPECT_EQ(dragDropDelegate().typeIdForName("test preset row"), dragDropTypeId("test preset row"));

    DragEventData leave; // no data
    EXPECT_FALSE(hasDragText(&leave));
    EXPECT_EQ(getDragText(&leave), std::nullopt);

    // Removing the delegate does not make dragDropDelegate() unusable: it still returns an object
    // whose answers are empty. The event still holds its text, so the nullopt below comes from
    // that object and not from missing data.
    setDragDropDelegate(nullptr);
    auto row = std::make_shared<PresetRow>();
    // Copied now because row is moved away further down and is empty afterwards.
    const uint64_t type = row->typeId;
    EXPECT_EQ(getDragText(&event), std::nullopt);
    EXPECT_FALSE(hasDragText(&event));
    EXPECT_FALSE(hasDragObject(&event, &type));
    EXPECT_EQ(dragDropDelegate().typeIdForName("x"), 0u);
    // Its drag starts start nothing and drop their completions unrun.
    bool ran = false;
    std::weak_ptr<DragDropData> watch = row;
    dragDropDelegate().startObjectDragFrom(nullptr, std::move(row), move, 0, nullptr, [&] { ran = true; });
    startTextDrag("x", copy, nullptr, [&] { ran = true; });
    EXPECT_FALSE(ran);
    // The pointer moved into the call was the last owner, so an expired watch shows that the
    // object was released and not stored for later.
    EXPECT_TRUE(watch.expired());
}

// Sends one of Qt's drag events to a surface the way Qt's drag code does.
bool sendQtDrag(QWindow* surface, QEvent::Type type, const QMimeData* data, Qt::DropActions actions,
                Qt::DropAction* action = nullptr) {
    // The fractions tell rounding from truncation: 20.4 and 30.6 must reach the window as 20 and
    // 31, while cutting them off would give 30 for y.
    const QPointF at(20.4, 30.6);
    bool accepted = false;
    if (type == QEvent::DragLeave) {
        // A leave has no position, data or action, so it is handled apart and *action keeps the
        // value the caller gave it.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(surface, &leave);
        return leave.isAccepted();
    }
    if (type == QEvent::Drop) {
        QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        // Starting as not accepted means that a true result can only come from the receiver.
        drop.setAccepted(false);
        QCoreApplication::sendEvent(surface, &drop);
        accepted = drop.isAccepted();
        if (action != nullptr) *action = drop.dropAction();
        return accepted;
    }
    // QDragEnterEvent derives from QDragMoveEvent, so one pointer type serves both, and the
    // receiver tells them apart by the event type.
    std::unique_ptr<QDragMoveEvent> event;
    if (type == QEvent::DragEnter)
        event =
            std::make_unique<QDragEnterEvent>(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    else
        event = std::make_unique<QDragMoveEvent>(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    event->setAccepted(false);
    QCoreApplication::sendEvent(surface, event.get());
    if (action != nullptr) *action = event->dropAction();
    return event->isAccepted();
}

TEST_F(DragDropTest, WindowsThatAcceptDropsTakeQtsDragEvents) {
    UiaTest::ApplicationScope scope;
    struct Case {
        uint32_t answer;
        bool scrolls;
        Qt::DropAction action;
    } cases[] = {
        {move, true, Qt::MoveAction},         // the scroll bit is no action
        {copy | move, false, Qt::MoveAction}, // chosen from copy|move without modifiers: move
        {copy, false, Qt::CopyAction},
    };
    for (const Case& c : cases) {
        RecordingWindow<Window> window;
        ASSERT_TRUE(window.createImpl(clientWindow(10, 10, 100, 80, StyleFlag::acceptsDrops)));
        // The hook copies what it needs into this payload, since the one it is handed belongs to
        // the sender and is not kept.
        DragOverEventData seen;
        window.onEventHook = [&](uint32_t id, EventData* data) {
            if (id == EventId::drop) return 1;
            if (id != EventId::dragOver) return -1;
            auto* over = static_cast<DragOverEventData*>(data);
            seen.x = over->x;
            seen.y = over->y;
            seen.allowedEffects = over->allowedEffects;
            over->chooseDropEffect(&window, c.answer);
            if (c.scrolls) over->addScrollTarget(&window);
            return 1;
        };
        QMimeData mime;
        mime.setText("dragged");
        QWindow* surface = window.implementation()->nativeHandle();
        Qt::DropAction action = Qt::IgnoreAction;
        // The enter alone already reaches the window as 1300, so position and allowed effects can
        // be checked before a move is sent.
        EXPECT_TRUE(sendQtDrag(surface, QEvent::DragEnter, &mime, Qt::CopyAction | Qt::MoveAction, &action));
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(seen.x, 20);
        EXPECT_EQ(seen.y, 31);
        EXPECT_EQ(seen.allowedEffects, copy | move);
        EXPECT_TRUE(sendQtDrag(surface, QEvent::DragMove, &mime, Qt::CopyAction | Qt::MoveAction));
        EXPECT_TRUE(sendQtDrag(surface, QEvent::Drop, &mime, Qt::CopyAction | Qt::MoveAction, &action));
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(window.count(EventId::drop), 1);
        // Enter, move and drop together produce one leave, the one that follows the drop; passing
        // from enter to move sends none.
        EXPECT_EQ(window.count(EventId::dragLeave), 1);
        EXPECT_TRUE(isQtInputActive());
    }

    // A window that refuses: the move is ignored, the enter still taken so that moves keep coming.
    RecordingWindow<Window> refusing;
    ASSERT_TRUE(refusing.createImpl(clientWindow(10, 10, 100, 80, StyleFlag::acceptsDrops)));
    QMimeData mime;
    QWindow* surface = refusing.implementation()->nativeHandle();
    EXPECT_TRUE(sendQtDrag(surface, QEvent::DragEnter, &mime, Qt::CopyAction));
    EXPECT_FALSE(sendQtDrag(surface, QEvent::DragMove, &mime, Qt::CopyAction));
    // The refused move left no current target, so the drop is not accepted and the window does not
    // hear of it.
    EXPECT_FALSE(sendQtDrag(surface, QEvent::Drop, &mime, Qt::CopyAction));
    EXPECT_EQ(refusing.count(EventId::drop), 0);

    // Without style 0x400 the window hears nothing of drags.
    RecordingWindow<Window> plain;
    ASSERT_TRUE(plain.createImpl(clientWindow(10, 10, 100, 80)));
    // The result is ignored on purpose; what matters is that no 1300 arrives.
    sendQtDrag(plain.implementation()->nativeHandle(), QEvent::DragEnter, &mime, Qt::CopyAction);
    EXPECT_EQ(plain.count(EventId::dragOver), 0);
}

// Lets a drag begin from the left part of the control: a press at x = 99 is allowed, one at x =
// 100 or beyond is refused.
class Draggable : public DropSource {
public:
    bool canStartDrag(const MouseEventData* press) override { return press->x < 100; }
};

// Button 1 is left and 2 is right; action 1 is a press, 2 a release and 3 a double click. The zero
// defaults suit moves, where neither matters.
MouseEventData mouse(int32_t x, int32_t y, int32_t button = 0, int32_t action = 0) {
    MouseEventData event;
    event.x = x;
    event.y = y;
    event.buttonOrDelta = button;
    event.actionOrVertical = action;
    return event;
}

TEST(DropSourceGesture, ADragStartsFarEnoughFromThePressAndLateEnough) {
    constexpr uint32_t press = EventId::mouseButton;
    constexpr uint32_t moved = EventId::mouseMove;
    constexpr uint32_t dragged = EventId::mouseCaptureMove;
    struct Step {
        uint32_t id;
        MouseEventData event;
        // The answer is 0 when no press is pending, 1 while a press is pending but no drag may
        // start yet, and 2 when the drag starts.
        int answer;
    };
    // Distance is measured squared from the press. From (10, 10), a move to (12, 11) gives 4 + 1 =
    // 5 and waits, while (12, 12) gives 4 + 4 = 8 and starts the drag. Starting uses up the press,
    // so the later move to (40, 40) answers 0.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"squared distance 5 is not enough, 8 is",
         {{press, mouse(10, 10, 1, 1), 1},
          {moved, mouse(12, 11), 1},
          {dragged, mouse(12, 12), 2},
          {moved, mouse(40, 40), 0}}},
        {"a double click records nothing and clears a pending press",
         {{press, mouse(10, 10, 1, 1), 1}, {press, mouse(10, 10, 1, 3), 0}, {moved, mouse(40, 40), 0}}},
        {"a right press records nothing and clears a pending press",
         {{press, mouse(10, 10, 1, 1), 1}, {press, mouse(10, 10, 2, 1), 0}, {moved, mouse(40, 40), 0}}},
        {"a release forgets the press",
         {{press, mouse(10, 10, 1, 1), 1}, {press, mouse(10, 10, 1, 2), 0}, {moved, mouse(40, 40), 0}}},
        {"leaving forgets the press",
         {{press, mouse(10, 10, 1, 1), 1}, {EventId::mouseLeave, mouse(0, 0), 0}, {moved, mouse(40, 40), 0}}},
        {"a press the control refuses", {{press, mouse(150, 10, 1, 1), 0}, {moved, mouse(190, 40), 0}}},
        {"other events change nothing",
         {{press, mouse(10, 10, 1, 1), 1},
          {EventId::mouseWheel, mouse(10, 10), 0},
          {moved, mouse(13, 13), 2}}},
    };
    for (const Case& c : cases) {
        // The press is remembered between calls, so the steps of a case share one source and each
        // case begins with a new one.
        Draggable source;
        for (const Step& step : c.steps)
            EXPECT_EQ(source.trackDragGesture(step.id, &step.event), step.answer) << c.name;
    }
    Draggable disabled;
    disabled.enabled = false;
    const MouseEventData down = mouse(10, 10, 1, 1);
    EXPECT_EQ(disabled.trackDragGesture(press, &down), 0);
    // A press time of 0 stands for no pending press, so the disabled source has recorded nothing
    // that a later move could turn into a drag.
    EXPECT_EQ(disabled.pressTime, 0);
}

TEST(DropSourceGesture, TheDelayHoldsTheDragBack) {
    Draggable source;
    source.setDragDelay(200);
    // The delay is given in milliseconds and stored in nanoseconds, the unit of the monotonic
    // clock it is compared with: 200 * 1,000,000.
    EXPECT_EQ(source.dragDelay, 200'000'000);
    const MouseEventData down = mouse(10, 10, 1, 1);
    // The squared distance is 50 * 50 * 2 = 5000, far beyond the threshold, so the delay is all
    // that can hold the drag back.
    const MouseEventData far = mouse(60, 60);
    ASSERT_EQ(source.trackDragGesture(EventId::mouseButton, &down), 1);
    EXPECT_EQ(source.pressX, 10);
    EXPECT_EQ(source.trackDragGesture(EventId::mouseCaptureMove, &far), 1);
    // The press as if it had been 150 ms, then 201 ms ago.
    source.pressTime = OV::GP::monotonicNanoseconds() - 150'000'000;
    EXPECT_EQ(source.trackDragGesture(EventId::mouseCaptureMove, &far), 1);
    // One millisecond over the delay is enough, because time passing before the call only adds to
    // it. The 150 ms check needs its wider gap of 50 ms, which a slow run would eat into.
    source.pressTime = OV::GP::monotonicNanoseconds() - 201'000'000;
    EXPECT_EQ(source.trackDragGesture(EventId::mouseCaptureMove, &far), 2);
    EXPECT_EQ(source.pressTime, 0);
}

TEST_F(DragDropTest, ADragEndsWith1304ThenItsCompletionOnce) {
    // Without Qt input the drag has no data and ends at once with nothing accepted.
    markNativeInput();
    std::vector<std::string> log;
    Target source(&log, "S");
    auto row = std::make_shared<PresetRow>();
    // A weak pointer observes the object without keeping it alive; a second shared pointer in the
    // test would hide whether the drag releases it.
    std::weak_ptr<DragDropData> watch = row;
    int completions = 0;
    // The whole drag runs inside this call: the source hears 1304, the completion runs, and then
    // the object is released. That is why the lambda may capture locals by reference and the
    // results can be checked right after.
    DETAIL::startObjectDragFrom(&source, std::move(row), move, 0, nullptr, [&] {
        ++completions;
        // The object lives until its completion has run.
        log.push_back(watch.expired() ? "gone" : "alive");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"S1304", "alive"}));
    EXPECT_EQ(source.finishedEffect, DropEffect::nothingAccepted);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(watch.expired());
    // The source stays recorded after the drag has ended, so a non-null value here does not mean
    // that a drag is running.
    EXPECT_EQ(DETAIL::dragSource(), &source);

    // A drag started before the first one ended drops the first one's completion unrun.
    log.clear();
    Target second(&log, "T");
    bool firstRan = false;
    int secondRuns = 0;
    // Starts another drag from inside its own 1304, the moment between the end of a drag and its
    // completion.
    struct Restarter : Target {
        using Target::Target;
        std::function<void()> onFinished;
        bool onEvent(uint32_t id, EventData* data) override {
            const bool answer = Target::onEvent(id, data);
            // The callback is taken out of the member before it is called, so another 1304
            // reaching this target could not start a further drag.
            if (id == EventId::dragFinished && onFinished) std::exchange(onFinished, nullptr)();
            return answer;
        }
    } first(&log, "F");
    first.onFinished = [&] {
        DETAIL::startObjectDragFrom(&second, std::make_shared<PresetRow>(), copy, 0, nullptr,
                                    [&] { ++secondRuns; });
    };
    DETAIL::startObjectDragFrom(&first, std::make_shared<PresetRow>(), copy, 0, nullptr,
                                [&] { firstRan = true; });
    // The nested start replaced the waiting completion with its own. The second drag then ran to
    // its end, T1304 and completion included, and when control returned to the first drag its
    // completion was no longer there to run.
    EXPECT_FALSE(firstRan);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"F1304", "T1304"}));

    // A format drag has no source to tell.
    int formatRuns = 0;
    // Without a source no 1304 is sent, but the completion still runs once, so callers can rely on
    // it for either kind of drag.
    DETAIL::startFormatDrag(TextClipBoardFormat("x"), copy, nullptr, [&] { ++formatRuns; });
    EXPECT_EQ(formatRuns, 1);
}

} // namespace
