// Drop effects, the drop-target state and its dispatch, and the two delegates. Main thread.
#include "framework/DragDrop_UIA.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DropSource_UIA.h"
#include "framework/TransferData_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/Window_UIA.h"
#include "gp/TextConversion_GP.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace OV::UIA {

namespace {

// Routes drag and drop between Qt windows and the framework's event targets. A replaceable
// delegate, held in one static slot and never left null after a swap, reads the dragged data and
// starts drags; the free functions forward to it. The dispatch functions share one static drop
// state with the current target, its effect and the set of scroll targets. Each drag-over works
// out the target and effect again, a drop uses what the last drag-over stored, and drop or leave
// then clears the state. Target pointers are not owned here.
std::unique_ptr<IDragDropDelegate>& installedDelegate() {
    static std::unique_ptr<IDragDropDelegate> delegate = std::make_unique<NOPDragDropDelegate>();
    return delegate;
}
// Binding this reference runs installedDelegate while the program's statics are initialised, so
// the default delegate is made then and not on first use. It names that first object only, which a
// later swap destroys.
[[maybe_unused]] IDragDropDelegate& delegateAtStart = *installedDelegate();

// The effect is kept without its scroll bit. It can be 0 while a target is set, which means the
// target only scrolls and takes no drop.
struct DropState {
    EventTarget* target = nullptr;
    uint32_t effect = 0;
    // Sorted by address: notifications go out in that order.
    std::vector<EventTarget*> scrollTargets;
};

DropState& dropState() {
    static DropState state;
    return state;
}

void mergeScrollTargets(const std::vector<EventTarget*>& targets) {
    std::vector<EventTarget*>& set = dropState().scrollTargets;
    for (EventTarget* target : targets) {
        // The binary search finds the insertion point and detects duplicates at once: with members
        // at 0x10 and 0x30, 0x20 goes between them and a second 0x10 is skipped. It relies on the
        // set staying sorted.
        auto at = std::lower_bound(set.begin(), set.end(), target);
        if (at == set.end() || *at != target) set.insert(at, target);
    }
}

// A copy, so that a member that leaves the drag while being told does not disturb the walk.
void notifyScrollTargets(uint32_t id, EventData* payload) {
    const std::vector<EventTarget*> members = dropState().scrollTargets;
    // All members receive the same payload object, so what one of them changes is seen by the next
    // and by the caller.
    for (EventTarget* member : members)
        member->handleNotification(id, payload, 0);
}

bool onlyOneBit(uint32_t bits) {
    // Subtracting one clears the lowest set bit and fills the bits below it: 4 & 3 is 0, so 4
    // passes, while 6 & 5 is 4, so 6 fails. Zero is excluded separately.
    return bits != 0 && (bits & (bits - 1)) == 0;
}

// The surface a framework window shows in, found without following the value: the value must be the
// address of a live framework window of this process.
QWindow* surfaceOfWindowValue(uint64_t value) {
    if (value == 0 || QGuiApplication::instance() == nullptr) return nullptr;
    for (QWindow* surface : QGuiApplication::allWindows()) {
        DETAIL::WindowImplQt* impl = DETAIL::WindowImplQt::of(surface);
        if (impl != nullptr && reinterpret_cast<uintptr_t>(impl->window()) == value) return surface;
    }
    return nullptr;
}

QWindow* surfaceOf(WindowBase* window) {
    if (window == nullptr || window->implementation() == nullptr) return nullptr;
    return window->implementation()->nativeHandle();
}

// Folding a null event into a null transfer lets the delegate's readers cover both cases with one
// test.
const TransferData* transferOf(const DragEventData* event) {
    return event != nullptr ? event->data : nullptr;
}

} // namespace

