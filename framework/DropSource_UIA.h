// The sending half of drag and drop: the gesture detector draggable controls mix in, the drag image,
// and the drag starts, which run Qt's modal drag and end with 1304 to the source and the completion.
// Main thread; a drag start returns when the drag has ended (drops onto the program's own windows
// are delivered before that).
#pragma once

#include "framework/DragDrop_UIA.h"

#include <cstdint>
#include <memory>

namespace OV::UIA {

class ClipBoardFormat;
class DragDropData;
class Picture;
class TransferData;

namespace DragDropSupport {
struct DragImage {
    // Not owned: the source keeps it alive until the drag has ended.
    const Picture* picture = nullptr;
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
    int32_t sourceWord = 0; // set by sources, not read here
};
} // namespace DragDropSupport

class DropSource {
public:
    // Squared distance the pointer must travel from the press before a drag starts.
    static constexpr int32_t startDistanceSquared = 8;

    virtual ~DropSource() = default;
    // Whether a drag may start from this press (inside a selection, on a row).
    virtual bool canStartDrag(const MouseEventData* press) = 0;
    virtual void setDragDelay(uint32_t milliseconds) { dragDelay = int64_t{milliseconds} * 1000000; }

    // 0 nothing pending (or not of interest), 1 the event belongs to a pending gesture, 2 start the drag.
    int trackDragGesture(uint32_t id, const MouseEventData* event);

    int32_t pressX = 0;
    int32_t pressY = 0;
    int64_t pressTime = 0; // monotonic nanoseconds; 0 when no press is pending
    int64_t dragDelay = 0; // nanoseconds
    bool enabled = true;
};

namespace DETAIL {
// A drag of one format without a source.
void startFormatDrag(const ClipBoardFormat& format, uint32_t effects, DragImagePtr image,
                     DragCompletion done);
// The object becomes the current drag object, wrapped in the internal format.
void startObjectDrag(std::shared_ptr<DragDropData> object, uint32_t effects, uint64_t sourceWindow,
                     DragImagePtr image, DragCompletion done);
// The same with a source that hears 1304.
void startObjectDragFrom(EventTarget* source, std::shared_ptr<DragDropData> object, uint32_t effects,
                         uint64_t sourceWindow, DragImagePtr image, DragCompletion done);
void startDrag(EventTarget* source, const ClipBoardFormat& format, uint32_t effects, DragImagePtr image,
               DragCompletion done);
// Runs the modal drag; answers the final effect (1, 2, 4), 64 when Escape ended it, or 128 when nothing
// accepted it.
uint32_t runDrag(TransferData& transfer, uint32_t effects, DragImagePtr image);
uint32_t runQtDrag(TransferData& transfer, uint32_t effects, DragImagePtr image);
// Runs and drops the completion, and releases the current drag object.
void endDrag();
// The source of the latest drag (a drag leaves it set until the next start).
EventTarget* dragSource();
} // namespace DETAIL

} // namespace OV::UIA
