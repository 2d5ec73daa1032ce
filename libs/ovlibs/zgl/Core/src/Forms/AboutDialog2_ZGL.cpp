// The about dialog: its form's key, the OK switch and the labels filled at set-up.
#include "zgl/Core/src/Forms/AboutDialog2_ZGL.h"

#include "framework/AppModule_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "gp/SystemInfo_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <string_view>
#include <utility>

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
    // The form leaves the manager before it is closed, so the manager does not go on working with
    // a closed form.
    if (formManager != nullptr) formManager->removeForm(&aboutForm);
    aboutForm.close();
}

bool AboutDialog2::onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) {
    (void)data;
    // Only a change of the OK switch ends the dialog; for other controls and events false says
    // that nothing was handled here.
    if (eventId != ControlEvent::changed || static_cast<int32_t>(controlId) != okButtonId()) return false;
    end();
    return true;
}

// Names the set feature bits in the order of the table; bits without an entry add nothing. SSE2
// and AVX give "x64 (SSE2, AVX)", and no known bit gives plain "x64".
std::string StandardAboutDialog2::processorText(uint32_t cpuFeatures) {
    using namespace GP::SystemInfo;
    // Oldest first; the AVX-512 sets are named once, by their foundation.
    static constexpr std::pair<uint32_t, const char*> extensions[] = {
        {kFeatureSSE, "SSE"},     {kFeatureSSE2, "SSE2"},      {kFeatureSSE3, "SSE3"},
        {kFeatureSSSE3, "SSSE3"}, {kFeatureSSE41, "SSE4.1"},   {kFeatureSSE42, "SSE4.2"},
        {kFeatureSSE4a, "SSE4a"}, {kFeatureAVX, "AVX"},        {kFeatureAVX2, "AVX2"},
        {kFeatureFMA, "FMA"},     {kFeatureAVX512F, "AVX-512"}};
    std::string list;
    for (const auto& [bit, name] : extensions)
        if ((cpuFeatures & bit) != 0) list += (list.empty() ? "" : ", ") + std::string(name);
    return list.empty() ? "x64" : "x64 (" + list + ")";
}

// Fills the lines greedily: each pass takes as many comma-separated parts as fit, ends the line
// after the comma and drops the space. If "SSE, SSE2," fits but the whole of "SSE, SSE2, AVX" does
// not, AVX goes on a second line. Each pass that goes on removes at least the comma and the space,
// so the loop ends for a width of 0 or less too.
std::string StandardAboutDialog2::breakAtCommas(Font& font, const std::string& text, int32_t width) {
    const auto fits = [&](std::string_view line) {
        return font.textWidth(line.data(), static_cast<int32_t>(line.size())) <= width;
    };
    std::string out;
    std::string_view rest = text;
    while (!fits(rest)) {
        // The last ", " whose line up to and with the comma fits; none: the rest stays one line.
        size_t cut = std::string_view::npos;
        for (size_t at = rest.find(", "); at != std::string_view::npos; at = rest.find(", ", at + 1)) {
            // A longer line is taken to be wider, so the search ends at the first one that does
            // not fit.
            if (!fits(rest.substr(0, at + 1))) break;
            cut = at;
        }
        if (cut == std::string_view::npos) break;
        out.append(rest.substr(0, cut + 1)).push_back('\n');
        rest.remove_prefix(cut + 2);
    }
    return out.append(rest);
}

void StandardAboutDialog2::setUp(ResourceManager* resources) {
    setResourceManager(resources);
    aboutForm.setResourceManager(resources);
    // Has to come before the lookups below, which search the loaded form. A label or switch the
    // form lacks is passed over.
    formManager->loadAndAddFormBelow(&aboutForm, aboutFormId(), true);

    LabelControl* label = nullptr;
    if (aboutForm.findControlOfType(label, versionLabelId()) && label != nullptr) {
        std::string version;
        UIA::AppModule::productVersion(version);
        label->setText(version);
    }
    if (aboutForm.findControlOfType(label, processorLabelId()) && label != nullptr) {
        const std::string text = processorText(GP::SystemInfo::cpuFeatures());
        Font* font = label->item.fontRef().get();
        // The room is the label's width less its side margins, so 200 with margins of 1 leaves
        // 198. Without a font nothing can be measured, and the text stays on one line.
        label->setText(font != nullptr ? breakAtCommas(*font, text,
                                                       label->rect.right - label->rect.left -
                                                           label->item.marginLeft - label->item.marginRight)
                                       : text);
    }
    // The form keeps the id as well, because its key handler looks the label up by it.
    aboutForm.infoLabelId = infoLabelId();
    if (aboutForm.findControlOfType(label, aboutForm.infoLabelId) && label != nullptr)
        label->setText(infoText());

    SwitchControl* ok = nullptr;
    // Registers the dialog as listener, so that pressing OK can reach onControlEvent.
    if (aboutForm.findControlOfType(ok, okButtonId()) && ok != nullptr) ok->addListener(this);
    // Comes last, so it works on a form whose labels are already filled.
    customizeForm(aboutForm);
}

} // namespace OV::ZGL