void DragOverEventData::chooseDropEffect(EventTarget* target, uint32_t targetEffects) {
    // Only effects that both the source allows and the target supports remain; the scroll bit is
    // masked out here.
    const uint32_t both =
        allowedEffects & targetEffects & (DropEffect::copy | DropEffect::move | DropEffect::link);
    if (both == 0) {
        // A refusal also wipes a scroll bit set earlier and leaves acceptedBy as it was.
        effect = 0;
        return;
    }
    uint32_t chosen = 0;
    const bool shiftAndCtrl = (modifiers & Modifier::shift) != 0 && (modifiers & Modifier::ctrl) != 0;
    // A single common effect wins whatever keys are held. Past this test at least two of the three
    // effects are available, so the last branch finds copy whenever move is missing. Shift and
    // Ctrl with only copy and move fall through to the Ctrl branch and give copy; no keys give
    // move.
    if (onlyOneBit(both))
        chosen = both;
    else if (shiftAndCtrl && (both & DropEffect::link) != 0)
        chosen = DropEffect::link;
    else if (modifiers == Modifier::alt)
        chosen = (both & DropEffect::link) != 0   ? DropEffect::link
                 : (both & DropEffect::move) != 0 ? DropEffect::move
                                                  : DropEffect::copy;
    else if ((modifiers & Modifier::ctrl) != 0 && (both & DropEffect::copy) != 0)
        chosen = DropEffect::copy;
    else
        chosen = (both & DropEffect::move) != 0 ? DropEffect::move : DropEffect::copy;
    // This assignment replaces the whole effect, so a target that also scrolls has to call
    // addScrollTarget after choosing, or its scroll bit is lost.
    effect = chosen;
    acceptedBy = target;
}

void DragOverEventData::addScrollTarget(EventTarget* target) {
    // A target that registers twice in one event is listed once, and the list keeps the order of
    // registration, whose first entry dispatchDragOver may use.
    if (std::find(scrollTargets.begin(), scrollTargets.end(), target) == scrollTargets.end())
        scrollTargets.push_back(target);
    effect |= DropEffect::scroll;
}

uint32_t modifiersFromQt(Qt::KeyboardModifiers modifiers) {
    uint32_t out = 0;
    if (modifiers & Qt::ShiftModifier) out |= Modifier::shift;
    if (modifiers & Qt::ControlModifier) out |= Modifier::ctrl;
    if (modifiers & Qt::AltModifier) out |= Modifier::alt;
    if (modifiers & Qt::MetaModifier) out |= Modifier::windowsKey;
    if (modifiers & Qt::KeypadModifier) out |= Modifier::keypad;
    return out;
}

// --- Delegates ----------------------------------------------------------------------------------------

void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> delegate) {
    // Null means "no delegate" to the caller but is stored as a do-nothing object, so
    // dragDropDelegate can dereference the slot without a test.
    if (delegate == nullptr) delegate = std::make_unique<NOPDragDropDelegate>();
    // The old delegate goes after the new one is in place, so that its destructor sees a valid one.
    std::unique_ptr<IDragDropDelegate> previous = std::move(installedDelegate());
    installedDelegate() = std::move(delegate);
}

IDragDropDelegate& dragDropDelegate() {
    return *installedDelegate();
}

DragDropData* WindowingDragDropDelegate::getDragObject(const DragEventData* event, const uint64_t* typeId) {
    const TransferData* transfer = transferOf(event);
    if (transfer == nullptr || typeId == nullptr) return nullptr;
    InternalClipBoardFormat format;
    if (!transfer->getData(format)) return nullptr;
    const std::shared_ptr<DragDropData>& current = DETAIL::currentDragObject();
    if (format.object() == 0 || current == nullptr) return nullptr;
    // The address carried in the drag data is only compared, never followed. The pointer handed
    // out comes from the current drag's own shared pointer, so data left from another drag or
    // process yields null. The caller does not own the result.
    if (format.object() != reinterpret_cast<uintptr_t>(current.get())) return nullptr;
    if (format.sourceWindow() != DETAIL::currentDragSourceWindow()) return nullptr;
    // The type is checked last, on an object already known to belong to the running drag, so a
    // mismatch also reads as "no such object".
    return current->typeId == *typeId ? current.get() : nullptr;
}

bool WindowingDragDropDelegate::getData(const DragEventData* event, ClipBoardFormat& format) {
    const TransferData* transfer = transferOf(event);
    return transfer != nullptr && transfer->getData(format);
}

bool WindowingDragDropDelegate::hasDragObject(const DragEventData* event, const uint64_t* typeId) {
    return getDragObject(event, typeId) != nullptr;
}

bool WindowingDragDropDelegate::hasFormat(const DragEventData* event, const ClipBoardFormatHandle& handle) {
    const TransferData* transfer = transferOf(event);
    return transfer != nullptr && transfer->hasFormat(handle);
}

