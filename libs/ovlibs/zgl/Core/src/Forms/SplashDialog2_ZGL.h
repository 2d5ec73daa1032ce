// The splash screen: a frameless pop-up window in the middle of the primary work area showing one form
// with the version, a status text and a progress meter, painted at once on every change (the start-up it
// accompanies keeps the event loop busy). The subclass names the resources and ids. Main thread.
#pragma once

#include "framework/Window_UIA.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/Window_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace OV::ZGL {

// The splash's window: a pop-up frame with a form manager of its own, the splash resources and the form.
class SplashWindow2 : public Window<UIA::PopupWindow> {
public:
    SplashWindow2() : Window<UIA::PopupWindow>(nullptr, nullptr, true) {}

    // Paints the shown forms into the back buffer now and has the window show it.
    void paintNow();

    ResourceManager splashResources;
    Form* form = nullptr;
};

class SplashDialog2 {
public:
    virtual ~SplashDialog2();

    // Opens the resources, loads the form, centres the window on the primary monitor's work area, fills
    // the version label, runs the customisation hook, paints and shows. The owner may be null. A second
    // show while shown does nothing.
    void show(UIA::Window* owner);
    // The status label's text and the meter at percent of its range; painted at once.
    void setProgress(int32_t percent, std::string_view text);
    // Destroys the window, closes and deletes the form and closes the splash resources.
    void close();

    bool isShown() const { return window_ != nullptr; }
    SplashWindow2* window() const { return window_.get(); }

protected:
    virtual uint32_t pictureManagerId() const = 0;
    virtual uint32_t fontManagerId() const = 0;
    virtual int32_t splashFormId() const = 0;
    virtual int32_t versionLabelId() const = 0;
    virtual int32_t statusLabelId() const = 0;
    virtual int32_t progressControlId() const = 0;
    // Runs once the form is loaded and the version shown.
    virtual void customizeForm(Form& form) { (void)form; }

private:
    std::unique_ptr<SplashWindow2> window_;
};

} // namespace OV::ZGL
