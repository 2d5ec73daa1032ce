// Start and end of the container library; main thread only.
#include "ov-sound/Init_SOUND.h"

#include "ov-sound/ItemFactory_SOUND.h"

#include "gp/FatalError_GP.h"

#include <utility>

namespace OV::SOUND {

namespace {

// Holds the process-wide start flag and host identity, and works out the library's version from
// one packed number. Starting fills the identity and raises the flag; exit clears both, which is
// what permits another start.
bool started = false;

constexpr uint32_t kLibraryVersionNumber = 10700014;

} // namespace

bool Init_SOUND(uint32_t productId, GP::Version version, ItemFactory* factory) {
    if (started) GP::reportFatalError("Init_SOUND.cpp", 48, nullptr);
    HostIdentity& identity = getHostIdentity();
    identity.productId = productId;
    identity.version = std::move(version);
    // A null factory leaves an earlier installed one in place.
    if (factory != nullptr) setItemFactory(factory);
    started = true;
    return true;
}

bool exit() {
    started = false;
    HostIdentity& identity = getHostIdentity();
    identity.productId = 0;
    identity.version = GP::Version();
    return true;
}

HostIdentity& getHostIdentity() {
    static HostIdentity identity;
    return identity;
}

GP::Version getHostVersion(const HostIdentity& identity) {
    return identity.version;
}

// For 10700014 the major part is 1 and the remainder 700014, which splits into minor 7 and patch
// 14.
GP::Version versionFromPackedNumber(uint32_t number) {
    GP::Version version;
    version.major = number / 10000000;
    version.minor = (number % 10000000) / 100000;
    version.patch = (number % 10000000) % 100000;
    return version;
}

const GP::Version& getLibraryVersion() {
    static const GP::Version version = versionFromPackedNumber(kLibraryVersionNumber);
    return version;
}

uint32_t getLibraryVersionWord() {
    const GP::Version& version = getLibraryVersion();
    // The masks keep a large part from spilling into its neighbour: 1.7.14 gives 0x100000 | 0x7000
    // | 0xE = 0x10700E.
    return (version.major & 0xFFu) << 20 | (version.minor & 0xFFu) << 12 | (version.patch & 0xFFFu);
}

const PA::SNPID& noProduct() {
    static const PA::SNPID none(0u);
    return none;
}

} // namespace OV::SOUND
