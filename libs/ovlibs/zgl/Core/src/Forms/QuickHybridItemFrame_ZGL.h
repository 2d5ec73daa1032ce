// The Qt Quick frame: a form manager shown in the control library's hybrid item, with the frame operations
// answered through the item (its host's window, its size, Qt's updates, the override cursor). The editor's
// view derives from it. Main thread.
#pragma once

#include "zgl/Core/src/Forms/QuickHybridItem_ZGL.h"
#include "zgl/Core/src/Forms/WindowingFrame_ZGL.h"

namespace OV::ZGL {

class QuickHybridItemFrame : public WindowingFrame, public QuickHybridItem {
public:
    // The item under the parent shows the manager; moves with a held button arrive as plain moves; the
    // application's resource manager becomes the frame's; the frame becomes the manager's frame and owns
    // it when owns.
    QuickHybridItemFrame(FormManager* manager, QQuickItem* parent = nullptr, bool owns = false);
    // An owned manager first closes its popup, hides its overlay and is cleared; the item goes before the
    // manager.
    ~QuickHybridItemFrame() override;

    // The item shows the new manager too.
    void setFormManager(FormManager* manager, bool owns) override;

    // The framework window of the item's host; null without manager or host.
    UIA::WindowBase* window() override { return hostWindow(); }
    UIA::WindowBase* ownerWindow() override { return hostWindow(); }
    bool hasNoSurface() override { return false; }
    void takeFocus() override { requestActivation(true); }
    void giveFocusBack() override { requestActivation(false); }
    // The item's size, each side raised to a whole number.
    Size clientSize() override;
    void setClientSize(int32_t width, int32_t height) override { resize(width, height); }
    Point clientPointToWindow(Point p) override;
    Point clientPointToScreen(Point p) override;
    void invalidate() override;
    void invalidateRect(const GP::Rect& r) override;
    // Through the application's override cursor; null restores it.
    void setCursor(const QCursor* cursor) override;
    void restoreCursor() override;
    // The item's first and second hooks (the editor's view places the overlay).
    void placeOverlay(GP::Rect& r) override;
    void removeOverlay() override { secondHook(); }

    // The text control that edits in this frame answers the input method; the item accepts it while one
    // is attached.
    UIA::TextInputBase* textInputTarget() const override { return textInput(); }
    void attachTextInput(UIA::TextInputBase* target) override;
    void detachTextInput(UIA::TextInputBase* target) override;
    void resetInputComposition() override;
};

} // namespace OV::ZGL
