// The program's about dialog.
#include "app/forms/HalvionAboutDialog_HALVION.h"

#include "framework/AppModule_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "framework/Window_UIA.h"
#include "gp/Registry_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <memory>

namespace OV::HALVION {

namespace {
constexpr const char* productName = "Halvion";
constexpr int32_t scrollPaneControl = 1;
// The process is the standalone program.
constexpr uint32_t standalonePlugInType = 1;
} // namespace

// Joins productName and a fixed suffix, giving "Halvion - Orvalis"; customizeForm writes it to the
// label with id 13.
std::string HalvionAboutDialog::displayName() {
    return std::string(productName) + " - Orvalis";
}

std::string HalvionAboutDialog::userName() {
    // Scope 2: the user's key, then the machine's.
    std::string name;
    GP::Registry::readString("UserName", "", name, 2);
    return name;
}

void HalvionAboutDialog::customizeForm(ZGL::Form& form) {
    ZGL::LabelControl* label = nullptr;
    // The one label pointer serves both lookups: it is used only after the lookup that fills it
    // has succeeded, so a form without one of the labels just leaves that text out.
    if (form.findControlOfType(label, displayNameLabel)) label->setText(displayName());
    if (form.findControlOfType(label, hostKindLabel))
        label->setText(UIA::getPlugInTypeName(standalonePlugInType));
    if (auto* pane = dynamic_cast<ZGL::DETAIL::ScrollablePane*>(form.findControl(scrollPaneControl)))
        pane->setPartsColour(0xFFFFFFFF);
}

// The resource manager must outlive the dialog, which is set up from it. The inner block destroys
// the dialog before the resources are closed; without it the dialog would still exist when close()
// runs.
void showAboutDialog(UIA::Window* owner) {
    if (owner == nullptr) return;
    auto resources = std::make_unique<ZGL::ResourceManager>();
    // First and last id are the same, so the range covers form 10000 alone.
    resources->open(HalvionAboutDialog::formId, HalvionAboutDialog::formId);
    {
        auto dialog = std::make_unique<HalvionAboutDialog>();
        dialog->setUp(resources.get());
        UIA::WindowCreationInfo record;
        record.owner = owner;
        record.styleFlags = UIA::StyleFlag::frameless | UIA::StyleFlag::noCaption;
        // Adds the owner bit to the content flags the record starts with, while the style flags
        // above are replaced as a whole.
        record.contentFlags |= UIA::ContentFlag::owner;
        dialog->runModal(record);
    }
    resources->close();
}

} // namespace OV::HALVION
