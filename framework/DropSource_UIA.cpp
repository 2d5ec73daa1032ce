// Drag gestures and drag starts over QDrag. Main thread.
#include "framework/DropSource_UIA.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DeviceContext_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/TransferData_UIA.h"
#include "gp/FilePath_GP.h"

#include <QDrag>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QTimer>

namespace OV::UIA {

namespace {
// One instance serves the process. startDrag fills both fields before the modal loop; endDrag
// empties the completion but leaves the source pointer, which is not owned and may outlive its
// target.
struct DragSourceState {
    EventTarget* source = nullptr;
    DragCompletion completion;
};

DragSourceState& sourceState() {
    static DragSourceState state;
    return state;
}

// Notes an Escape pressed while Qt's drag loop runs. Qt's drag installs an application filter of its own
// that ends the drag on Escape and swallows every key; this one goes in once that loop runs, so it sees
// the key first, and lets it through.
class EscapeWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            escapePressed = true;
        return QObject::eventFilter(watched, event);
    }
    bool escapePressed = false;
};
} // namespace

// Feed it the control's mouse events in order: a qualifying left press arms the gesture, moves
// test it, and any other button event or a leave disarms it. pressTime doubles as the armed flag.
int DropSource::trackDragGesture(uint32_t id, const MouseEventData* event) {
    switch (id) {
    case EventId::mouseButton:
        if (enabled && event != nullptr && event->buttonOrDelta == 1 && event->actionOrVertical != 2 &&
            event->actionOrVertical != 3 && canStartDrag(event)) {
            pressTime = GP::monotonicNanoseconds();
            pressX = event->x;
            pressY = event->y;
            return 1;
        }
        pressTime = 0;
        return 0;
    case EventId::mouseCaptureMove:
    case EventId::mouseMove: {
        if (pressTime == 0 || event == nullptr) return 0;
        // Widened before subtracting, so coordinates far apart do not overflow 32 bits.
        const int64_t dx = int64_t{event->x} - pressX;
        const int64_t dy = int64_t{event->y} - pressY;
        // Measured from the press, not along the path: an offset of (2, 1) gives 5 and stays
        // pending, (2, 2) gives 8 and passes.
        if (dx * dx + dy * dy < startDistanceSquared) return 1;
        // No timer runs here, so once the delay is over it still takes another move event to start
        // the drag.
        if (GP::monotonicNanoseconds() - pressTime < dragDelay) return 1;
        // Disarmed before answering 2, so one press starts at most one drag.
        pressTime = 0;
        return 2;
    }
    case EventId::mouseLeave:
        pressTime = 0;
        return 0;
    default:
        return 0;
    }
}

namespace DETAIL {

// With no source nobody gets 1304 as the source, yet the scroll targets and the completion still
// hear of the end.
void startFormatDrag(const ClipBoardFormat& format, uint32_t effects, DragImagePtr image,
                     DragCompletion done) {
    startDrag(nullptr, format, effects, std::move(image), std::move(done));
}

void startObjectDrag(std::shared_ptr<DragDropData> object, uint32_t effects, uint64_t sourceWindow,
                     DragImagePtr image, DragCompletion done) {
    const InternalClipBoardFormat format(std::move(object), sourceWindow);
    startDrag(nullptr, format, effects, std::move(image), std::move(done));
}

void startObjectDragFrom(EventTarget* source, std::shared_ptr<DragDropData> object, uint32_t effects,
                         uint64_t sourceWindow, DragImagePtr image, DragCompletion done) {
    const InternalClipBoardFormat format(std::move(object), sourceWindow);
    startDrag(source, format, effects, std::move(image), std::move(done));
}

// Blocks until the drag is over. The source must stay alive that long, because its pointer is used
// again after the loop.
void startDrag(EventTarget* source, const ClipBoardFormat& format, uint32_t effects, DragImagePtr image,
               DragCompletion done) {
    DragSourceState& state = sourceState();
    state.source = source;
    // A completion left from an earlier drag is dropped unrun.
    state.completion = std::move(done);
    std::unique_ptr<TransferData> transfer = TransferData::fromFormat(format);
    const uint32_t effect = runDrag(*transfer, effects, std::move(image));
    // The source hears how the drag ended, then those that scrolled during it; then the completion, once.
    DragFinishedEventData finished;
    finished.effect = effect;
    if (EventTarget* target = state.source) target->handleEvent(EventId::dragFinished, &finished, 0);
    notifyScrollTargetsDragFinished(&finished);
    endDrag();
}

uint32_t runDrag(TransferData& transfer, uint32_t effects, DragImagePtr image) {
    return runQtDrag(transfer, effects, std::move(image));
}

uint32_t runQtDrag(TransferData& transfer, uint32_t effects, DragImagePtr image) {
    if (QGuiApplication::instance() == nullptr || transfer.mimeData() == nullptr)
        return DropEffect::nothingAccepted;
    // Owns the QDrag, which is therefore gone by the time this function returns.
    QObject parent;
    auto* drag = new QDrag(&parent);
    // setMimeData takes ownership, so the drag gets its own copy of every format and the transfer
    // keeps its data.
    auto* data = new QMimeData;
    for (const QString& name : transfer.mimeData()->formats())
        data->setData(name, transfer.mimeData()->data(name));
    drag->setMimeData(data);
    if (image != nullptr && image->picture != nullptr && image->picture->pixels != nullptr)
        drag->setPixmap(QPixmap::fromImage(wrapPicture(*image->picture), Qt::NoFormatConversion));
    EscapeWatch escape;
    QTimer watchStart;
    watchStart.setSingleShot(true);
    QObject::connect(&watchStart, &QTimer::timeout, &escape,
                     [&escape] { QGuiApplication::instance()->installEventFilter(&escape); });
    // A zero timer fires only when events are processed, which is inside exec; the application
    // filter installed last is asked first.
    watchStart.start(0);
    // The mask keeps copy, move and link and strips the scroll bit: 0x80000003 becomes 3, copy or
    // move.
    const Qt::DropAction action = drag->exec(static_cast<Qt::DropActions>(static_cast<int>(effects & 7)));
    // If exec returned without processing events, the timer is still pending and the filter was
    // never installed; stopping and removing cover that case too.
    watchStart.stop();
    QGuiApplication::instance()->removeEventFilter(&escape);
    // Lets go of the image before the source and the completion are told.
    image.reset();
    switch (action) {
    case Qt::CopyAction:
        return DropEffect::copy;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        return DropEffect::move;
    case Qt::LinkAction:
        return DropEffect::link;
    default:
        // A drag the user called off is no drag that found no target.
        return escape.escapePressed ? DropEffect::cancelled : DropEffect::nothingAccepted;
    }
}

void endDrag() {
    // Moved out and cleared first, so a completion that starts another drag neither runs twice nor
    // wipes the new one's completion. The drag object is released only afterwards, so the
    // completion can still reach it.
    DragCompletion completion = std::move(sourceState().completion);
    sourceState().completion = nullptr;
    if (completion) completion();
    setCurrentDragObject(nullptr);
}

// Null before the first drag and after one started without a source.
EventTarget* dragSource() {
    return sourceState().source;
}

} // namespace DETAIL

} // namespace OV::UIA
