// The about dialog: its form's key, the OK switch and the labels filled at set-up.
#include "zgl/Core/src/Forms/AboutDialog2_ZGL.h"

#include "framework/AppModule_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "gp/SystemInfo_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

namespace OV::ZGL {

namespace {

// Exactly Shift and Ctrl: no Alt, Windows-key or Caps Lock bit.
constexpr uint32_t modifierMask = UIA::Modifier::shift | UIA::Modifier::ctrl | UIA::Modifier::alt |
                                  UIA::Modifier::windowsKey | UIA::Modifier::capsLock;

} // namespace

bool AboutDialog2::tAboutForm::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::keyDown && data != nullptr) {
        const uint32_t code = static_cast<UIA::KeyEventData*>(data)->keyCode;
        if ((code & UIA::KeyCode::keyPartMask) == 'I' &&
            (code & modifierMask) == (UIA::Modifier::shift | UIA::Modifier::ctrl)) {
            LabelControl* info = nullptr;
            if (findControlOfType(info, infoLabelId) && info != nullptr) info->setText("42,42");
            return true;
        }
    }
    return Form::onEvent(id, data);
}

AboutDialog2::AboutDialog2() : Dialog(nullptr, nullptr, true) {
    aboutForm.open();
}

AboutDialog2::~AboutDialog2() {
    if (formManager != nullptr) formManager->removeForm(&aboutForm);
    aboutForm.close();
}

bool AboutDialog2::onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) {
    (void)data;
    if (eventId != ControlEvent::changed || static_cast<int32_t>(controlId) != okButtonId()) return false;
    end();
    return true;
}

std::string StandardAboutDialog2::processorText(uint32_t cpuFeatures) {
    std::string extensions;
    if (cpuFeatures & GP::SystemInfo::kFeatureSSE) extensions += "SSE, ";
    if (cpuFeatures & GP::SystemInfo::kFeatureSSE2) extensions += "SSE2, ";
    if (cpuFeatures & GP::SystemInfo::kFeatureSSE3) extensions += "SSE3, ";
    if (extensions.empty()) return "x64";
    extensions.resize(extensions.size() - 2);
    return "x64 (" + extensions + ")";
}

void StandardAboutDialog2::setUp(ResourceManager* resources) {
    setResourceManager(resources);
    aboutForm.setResourceManager(resources);
    formManager->loadAndAddFormBelow(&aboutForm, aboutFormId(), true);

    LabelControl* label = nullptr;
    if (aboutForm.findControlOfType(label, versionLabelId()) && label != nullptr) {
        std::string version;
        UIA::AppModule::productVersion(version);
        label->setText(version);
    }
    if (aboutForm.findControlOfType(label, processorLabelId()) && label != nullptr)
        label->setText(processorText(GP::SystemInfo::cpuFeatures()));
    aboutForm.infoLabelId = infoLabelId();
    if (aboutForm.findControlOfType(label, aboutForm.infoLabelId) && label != nullptr)
        label->setText(infoText());

    SwitchControl* ok = nullptr;
    if (aboutForm.findControlOfType(ok, okButtonId()) && ok != nullptr) ok->addListener(this);
    customizeForm(aboutForm);
}

} // namespace OV::ZGL
