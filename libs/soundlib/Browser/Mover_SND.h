// The splitter between the browser's left pane and its result list: the sub-form control that holds it
// ("BrowserMainMover"), the splitter's own form (form 6003) and the grip inside it ("MoverControl"). A
// press on the grip captures the mouse; each move while it is held places the divider's left edge at the
// pointer, less where on the grip the press was, through the owning form's ResizerHelper. Main thread.
#pragma once

#include "soundlib/Browser/ResizerHelper_SND.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>

namespace OV::SND {

// The distance between the pointer and the dragged element's left edge when the drag began (one splitter
// is dragged at a time). 0 after a press that is not the left button's.
extern int32_t grabOffset;

// The grip: a switch that reports presses and captured moves to its listeners (event 100003 with the
// value 1000 or 1002 and a mouse record) in the coordinates of the form that holds the splitter, which do
// not move with the grip.
class MoverControl : public ZGL::SwitchControl {
public:
    static const char* typeName() { return "MoverControl"; }
    static ZGL::Control* create() { return new MoverControl; }

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;

private:
    // Owner-form coordinates to those of the form that holds the splitter.
    void toSplitterHost(ZGL::Point& p);
};

// The splitter's form: control 1 is the grip; a press takes the grab offset, a move sets the position.
class MoverForm : public ZGL::Form, public ZGL::ControlListener {
public:
    static constexpr int32_t resourceId = 6003;

    ~MoverForm() override;
    // A plain grey behind the grip, then the base open; the first open finds the grip and listens to it.
    void open() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    MoverControl* grip = nullptr;     // control 1, the form's
    ResizerHelper* resizer = nullptr; // the owning form's; set by it
    int32_t positionId = 0;           // the element the grip moves
};

// The sub-form control of the splitter: an empty stack (no resource of its own) to which the owning form
// adds the mover form; the control owns that form and deletes it.
class MoverSubForm : public ZGL::StackedSubFormControl {
public:
    static const char* registeredName() { return "BrowserMainMover"; }
    static ZGL::Control* create() { return new MoverSubForm; }

    ~MoverSubForm() override;

    // The mover form, closed and deleted with the control; null until the owning form sets it.
    ZGL::Form* ownedForm = nullptr;
};

} // namespace OV::SND