std::optional<std::vector<std::filesystem::path>>
WindowingDragDropDelegate::getFileList(const DragEventData* event) {
    const TransferData* transfer = transferOf(event);
    FileListClipBoardFormat format;
    if (transfer == nullptr || !transfer->getData(format)) return {};
    return format.paths();
}

std::optional<std::string> WindowingDragDropDelegate::getText(const DragEventData* event) {
    TextClipBoardFormat format;
    // Going through the installed delegate instead of this object lets a replacement's getData
    // supply the text as well.
    if (!dragDropDelegate().getData(event, format)) return {};
    return GP::sanitizeUtf8(format.text());
}

uintptr_t WindowingDragDropDelegate::getInternalObject(const DragEventData* event) {
    InternalClipBoardFormat format;
    // Zero stands for "no internal data" here, and no check against the running drag is made as
    // getDragObject does.
    if (!dragDropDelegate().getData(event, format)) return 0;
    return static_cast<uintptr_t>(format.object());
}

bool WindowingDragDropDelegate::hasText(const DragEventData* event) {
    // The text format handle depends on whether Qt input is active, so it is fetched for each
    // query and not cached.
    return dragDropDelegate().hasFormat(event, DETAIL::textFormatHandle(isQtInputActive()));
}

bool WindowingDragDropDelegate::hasFileList(const DragEventData* event) {
    return dragDropDelegate().hasFormat(event, DETAIL::fileListFormatHandle(isQtInputActive()));
}

uint64_t WindowingDragDropDelegate::typeIdForName(const char* name) {
    return dragDropTypeId(name);
}

void WindowingDragDropDelegate::startTextDrag(std::string text, uint32_t effects, DragImagePtr image,
                                              DragCompletion done) {
    const TextClipBoardFormat format(text);
    DETAIL::startFormatDrag(format, effects, std::move(image), std::move(done));
}

void WindowingDragDropDelegate::startObjectDrag(std::shared_ptr<DragDropData> object, uint32_t effects,
                                                uint64_t sourceWindow, DragImagePtr image,
                                                DragCompletion done) {
    DETAIL::startObjectDrag(std::move(object), effects, sourceWindow, std::move(image), std::move(done));
}

void WindowingDragDropDelegate::startObjectDragFrom(EventTarget* source, std::shared_ptr<DragDropData> object,
                                                    uint32_t effects, uint64_t sourceWindow,
                                                    DragImagePtr image, DragCompletion done) {
    DETAIL::startObjectDragFrom(source, std::move(object), effects, sourceWindow, std::move(image),
                                std::move(done));
}

DragDropData* getDragObject(const DragEventData* event, const uint64_t* typeId) {
    return dragDropDelegate().getDragObject(event, typeId);
}

bool hasDragObject(const DragEventData* event, const uint64_t* typeId) {
    // Asking for the object itself, not the delegate's own hasDragObject, keeps this answer in
    // step with getDragObject above.
    return getDragObject(event, typeId) != nullptr;
}

bool getDragData(const DragEventData* event, ClipBoardFormat& format) {
    return dragDropDelegate().getData(event, format);
}

bool hasDragFormat(const DragEventData* event, const ClipBoardFormatHandle& handle) {
    return dragDropDelegate().hasFormat(event, handle);
}

std::optional<std::string> getDragText(const DragEventData* event) {
    return dragDropDelegate().getText(event);
}

bool hasDragText(const DragEventData* event) {
    return dragDropDelegate().hasText(event);
}

void startTextDrag(std::string text, uint32_t effects, DragImagePtr image, DragCompletion done) {
    dragDropDelegate().startTextDrag(std::move(text), effects, std::move(image), std::move(done));
}

// --- Dispatch -----------------------------------------------------------------------------------------

