// The editor interface and the interface an editor uses to reach the window that hosts it. The window
// side calls the editor only through Editor; the editor calls the window only through EditorController.
// Main thread.
#pragma once

#include "framework/EventTimerManager_UIA.h"
#include "framework/NativeParentBinding_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"

#include <cstdint>
#include <memory>

class QWindow;

namespace OV::GP {
class Region;
}

namespace OV::UIA {
class EventTarget;
class Picture;
} // namespace OV::UIA

namespace OV::AB {

class EditorController;

class Editor {
public:
    // Kinds: drawn by the window into a picture, or a Qt Quick scene.
    static constexpr int32_t pictureKind = 0;
    static constexpr int32_t quickKind = 1;

    explicit Editor(void* owner) : owner_(owner) {}
    virtual ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    virtual bool open() { return false; }
    virtual void onShown() {}
    virtual void aboutToClose() {}
    virtual void close() {}
    virtual void setSize(UIA::Size size) { (void)size; }
    virtual bool query() { return false; }
    virtual bool isResizable() const { return false; }
    virtual UIA::Size size() const { return {}; }
    virtual bool minimumSize(UIA::Size& out) const {
        (void)out;
        return false;
    }
    virtual bool maximumSize(UIA::Size& out) const {
        (void)out;
        return false;
    }
    virtual bool preferredSize(UIA::Size& out) const {
        (void)out;
        return false;
    }
    virtual int32_t kind() const { return pictureKind; }
    virtual void setScale(float scale) { (void)scale; }
    virtual void windowSizeChanged(UIA::Size size) { (void)size; }
    virtual void setOption(int32_t option) { option_ = option; }
    // The automation parameter under a point of the scene, -1 for none.
    virtual int32_t parameterAt(double x, double y) const {
        (void)x;
        (void)y;
        return -1;
    }
    virtual void hook() {}

    void* owner() const { return owner_; }
    EditorController* controller() const { return controller_; }
    void setController(EditorController* controller) { controller_ = controller; }
    int32_t option() const { return option_; }

private:
    void* owner_;
    EditorController* controller_ = nullptr;
    int32_t option_ = 0;
};

// The window side of an editor. EditorWindow implements it over a framework window.
class EditorController {
public:
    // Takes the editor (deleted with the controller).
    explicit EditorController(Editor* editor);
    virtual ~EditorController();
    EditorController(const EditorController&) = delete;
    EditorController& operator=(const EditorController&) = delete;

    virtual void openEditor(UIA::Size size);
    virtual void editorShown();
    virtual void editorClosing();
    virtual void editorClosed();
    virtual void editorResized(UIA::Size size);
    virtual void idle();
    virtual UIA::EventTarget* hostWindow() = 0;
    virtual void hook() {}
    virtual void invalidateAll();
    virtual void invalidateRect(const GP::Rect& rect) = 0;
    virtual void invalidateRegion(const GP::Region& region) = 0;
    virtual UIA::Size clientSize() const = 0;
    virtual void setContentSize(UIA::Size size);
    virtual void contentSizeChanged();
    // Only for a resizable editor. The DPI message of other systems is not sent here: Qt tells every
    // window of a scale change itself.
    virtual void checkSize(bool dpiMessage);
    virtual void hook2() {}
    virtual void hook3() {}
    virtual bool query() { return editor_ != nullptr && editor_->query(); }
    virtual void setFocus(bool focus);
    virtual void embedQuickWindow(QWindow* window);
    virtual void releaseQuickWindow();
    virtual void timerHook() {}
    virtual UIA::Size contentSize() const;
    virtual void applyWindowSize();
    virtual void attachEditor() = 0;
    virtual void detachEditor() = 0;

    Editor* editor() const { return editor_.get(); }
    UIA::Size requestedSize() const { return requestedSize_; }
    UIA::Size lastKnownSize() const { return lastKnownSize_; }
    float scale() const { return scale_; }
    bool editorIsShown() const { return shown_; }
    bool editorIsClosing() const { return closing_; }
    const ov::qt::NativeParentBinding& embedder() const { return embedder_; }

protected:
    bool isQtEditor() const { return editor_ != nullptr && editor_->kind() == Editor::quickKind; }
    // The Qt window the editor's quick window lives in; null before the native window exists.
    virtual QWindow* nativeWindow() const = 0;
    // Resizes the window's client area (logical units) when it differs.
    virtual void resizeClient(UIA::Size size) = 0;
    // Every hybrid item of a Qt editor is repainted whole.
    void invalidateHybridItems();

    std::unique_ptr<Editor> editor_;
    std::unique_ptr<UIA::Picture> picture_;
    UIA::Size requestedSize_{};
    UIA::Size lastKnownSize_{};
    float scale_ = 1.0f;
    UIA::EventTimerManager::Node* editorTimer_ = nullptr;
    ov::qt::NativeParentBinding embedder_;
    bool shown_ = false;
    bool closing_ = false;
};

} // namespace OV::AB
