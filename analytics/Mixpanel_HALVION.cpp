// The synthesizer's analytics set-up over the analytics client.
#include "analytics/Mixpanel_HALVION.h"

#include "abFramework/IInstrument_AB.h"
#include "analytics/AnalyticsProductProperty_PA.h"
#include "analytics/ApplicationProperties_URET.h"
#include "analytics/Client_URET.h"
#include "analytics/Event_URET.h"
#include "analytics/JsonFile_URET.h"
#include "analytics/Names_URET.h"
#include "framework/Application_UIA.h"
#include "framework/OpenEditorCount_UIA.h"
#include "gp/FilePath_GP.h"

#include <atomic>
#include <filesystem>

namespace OV::HALVION::mixpanel {

namespace {

std::atomic<uint64_t> sampleRate{0};
std::atomic<uint64_t> blockSize{0};
bool startEventSent = false;

// The most unsent events the data file keeps.
constexpr uint64_t kMaxSavedEvents = 1500;

} // namespace

void init(OV::UIA::IApplication* application, StartupMode mode) {
    const std::filesystem::path path(userDataPath());
    ov::uret::makePrivateFile(path);
    ov::uret::Client::setDataFile(path, kMaxSavedEvents);
    setSuperProperties(ov::uret::makeApplicationProperties(application));
    setSuperProperties(OV::PA::formatProductIdsForAnalytics(OV::PA::SNPID(std::string("140"))));
    ov::uret::Client::registerPropertyProvider(
        ov::uret::kPropInstanceCount, [](void*) -> ov::uret::PropertyValue {
            return static_cast<uint64_t>(OV::AB::IInstrument::liveInstrumentCount());
        });
    ov::uret::Client::registerPropertyProvider(
        ov::uret::kPropEditorsOpenCount, [](void*) -> ov::uret::PropertyValue {
            return OV::UIA::openEditorCount.load(std::memory_order_relaxed);
        });
    ov::uret::Client::registerPropertyProvider(
        ov::uret::kPropSampleRate,
        [](void*) -> ov::uret::PropertyValue { return sampleRate.load(std::memory_order_relaxed); });
    ov::uret::Client::registerPropertyProvider(
        ov::uret::kPropBufferSize,
        [](void*) -> ov::uret::PropertyValue { return blockSize.load(std::memory_order_relaxed); });
    auto* windowed = dynamic_cast<OV::UIA::Application*>(application);
    if (mode == StartupNormal && windowed != nullptr) {
        ov::uret::Client::setSuperProperty(ov::uret::kPropHostName, windowed->hostName());
        const std::string version = windowed->hostVersion();
        if (!version.empty()) ov::uret::Client::setSuperProperty(ov::uret::kPropHostVersion, version);
    }
    ov::uret::Client::setOptionalFlag(false);
    ov::uret::Client::initialize("Halvion", OV::GP::Version(1, 7, 0, 0), 0, true);
    if (mode == StartupNormal && !startEventSent) {
        ov::uret::Client::track(ov::uret::makeApplicationStartEvent(), nullptr);
        startEventSent = true;
    }
}

bool shutdown() {
    return ov::uret::Client::shutdown();
}

bool isTransferAllowed() {
    return ov::uret::Client::isTransferAllowed();
}

void setTransferAllowed(bool allowed) {
    ov::uret::Client::setTransferAllowed(allowed);
}

void setSampleRate(uint32_t rate) {
    sampleRate.store(rate, std::memory_order_relaxed);
}

void setBufferSize(uint32_t frames) {
    blockSize.store(frames, std::memory_order_relaxed);
}

std::wstring userDataPath() {
    return (OV::GP::getLocalAppDataMakerFolder() / OV::GP::toPathString("Halvion") / "UserData.json")
        .wstring();
}

void setSuperProperties(const ov::uret::PropertyMap& map) {
    for (const auto& [name, value] : map)
        ov::uret::Client::setSuperProperty(name, value);
}

} // namespace OV::HALVION::mixpanel