namespace DETAIL {

bool dispatchDragOver(WindowBase* window, DragOverEventData* payload, EventTarget* target) {
    DropState& state = dropState();
    EventTarget* previous = state.target;
    // The state is emptied before any handler runs, so currentDropTarget returns null during the
    // event; the old target survives only in the local copy for the leave message below.
    state.target = nullptr;
    state.effect = 0;

    bool result = false;
    bool refused = false;
    InternalClipBoardFormat internal;
    // Internal data that names a source window is accepted only by the surface that window shows
    // in. If the source window no longer exists its surface is null, which refuses any window that
    // has a surface.
    if (dragDropDelegate().getData(payload, internal) && internal.sourceWindow() != 0)
        refused = surfaceOfWindowValue(internal.sourceWindow()) != surfaceOf(window);
    if (!refused) {
        // The target answers first and the scroll targets hear the same payload afterwards, so the
        // effect read below may include their changes.
        result = target != nullptr && target->handleEvent(EventId::dragOver, payload, 0);
        notifyScrollTargets(EventId::dragOver, payload);
        if (result) {
            if (payload->acceptedBy != nullptr) {
                state.target = payload->acceptedBy;
                // The scroll bit is dropped so that a later drop sees only copy, move or link.
                state.effect = payload->effect & ~DropEffect::scroll;
            } else if (payload->effect == DropEffect::scroll && !payload->scrollTargets.empty()) {
                // The event was accepted for scrolling alone: the first scroll target becomes
                // current with effect 0, so that dispatchDrop sends it a leave but no drop.
                state.target = payload->scrollTargets.front();
                state.effect = 0;
            }
        }
    }
    // A target that stays the same between two moves gets no leave; a refusal or an unhandled
    // event leaves the new target null, so the old one is told.
    if (previous != nullptr && previous != state.target) {
        DragEventData left;
        previous->handleEvent(EventId::dragLeave, &left, 0);
    }
    // Merging after the notification means a target added by this event is first notified on the
    // next move. It happens even when the event was not handled.
    if (!refused) mergeScrollTargets(payload->scrollTargets);
    return result;
}

Qt::DropAction firstDropAction(uint32_t effect) {
    // Copy is tested before move and move before link, so a combination of effects maps to the
    // first match; an effect of 0 or scroll alone is ignored by Qt.
    if (effect & DropEffect::copy) return Qt::CopyAction;
    if (effect & DropEffect::move) return Qt::MoveAction;
    if (effect & DropEffect::link) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

bool dispatchDrop(DragEventData* payload) {
    DropState& state = dropState();
    EventTarget* target = state.target;
    // Clearing the target first means a handler that asks for the current target gets null, while
    // the effect stays readable until the end of the drop.
    state.target = nullptr;
    bool result = false;
    if (target != nullptr) {
        payload->effect = state.effect;
        // Effect 0 belongs to a target that only scrolls: it gets no drop event and the result
        // stays false.
        if (state.effect != 0) {
            result = target->handleEvent(EventId::drop, payload, 0);
            notifyScrollTargets(EventId::drop, payload);
        }
        DragEventData left;
        // A leave follows even a handled drop, so targets can undo their drag feedback in one
        // place. The scroll set gets a payload of its own, untouched by this handler.
        target->handleEvent(EventId::dragLeave, &left, 0);
        DragEventData leftForSet;
        notifyScrollTargets(EventId::dragLeave, &leftForSet);
    }
    state.effect = 0;
    state.scrollTargets.clear();
    return result;
}

bool dispatchDragLeave(DragEventData* payload) {
    (void)payload;
    DropState& state = dropState();
    EventTarget* previous = state.target;
    state.target = nullptr;
    state.effect = 0;
    DragEventData left;
    // Only the former target decides the result; the scroll targets are told even when there was
    // none, and their answers do not count.
    const bool result = previous != nullptr && previous->handleEvent(EventId::dragLeave, &left, 0);
    DragEventData leftForSet;
    notifyScrollTargets(EventId::dragLeave, &leftForSet);
    state.scrollTargets.clear();
    return result;
}

EventTarget* currentDropTarget() {
    return dropState().target;
}

uint32_t currentDropEffect() {
    return dropState().effect;
}

// The reference is to the live set, which the next dispatch may change, so copy it before walking
// it if handlers run meanwhile.
const std::vector<EventTarget*>& scrollTargetSet() {
    return dropState().scrollTargets;
}

void notifyScrollTargetsDragFinished(DragFinishedEventData* payload) {
    // A drop or leave has already emptied the set, so this reaches only members gathered since
    // then. Clearing afterwards keeps their pointers out of the next drag.
    notifyScrollTargets(EventId::dragFinished, payload);
    dropState().scrollTargets.clear();
}

} // namespace DETAIL

} // namespace OV::UIA
