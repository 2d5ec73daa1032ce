// The Qt implementation of a modal dialog: a QWindow of type Qt::Dialog, application modal, centred on
// its owner (or the primary screen), whose modal run is a nested QEventLoop. The window-management
// operations (show, raise, maximise, minimise, restore, destroy) do nothing for a dialog. Main thread.
#pragma once

#include "framework/DialogTemplate_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/WindowImplQt_UIA.h"

class QEventLoop;

namespace OV::UIA {
class Dialog;
}

namespace OV::UIA::DETAIL {

class DialogImplQt : public WindowImplQt {
public:
    explicit DialogImplQt(Dialog* dialog);
    ~DialogImplQt() override;

    // Makes the surface from the record and runs it until the dialog ends. False when it was not made.
    bool run(const WindowCreationInfo& info);
    // Leaves the modal run; the surface ends when the run returns.
    void endDialog();
    bool running() const { return loop_ != nullptr; }
    // True once the dialog was asked to end (its run may still be returning).
    bool endRequested() const { return ended_; }
    // Asks the dialog as Escape does (1000014); ends it when allowed.
    void askToCancel() { askToEnd(EventId::mayCancel); }

    // The template of the dialog's last run.
    const DialogTemplate& dialogTemplate() const { return template_; }

    // The top-level framework window that owns a dialog given none: the first that is not a pop-up
    // (frameless), else the last pop-up one; null when there is none.
    static Window* findOwnerWindow();

    void show(bool) override {}
    void bringToTop() override {}
    void destroyWindow() override {}
    void maximize() override {}
    void minimize() override {}
    void restore() override {}
    void getRestoredRect(GP::Rect& out, bool) const override { out = GP::Rect{}; }
    void setRestoredRect(const GP::Rect&, bool) override {}
    void setReportNonClientClicks(bool) override {}
    void setAltKeyAccelerators(bool) override {}
    bool handleQtEvent(QEvent* event) override;

protected:
    QWindow* newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface) override;

private:
    // Asks the dialog (1000012 or 1000014); a handled answer that allows it ends the dialog.
    void askToEnd(uint32_t id);

    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
    QWindow* ownerSurface_ = nullptr;
    DialogTemplate template_;
};

} // namespace OV::UIA::DETAIL
