// A framework window that hosts an editor: it creates its native window at the editor's size, drives the
// editor through the window's events and keeps the editor's size and the window's client size in step.
// Instantiated over UIA::StandaloneWindow for the main window. Main thread.
#pragma once

#include "abFramework/Editor/EditorQt_AB.h"
#include "abFramework/Editor/Editor_AB.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/Window_UIA.h"

#include <QQuickItem>
#include <QWindow>

#include <cstdlib>

namespace OV::AB {

// Forwards native window events to the editor calls inherited from EditorController and adds the
// steps that need a real window. A windowCreated event leads to attachEditor, which opens the
// editor, embeds its quick window, starts the timer and reports it shown; windowDestroyed leads to
// detachEditor, which undoes this. In between, size events flow to the editor, and timer ticks let
// it refresh its hybrid content. The flags created_, shown_ and closing_ decide whether a destroy
// event still has an editor to detach.
template <class T> class EditorWindow : public T, public EditorController {
public:
    // Takes the editor, which is deleted with the window.
    explicit EditorWindow(Editor* editor) : EditorController(editor) {
        scale_ = 1.0f;
        if (editor_ != nullptr) editor_->setController(this);
    }
    ~EditorWindow() override {
        // The timer targets this window, so it goes first. The editor then loses its controller
        // before it is deleted, so its destructor finds null instead of a half-destroyed window.
        if (editorTimer_ != nullptr) UIA::EventTimerManager::removeTimer(this, editorTimer_);
        editorTimer_ = nullptr;
        if (editor_ != nullptr) editor_->setController(nullptr);
        editor_.reset();
    }

    // A record that leaves the size open gets the editor's size at its position.
    bool createImpl(const UIA::WindowCreationInfo& info) {
        UIA::WindowCreationInfo record = info;
        // A record that already carries a size passes through untouched, style flags included.
        // Otherwise left and top stay and the far edges follow: left 100 with an editor 800 wide
        // gives right 900. The clientSize flag makes those numbers mean the client area, without
        // the frame.
        if ((record.contentFlags & UIA::ContentFlag::size) == 0 && editor_ != nullptr) {
            const UIA::Size size = editor_->size();
            record.rect.right = record.rect.left + size.width;
            record.rect.bottom = record.rect.top + size.height;
            record.contentFlags |= UIA::ContentFlag::size | UIA::ContentFlag::clientSize;
            if (editor_->isResizable()) {
                record.styleFlags |= UIA::StyleFlag::resizable;
                record.styleFlags &= ~UIA::StyleFlag::fixedSize;
            }
        }
        // On a first creation created_ is still false while this call runs, so a windowDestroyed
        // event arriving during it does not detach the editor.
        const bool made = T::createImpl(record);
        created_ = made;
        return made;
    }

    bool onEvent(uint32_t id, UIA::EventData* data) override {
        using namespace UIA::EventId;
        switch (id) {
        case timer:
            if (data != nullptr && editorTimer_ != nullptr &&
                static_cast<UIA::TimerEventData*>(data)->timer == editorTimer_) {
                timerHook();
                idle();
                return true;
            }
            break;
        case windowCreated: {
            // The base handles the event first; attachEditor needs the native window, because
            // embedding does nothing without a parent.
            const bool answer = T::onEvent(id, data);
            attachEditor();
            return answer;
        }
        case windowDestroyed:
            // Detaching comes before the base handler, so the quick window leaves its parent
            // first. The closing_ test keeps a detach that has already begun from running twice.
            if (created_ && shown_ && !closing_) detachEditor();
            return T::onEvent(id, data);
        case sizeState: {
            const bool answer = T::onEvent(id, data);
            const UIA::Size now = clientSize();
            // A one-unit difference is ignored, which stops rounding from bouncing between the two
            // sizes. The stored size moves only on a report, so small steps add up: from 800, 801
            // is skipped and 802 is passed on.
            if (std::abs(now.width - lastClientSize_.width) > 1 ||
                std::abs(now.height - lastClientSize_.height) > 1) {
                lastClientSize_ = now;
                editorResized(now);
            }
            return answer;
        }
        case windowActivated:
            editorResized(clientSize());
            return T::onEvent(id, data);
        case focusGained:
            if (QWindow* view = quickWindow()) view->requestActivate();
            return T::onEvent(id, data);
        case sizeLimits: {
            if (editor_ == nullptr || data == nullptr) break;
            auto* limits = static_cast<UIA::SizeLimitsEventData*>(data);
            UIA::Size size;
            if (editor_->minimumSize(size)) {
                limits->flags |= UIA::SizeLimitsEventData::hasMinimum;
                limits->minWidth = size.width;
                limits->minHeight = size.height;
            }
            if (editor_->maximumSize(size)) {
                limits->flags |= UIA::SizeLimitsEventData::hasMaximum;
                limits->maxWidth = size.width;
                limits->maxHeight = size.height;
            }
            return true;
        }
        case preferredSize: {
            if (editor_ == nullptr || data == nullptr) break;
            UIA::Size size;
            // Without a preference from the editor the answer is false, and the base is not asked.
            if (!editor_->preferredSize(size)) return false;
            auto* answer = static_cast<UIA::SizeEventData*>(data);
            answer->width = size.width;
            answer->height = size.height;
            return true;
        }
        // With a Quick editor these events stop here, since the scene draws in its own embedded
        // window.
        case paint:
        case UIA::EventId::scaleChanged:
            if (isQtEditor()) return false;
            break;
        default:
            break;
        }
        return T::onEvent(id, data);
    }

    // The window's own focus and the editor's focus request.
    using EditorController::setFocus;
    using T::setFocus;

    UIA::EventTarget* hostWindow() override { return this; }
    void invalidateRect(const GP::Rect& rect) override { T::invalidateRect(rect); }
    void invalidateRegion(const GP::Region& region) override { T::invalidateRegion(region); }
    // The same client area that resizeClient sets, so both sizes can be compared directly.
    UIA::Size clientSize() const override { return T::getSize(true); }

    void attachEditor() override {
        lastKnownSize_ = {};
        if (editor_ == nullptr) return;
        // The quick window is looked up only after this call, because opening the editor may
        // create it.
        openEditor(editor_->size());
        // The timer bridge keeps the thread's DPI context for its ticks (none to keep under Qt).
        if (UIA::EventTimerManager* timers = UIA::EventTimerManager::current())
            (void)timers->captureThreadDpiContext();
        if (ov::qt::QuickWindow* view = quickWindow()) {
            // An editor without a size yet (a load that failed) keeps the view's own.
            UIA::Size size = editor_->size();
            if (size == UIA::Size{}) size = {view->width(), view->height()};
            if (clientSize() != size) T::setSize(size, true);
            view->resize(size.width, size.height);
            auto* qt = static_cast<EditorQt*>(editor_.get());
            // The root is sized in its own unscaled units: a view 800 wide with a root scale of 2
            // needs a root 400 wide. A scale of 0 counts as 1 to avoid dividing by zero. When a
            // manager exists, it sizes the root instead.
            if (QQuickItem* root = qt->rootItem(); root != nullptr && qt->hybridContentManager() == nullptr) {
                const qreal scale = root->scale() != 0.0 ? root->scale() : 1.0;
                root->setSize(QSizeF(size.width / scale, size.height / scale));
            }
            // The null test keeps a repeated attach from adding a second timer.
            if (editorTimer_ == nullptr) editorTimer_ = UIA::EventTimerManager::addTimer(this, 0, -10);
            embedQuickWindow(view);
            view->requestActivate();
            editorResized(size);
        }
        // Reached without a quick window too, so shown_ is set and a later destroy event still
        // detaches the editor.
        editorShown();
        checkSize(false);
    }

    // The order matters: closing_ is set first, the timer stops before the view goes, and the
    // embedder lets go of the quick window before detachQuickWindow deletes it. The editor's
    // close() comes last.
    void detachEditor() override {
        editorClosing();
        if (editorTimer_ != nullptr) UIA::EventTimerManager::removeTimer(this, editorTimer_);
        editorTimer_ = nullptr;
        releaseQuickWindow();
        if (isQtEditor()) static_cast<EditorQt*>(editor_.get())->detachQuickWindow();
        editorClosed();
    }

    bool isCreated() const { return created_; }

protected:
    QWindow* nativeWindow() const override {
        return T::implementation() != nullptr ? T::implementation()->nativeHandle() : nullptr;
    }
    void resizeClient(UIA::Size size) override { T::setSize(size, true); }
    // The downcast rests on kind() alone, so an editor that answers quickKind must be an EditorQt.
    ov::qt::QuickWindow* quickWindow() const {
        return isQtEditor() ? static_cast<EditorQt*>(editor_.get())->quickWindow() : nullptr;
    }

    bool created_ = false;
    // The size last reported by a sizeState event; activation and attachEditor leave it alone.
    UIA::Size lastClientSize_{};
};

} // namespace OV::AB
