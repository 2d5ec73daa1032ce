// The receiving half of drag and drop and the contract both halves share: the drag event records
// (1300 drag over, 1301 drop, 1303 left or ended; 1304 goes to the source), the drop-effect rule, the
// process-wide drop-target state and its dispatch, and the delegate through which controls read the
// dragged data and start drags. Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"

#include <Qt>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::UIA {

class ClipBoardFormat;
class ClipBoardFormatHandle;
class DragDropData;
class TransferData;
class Window;
class WindowBase;

namespace DragDropSupport {
struct DragImage;
}

// Drop effects; Qt's drop actions share the first three bits.
namespace DropEffect {
inline constexpr uint32_t none = 0;
inline constexpr uint32_t copy = 1;
inline constexpr uint32_t move = 2;
inline constexpr uint32_t link = 4;
inline constexpr uint32_t scroll = 0x80000000u;
// What a drag source hears in 1304 besides the effects.
inline constexpr uint32_t cancelled = 64;
inline constexpr uint32_t nothingAccepted = 128;
} // namespace DropEffect

// Payload of 1301; 1303 carries one with every field zero.
struct DragEventData : EventData {
    int32_t x = 0; // logical units of the receiving window
    int32_t y = 0;
    uint32_t modifiers = 0;
    TransferData* data = nullptr; // null in a leave event
    // On a drop: the effect chosen during the last drag-over; a drop handler may change it.
    uint32_t effect = 0;
};

// Payload of 1300: effect starts at 0 and is the answer.
struct DragOverEventData : DragEventData {
    uint32_t allowedEffects = 0;
    std::vector<EventTarget*> scrollTargets;
    EventTarget* acceptedBy = nullptr;
    // Where a control would drop; the framework only zeroes it.
    int32_t indicator[4] = {0, 0, 0, 0};

    // Accepts the drag for the target with the effect the modifiers pick among those both sides allow.
    // No common effect leaves the effect 0 and the target unrecorded.
    void chooseDropEffect(EventTarget* target, uint32_t targetEffects);
    // Registers a target that scrolls while the drag hovers; call after chooseDropEffect.
    void addScrollTarget(EventTarget* target);
};

// Payload of 1304: copy, move or link as the drop ended, 64 cancelled, 128 nothing accepted it.
struct DragFinishedEventData : EventData {
    uint32_t effect = 0;
};

using DragImagePtr = std::shared_ptr<DragDropSupport::DragImage>;
using DragCompletion = std::function<void()>;

// How controls read dragged data and start drags; one is installed for the process.
class IDragDropDelegate {
public:
    virtual ~IDragDropDelegate() = default;
    // The dragged object when the data carries the internal format naming it and its type id is *typeId.
    virtual DragDropData* getDragObject(const DragEventData* event, const uint64_t* typeId) = 0;
    virtual bool getData(const DragEventData* event, ClipBoardFormat& format) = 0;
    virtual bool hasDragObject(const DragEventData* event, const uint64_t* typeId) = 0;
    virtual bool hasFormat(const DragEventData* event, const ClipBoardFormatHandle& handle) = 0;
    virtual std::optional<std::vector<std::filesystem::path>> getFileList(const DragEventData* event) = 0;
    virtual std::optional<std::string> getText(const DragEventData* event) = 0;
    // The object value of the internal format, as an address that is never to be dereferenced.
    virtual uintptr_t getInternalObject(const DragEventData* event) = 0;
    virtual bool hasText(const DragEventData* event) = 0;
    virtual bool hasFileList(const DragEventData* event) = 0;
    virtual uint64_t typeIdForName(const char* name) = 0;
    virtual void startTextDrag(std::string text, uint32_t effects, DragImagePtr image,
                               DragCompletion done) = 0;
    virtual void startObjectDrag(std::shared_ptr<DragDropData> object, uint32_t effects,
                                 uint64_t sourceWindow, DragImagePtr image, DragCompletion done) = 0;
    virtual void startObjectDragFrom(EventTarget* source, std::shared_ptr<DragDropData> object,
                                     uint32_t effects, uint64_t sourceWindow, DragImagePtr image,
                                     DragCompletion done) = 0;
};

