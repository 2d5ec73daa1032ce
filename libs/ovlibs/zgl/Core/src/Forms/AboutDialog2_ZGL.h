// The library's about dialog: a modal dialog over its own form manager showing one about form, ended by a
// click on its OK switch. StandardAboutDialog2 loads the form its subclass names and fills the version,
// processor and info labels; the product's about dialog answers the ids. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {

class AboutDialog2 : public Dialog, public ControlListener {
public:
    // Ctrl+Shift+I (and no other modifier) shows "42,42" in the remembered info label.
    class tAboutForm : public Form {
    public:
        bool onEvent(uint32_t id, UIA::EventData* data) override;
        int32_t infoLabelId = -1;
    };

    // The dialog with a form manager of its own; the about form is open from the start.
    AboutDialog2();
    // The about form is closed and leaves the manager before the dialog's parts go.
    ~AboutDialog2() override;

    // 100001 from the OK switch ends the dialog.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) override;

    // The id of the switch whose click ends the dialog.
    virtual int32_t okButtonId() const = 0;

    tAboutForm aboutForm;
};

class StandardAboutDialog2 : public AboutDialog2 {
public:
    // Takes the resource manager, loads the about form below the shown forms, fills the labels that are
    // labels, listens to the OK switch when it is a switch, then runs the customisation hook.
    void setUp(ResourceManager* resources);

    // "x64", then the supported extensions from SSE to AVX-512 in parentheses when there is any.
    static std::string processorText(uint32_t cpuFeatures);
    // The text broken after the last comma that keeps each line within the width in the font; a line with
    // no such comma stays whole.
    static std::string breakAtCommas(Font& font, const std::string& text, int32_t width);

protected:
    virtual int32_t aboutFormId() const = 0;
    virtual int32_t versionLabelId() const = 0;
    virtual int32_t processorLabelId() const = 0;
    virtual int32_t infoLabelId() const = 0;
    virtual std::string infoText() const = 0;
    // Runs last in setUp with the loaded form.
    virtual void customizeForm(Form& form) { (void)form; }
};

} // namespace OV::ZGL
