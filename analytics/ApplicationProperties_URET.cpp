// Host kind and screens of the application for the analytics.
#include "analytics/ApplicationProperties_URET.h"

#include "analytics/Names_URET.h"
#include "framework/AppModule_UIA.h"
#include "framework/ApplicationHeadless_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/Screen_UIA.h"

namespace ov::uret {

namespace {

// A rectangle can arrive with its edges swapped; its side is then 0, not a wrapped-around huge number.
uint64_t side(int32_t from, int32_t to) {
    const int64_t length = int64_t{to} - int64_t{from};
    return length > 0 ? static_cast<uint64_t>(length) : 0;
}

} // namespace

PropertyMap makeScreenProperties() {
    const std::vector<OV::UIA::Screen>& screens = OV::UIA::screens();
    PropertyList resolutions;
    for (const OV::UIA::Screen& screen : screens)
        resolutions.emplace_back(PropertyList{side(screen.monitor.left, screen.monitor.right),
                                              side(screen.monitor.top, screen.monitor.bottom)});
    PropertyMap map;
    map.emplace(kPropPlugInType, OV::UIA::getPlugInTypeName(OV::UIA::AppModule::plugInType()));
    map.emplace(kPropScreenCount, static_cast<uint64_t>(screens.size()));
    map.emplace(kPropScreenResolutions, std::move(resolutions));
    return map;
}

PropertyMap makeApplicationProperties(OV::UIA::IApplication* application) {
    if (dynamic_cast<OV::UIA::Application*>(application) != nullptr) return makeScreenProperties();
    if (dynamic_cast<OV::UIA::ApplicationHeadless*>(application) != nullptr) {
        PropertyMap map;
        map.emplace(kPropPlugInType, OV::UIA::getPlugInTypeName(OV::UIA::AppModule::plugInType()));
        return map;
    }
    return {};
}

} // namespace ov::uret
