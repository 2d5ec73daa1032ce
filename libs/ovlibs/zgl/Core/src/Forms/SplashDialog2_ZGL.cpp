// The splash screen's window, placement, progress and close.
#include "zgl/Core/src/Forms/SplashDialog2_ZGL.h"

#include "framework/AppModule_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <algorithm>

namespace OV::ZGL {

// Runs a splash screen that paints itself on demand, without waiting for the event loop. Showing
// creates the window, opens the resources, loads the form, places the window and fills the labels;
// progress changes alter the controls and paint again through this method. The back buffer is made
// anew here when its size differs from the client area, then updateNow brings it to the screen.
// Closing takes everything apart, after which the dialog can be shown again.
void SplashWindow2::paintNow() {
    const Size client = clientSize();
    repaintAll(backBuffer.width != client.width || backBuffer.height != client.height);
    updateNow();
}

SplashDialog2::~SplashDialog2() {
    // Calls none of the subclass's id methods, which are gone by now, and does nothing after an
    // earlier close.
    close();
}

void SplashDialog2::show(UIA::Window* owner) {
    if (window_ != nullptr) return;
    window_ = std::make_unique<SplashWindow2>();
    SplashWindow2& w = *window_;
    w.form = new Form;
    // The resources have to be open and set on the window before the form is loaded further down.
    w.splashResources.open(pictureManagerId(), fontManagerId());
    w.setResourceManager(&w.splashResources);

    UIA::WindowCreationInfo info;
    info.styleFlags = UIA::StyleFlag::frameless;
    info.mixedHosting = true;
    info.contentFlags = UIA::ContentFlag::position;
    if (owner != nullptr) {
        info.contentFlags |= UIA::ContentFlag::owner;
        info.owner = owner;
    }
    w.createImpl(info);
    w.formManager->loadAndAddFormBelow(w.form, splashFormId(), true);

    const GP::Rect area = UIA::getWorkArea();
    const Size size = w.form->getSize();
    // Centre minus half the form: an area from 0 to 1920 and a form 400 wide give x = 960 - 200 =
    // 760.
    w.setPosition(
        {(area.left + area.right) / 2 - size.width / 2, (area.top + area.bottom) / 2 - size.height / 2},
        false);

    LabelControl* version = nullptr;
    if (w.form->findControlOfType(version, versionLabelId()) && version != nullptr) {
        std::string text;
        UIA::AppModule::productVersion(text);
        version->setText(text);
    }
    customizeForm(*w.form);
    // Painted before it is shown, so the window has its content from the start.
    w.paintNow();
    w.show(true);
}

void SplashDialog2::setProgress(int32_t percent, std::string_view text) {
    if (window_ == nullptr || window_->form == nullptr) return;
    Form& form = *window_->form;
    LabelControl* status = nullptr;
    if (form.findControlOfType(status, statusLabelId()) && status != nullptr) status->setText(text);
    LevelMonitorControl* progress = nullptr;
    // A negative percent counts as 0, and the product is formed in 64 bits before the division: 30
    // percent of a range of 250 gives 75.
    if (form.findControlOfType(progress, progressControlId()) && progress != nullptr)
        progress->setLevel(
            static_cast<uint32_t>(static_cast<int64_t>(std::max(percent, 0)) * progress->range / 100));
    window_->paintNow();
}

void SplashDialog2::close() {
    if (window_ == nullptr) return;
    SplashWindow2& w = *window_;
    // The window goes while its form and manager still exist. The form then leaves the manager
    // before it is deleted, and the window object, which holds the resources, is released last.
    if (UIA::DETAIL::WindowImpl* impl = w.implementation()) impl->destroyWindow();
    if (w.form != nullptr) {
        if (w.formManager != nullptr) w.formManager->removeForm(w.form);
        w.form->close();
        delete w.form;
        w.form = nullptr;
    }
    w.splashResources.close();
    window_.reset();
}

} // namespace OV::ZGL
