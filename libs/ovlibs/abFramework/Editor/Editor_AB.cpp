// What the editor controller does by itself; the window-specific parts are EditorWindow's.
#include "abFramework/Editor/Editor_AB.h"

#include "abFramework/Editor/EditorQt_AB.h"
#include "framework/Picture_UIA.h"
#include "framework/QuickWindow_UIA.h"

#include <cstdlib>

namespace OV::AB {

// Holds the window-independent half of the hosting: the open, shown and closing state, and the
// passing of sizes in both directions. Window sizes reach the editor through editorResized, while
// applyWindowSize carries the quick window's size back to the client area. The steps specific to
// Qt Quick check isQtEditor first and do nothing for a picture editor.
Editor::~Editor() = default;

EditorController::EditorController(Editor* editor) : editor_(editor) {}

EditorController::~EditorController() = default;

void EditorController::invalidateHybridItems() {
    if (!isQtEditor()) return;
    if (UIA::HybridContentManager* manager = static_cast<EditorQt*>(editor_.get())->hybridContentManager())
        manager->invalidateAllItems();
}

// The size is set before open(), so loading starts with it, and only when it differs. Clearing
// closing_ lets an editor that was closed be attached and detached again. The result of open() is
// dropped, so a failed load does not stop the caller.
void EditorController::openEditor(UIA::Size size) {
    requestedSize_ = size;
    closing_ = false;
    if (editor_ == nullptr) return;
    if (nativeWindow() != nullptr) invalidateHybridItems();
    if (editor_->size() != size) editor_->setSize(size);
    editor_->open();
}

void EditorController::editorShown() {
    if (editor_ != nullptr) editor_->onShown();
    shown_ = true;
}

void EditorController::editorClosing() {
    closing_ = true;
    if (editor_ != nullptr) editor_->aboutToClose();
}

// closing_ stays true after this until the next openEditor.
void EditorController::editorClosed() {
    if (editor_ != nullptr) editor_->close();
    shown_ = false;
}

void EditorController::editorResized(UIA::Size size) {
    if (editor_ != nullptr) editor_->setSize(size);
    requestedSize_ = size;
    if (nativeWindow() != nullptr) invalidateHybridItems();
}

void EditorController::idle() {
    if (isQtEditor()) static_cast<EditorQt*>(editor_.get())->updateHybridContent();
}

void EditorController::invalidateAll() {
    invalidateHybridItems();
}

// The argument is only recorded; the window takes the size that the quick window has after
// applySize.
void EditorController::setContentSize(UIA::Size size) {
    requestedSize_ = size;
    if (isQtEditor()) applyWindowSize();
}

void EditorController::contentSizeChanged() {
    applyWindowSize();
}

void EditorController::checkSize(bool dpiMessage) {
    (void)dpiMessage;
    if (editor_ == nullptr || !editor_->isResizable()) return;
    // Runs first so that the size read next is current. After an attach lastKnownSize_ is 0 x 0,
    // so a view of 800 x 600 is reported, while a later change to 801 is not.
    applyWindowSize();
    const UIA::Size now = contentSize();
    if (std::abs(now.width - lastKnownSize_.width) > 1 || std::abs(now.height - lastKnownSize_.height) > 1) {
        lastKnownSize_ = now;
        editor_->windowSizeChanged(now);
    }
}

// Losing focus changes nothing here; the keyboard grab is only ever switched on.
void EditorController::setFocus(bool focus) {
    if (focus && isQtEditor()) static_cast<EditorQt*>(editor_.get())->setKeyboardGrabEnabled(true);
}

void EditorController::embedQuickWindow(QWindow* window) {
    QWindow* parent = nativeWindow();
    if (window == nullptr || parent == nullptr) return;
    // Attached before it is shown, so the view does not first appear as a separate top-level
    // window.
    embedder_.attach(parent->winId(), window, true);
    window->show();
}

void EditorController::releaseQuickWindow() {
    embedder_.detach();
}

UIA::Size EditorController::contentSize() const {
    if (!isQtEditor()) return {};
    ov::qt::QuickWindow* window = static_cast<EditorQt*>(editor_.get())->quickWindow();
    // Without a platform window the size counts as unknown, and applyWindowSize then leaves the
    // client area as it is.
    if (window == nullptr || window->handle() == nullptr) return {};
    return {window->width(), window->height()};
}

void EditorController::applyWindowSize() {
    if (isQtEditor()) {
        auto* editor = static_cast<EditorQt*>(editor_.get());
        if (editor->quickWindow() != nullptr && editor->quickWindow()->handle() != nullptr)
            editor->applySize();
    }
    const UIA::Size content = contentSize();
    if (nativeWindow() != nullptr && content != UIA::Size{}) resizeClient(content);
}

} // namespace OV::AB
