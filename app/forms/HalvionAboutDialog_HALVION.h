// The program's about dialog: the library's about dialog over form 10000 of the about set, with the
// version, the program's display name, the user's name, the processor and the host kind; its OK switch
// ends it. Main thread.
#pragma once

#include "zgl/Core/src/Forms/AboutDialog2_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::UIA {
class Window;
}

namespace OV::HALVION {

class HalvionAboutDialog : public ZGL::StandardAboutDialog2 {
public:
    static constexpr int32_t formId = 10000;
    static constexpr int32_t versionLabel = 4;
    static constexpr int32_t userNameLabel = 5;
    static constexpr int32_t hostKindLabel = 6;
    static constexpr int32_t processorLabel = 9;
    static constexpr int32_t displayNameLabel = 13;
    static constexpr int32_t closeSwitch = 3;

    // "Halvion - Orvalis": the product's name in the maker's format.
    static std::string displayName();
    // The registry value "UserName", the user's first, then the machine's; empty when neither has it.
    static std::string userName();

    int32_t okButtonId() const override { return closeSwitch; }

protected:
    int32_t aboutFormId() const override { return formId; }
    int32_t versionLabelId() const override { return versionLabel; }
    int32_t processorLabelId() const override { return processorLabel; }
    int32_t infoLabelId() const override { return userNameLabel; }
    std::string infoText() const override { return userName(); }
    // The display name, the host kind, and white parts for a scroll pane in control 1.
    void customizeForm(ZGL::Form& form) override;
};

// Runs the about dialog modally over its own resource manager (tables 10000), owned by the window;
// nothing without a window.
void showAboutDialog(UIA::Window* owner);

} // namespace OV::HALVION
