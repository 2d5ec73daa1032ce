// The library's modal dialog: a framework dialog whose client area is a child-window frame showing the
// dialog's form manager. runModal sizes the dialog to the manager's forms and makes it resizable when a
// single resizable form follows it. Main thread.
#pragma once

#include "framework/Dialog_UIA.h"
#include "framework/Picture_UIA.h"
#include "zgl/Core/src/Forms/ManagerContainer_ZGL.h"
#include "zgl/Core/src/Forms/Window_ZGL.h"

#include <cstdint>

namespace OV::ZGL {

class Dialog;

// The dialog's client area. Escape typed into it asks the dialog to cancel, as Escape typed into the
// dialog's own window does, unless the forms take the key (an open popup, an edit).
class DialogFrame : public ZGL::Window<UIA::ChildWindow> {
public:
    DialogFrame(Dialog& dialog, FormManager* manager);
    bool onEvent(uint32_t id, UIA::EventData* data) override;

private:
    Dialog& dialog_;
};

class Dialog : public UIA::Dialog, public ManagerContainer {
public:
    // The dialog, its manager container and the child-window frame over the same manager (not owned by
    // the frame).
    explicit Dialog(ManagerContainer* ownerContainer = nullptr, FormManager* manager = nullptr,
                    bool create = false);
    ~Dialog() override;

    // Both answer the dialog itself.
    UIA::WindowBase* window() override { return this; }
    UIA::WindowBase* ownerWindow() override { return this; }
    // The frame shows the same managers.
    void setFormManager(FormManager* manager, bool owns) override;
    void setResourceManager(ResourceManager* manager) override;

    bool onEvent(uint32_t id, UIA::EventData* data) override;

    // Runs the dialog modally with a copy of the record: the owner container's window as owner and the
    // shown forms' size as client size unless the record gives them; resizable (unless the record asks
    // for a fixed size) when the manager shows exactly one resizable form and follows its frame. The
    // result code's low 8 bits; -1 when the dialog could not be made.
    int32_t runModal(const UIA::WindowCreationInfo& record);

    DialogFrame frame;
    UIA::Picture backBuffer;
};

} // namespace OV::ZGL