// Answers no to everything and starts nothing; completions it is given are dropped without a call.
class NOPDragDropDelegate : public IDragDropDelegate {
public:
    DragDropData* getDragObject(const DragEventData*, const uint64_t*) override { return nullptr; }
    bool getData(const DragEventData*, ClipBoardFormat&) override { return false; }
    bool hasDragObject(const DragEventData*, const uint64_t*) override { return false; }
    bool hasFormat(const DragEventData*, const ClipBoardFormatHandle&) override { return false; }
    std::optional<std::vector<std::filesystem::path>> getFileList(const DragEventData*) override {
        return {};
    }
    std::optional<std::string> getText(const DragEventData*) override { return {}; }
    uintptr_t getInternalObject(const DragEventData*) override { return 0; }
    bool hasText(const DragEventData*) override { return false; }
    bool hasFileList(const DragEventData*) override { return false; }
    uint64_t typeIdForName(const char*) override { return 0; }
    void startTextDrag(std::string, uint32_t, DragImagePtr, DragCompletion) override {}
    void startObjectDrag(std::shared_ptr<DragDropData>, uint32_t, uint64_t, DragImagePtr,
                         DragCompletion) override {}
    void startObjectDragFrom(EventTarget*, std::shared_ptr<DragDropData>, uint32_t, uint64_t, DragImagePtr,
                             DragCompletion) override {}
};

// Works on the events' transfer data; formats are built when asked, with the current side's handles.
class WindowingDragDropDelegate : public IDragDropDelegate {
public:
    // Only the object of the drag in progress, named by its own address and its drag's source window;
    // the value in the data is compared, never followed.
    DragDropData* getDragObject(const DragEventData* event, const uint64_t* typeId) override;
    bool getData(const DragEventData* event, ClipBoardFormat& format) override;
    bool hasDragObject(const DragEventData* event, const uint64_t* typeId) override;
    bool hasFormat(const DragEventData* event, const ClipBoardFormatHandle& handle) override;
    std::optional<std::vector<std::filesystem::path>> getFileList(const DragEventData* event) override;
    std::optional<std::string> getText(const DragEventData* event) override;
    uintptr_t getInternalObject(const DragEventData* event) override;
    bool hasText(const DragEventData* event) override;
    bool hasFileList(const DragEventData* event) override;
    uint64_t typeIdForName(const char* name) override;
    void startTextDrag(std::string text, uint32_t effects, DragImagePtr image, DragCompletion done) override;
    void startObjectDrag(std::shared_ptr<DragDropData> object, uint32_t effects, uint64_t sourceWindow,
                         DragImagePtr image, DragCompletion done) override;
    void startObjectDragFrom(EventTarget* source, std::shared_ptr<DragDropData> object, uint32_t effects,
                             uint64_t sourceWindow, DragImagePtr image, DragCompletion done) override;
};

// Installs the delegate and deletes the previous one; null installs a NOPDragDropDelegate.
void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate);
IDragDropDelegate& dragDropDelegate();

// Forwarders to the installed delegate.
DragDropData* getDragObject(const DragEventData* event, const uint64_t* typeId);
bool hasDragObject(const DragEventData* event, const uint64_t* typeId);
bool getDragData(const DragEventData* event, ClipBoardFormat& format);
bool hasDragFormat(const DragEventData* event, const ClipBoardFormatHandle& handle);
std::optional<std::string> getDragText(const DragEventData* event);
bool hasDragText(const DragEventData* event);
void startTextDrag(std::string text, uint32_t effects, DragImagePtr image, DragCompletion done);

// Modifier bits of Qt's keyboard modifiers.
uint32_t modifiersFromQt(Qt::KeyboardModifiers modifiers);

namespace DETAIL {
// Offers 1300 to the target over the receiving window (null allowed). An internal drag that names a
// source window other than this one is refused without the target seeing it.
bool dispatchDragOver(WindowBase* window, DragOverEventData* payload, EventTarget* target);
// Delivers 1301 to the target that accepted (when it chose an effect), then 1303.
bool dispatchDrop(DragEventData* payload);
// 1303 to the target that accepted.
bool dispatchDragLeave(DragEventData* payload);
// Qt's drop action for an effect: the first of copy, move and link it holds.
Qt::DropAction firstDropAction(uint32_t effect);

// The process-wide drop-target state.
EventTarget* currentDropTarget();
uint32_t currentDropEffect();
const std::vector<EventTarget*>& scrollTargetSet();
// The drag code's end: 1304 to the set's members, then the set emptied.
void notifyScrollTargetsDragFinished(DragFinishedEventData* payload);
} // namespace DETAIL

} // namespace OV::UIA
