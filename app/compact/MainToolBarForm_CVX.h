// The compact view's tool bar: a click area that switches views and, in a sub-form control, the master
// volume strip. The product's own tool bar derives from it and sets the click callback. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <functional>

namespace OV::ZGL {
class SubFormControl;
}

namespace CVX {

class MasterVolumeForm;

class MainToolBarForm : public OV::ZGL::Form, public OV::ZGL::ControlListener {
public:
    static constexpr int32_t formId = 20001;
    static constexpr int32_t clickAreaId = 1;
    static constexpr int32_t masterVolumeControlId = 2;
    static const char* className() { return "MainToolBarForm_CVX"; }
    static OV::ZGL::Form* create() { return new MainToolBarForm; }

    // A second open only runs the base: the controls are looked up and listened to once.
    void open() override;
    // A click on the click area goes to clickCallback (when set) and is handled; nothing else is.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, OV::ZGL::ControlEventData* data) override;

    // The form control 2 shows; null before the form opened or when it shows another class.
    MasterVolumeForm* masterVolumeForm() const;

    std::function<void(uint32_t controlId, uint32_t eventId, OV::ZGL::ControlEventData* data)> clickCallback;
    OV::ZGL::SubFormControl* subFormControl = nullptr;
};

} // namespace CVX
