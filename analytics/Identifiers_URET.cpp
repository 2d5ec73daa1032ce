// Machine id, hardware fingerprint and distinct id over the registry store and sysfs.
#include "analytics/Identifiers_URET.h"

#include "analytics/BuildSettings_URET.h"
#include "analytics/ClientSettings_URET.h"
#include "analytics/Names_URET.h"
#include "gp/RegistryKey_GP.h"
#include "gp/SystemInfo_GP.h"
#include "gp/TextDigest_GP.h"
#include "platform/sysinfo/SystemQueries.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cctype>
#include <exception>
#include <locale>

namespace ov::uret {

namespace {

const char* const kMachineIdValue = "uret-machine-id";
const char* const kDistinctIdValue = "uret-distinct-id";

std::string randomUuidText() {
    return boost::uuids::to_string(boost::uuids::random_generator()());
}

bool readUserString(const std::string& subKey, const std::string& valueName, std::string& text) {
    OV::GP::RegistryKey key;
    return key.open(productRegistryPath(subKey),
                    OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kUserRoot) &&
           key.readString(valueName, text);
}

std::string trimmedClassic(const std::string& text) {
    const std::locale& classic = std::locale::classic();
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(text[begin], classic))
        ++begin;
    while (end > begin && std::isspace(text[end - 1], classic))
        --end;
    return text.substr(begin, end - begin);
}

// The SHA-256 of the salt followed by the text, its first 32 digits written as a UUID (8-4-4-4-12, lower
// case): what leaves the machine in place of a hardware identifier.
std::string saltedUuid(const std::string& text) {
    const std::string hex = OV::GP::hashToHex(distinctIdSalt() + text, OV::GP::kDigestSha256);
    if (hex.size() < 32) return {};
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20, 12);
}

// The firmware's system UUID when it is a usable 36-character text, else empty.
std::string usableSystemUuid() {
    try {
        const std::string uuid = OV::PLATFORM::readSystemUuid(OV::PLATFORM::sysfsRoot());
        if (uuid.size() == 36 && uuid != "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF") return uuid;
    } catch (const std::exception&) {
    }
    return {};
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    const std::locale& classic = std::locale::classic();
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(a[i], classic) != std::tolower(b[i], classic)) return false;
    return true;
}

} // namespace

const std::string& distinctIdSalt() {
    static const std::string salt = build::kDistinctIdSalt;
    return salt;
}

std::string storedIdentifier(const std::string& valueName) {
    std::string text;
    const bool inShared = readUserString(kSharedKey, valueName, text) && !text.empty();
    if (!inShared) {
        text.clear();
        readUserString(clientSettings().productKey, valueName, text);
    }
    bool rewrite = !inShared;
    if (valueName == kMachineIdValue && !text.empty()) {
        // A machine id kept from a version that stored the firmware's UUID as it is goes out hashed.
        const std::string uuid = usableSystemUuid();
        if (!uuid.empty() && equalsNoCase(text, uuid)) {
            text = saltedUuid(uuid);
            rewrite = true;
        }
    }
    if (text.empty()) text = valueName == kMachineIdValue ? machineIdFromHardware() : randomUuidText();
    if (rewrite) {
        OV::GP::RegistryKey key;
        if (!key.open(productRegistryPath(kSharedKey),
                      OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kReadWrite |
                          OV::GP::RegistryKey::kCreate | OV::GP::RegistryKey::kUserRoot) ||
            !key.writeString(valueName, text))
            return {};
    }
    return text;
}

std::string machineIdFromHardware() {
    const std::string uuid = usableSystemUuid();
    if (!uuid.empty()) return saltedUuid(uuid);
    return nativeHardwareId();
}

std::string nativeHardwareId() {
    OV::GP::SystemInfo::detectDeviceType();
    return saltedUuid(OV::GP::SystemInfo::modelIdentifier() + "; HD:" + primaryDiskSerialNumber());
}

std::string primaryDiskSerialNumber() {
    return trimmedClassic(OV::PLATFORM::readFirstDiskSerial(OV::PLATFORM::sysfsRoot()));
}

std::pair<std::string, std::string> distinctId() {
    std::string kind = "user";
    std::string name;
    if (!readUserString("Portalis", "LastLoggedInUsername", name) || name.empty()) {
        name.clear();
        readUserString("Regdesk", "Username", name);
    }
    if (name.empty()) {
        kind = "machine";
        name = storedIdentifier(kDistinctIdValue);
    }
    if (name.empty()) {
        kind = "random";
        name = randomUuidText();
    }
    const std::locale& classic = std::locale::classic();
    for (char& c : name)
        c = std::tolower(c, classic);
    return {kind, "UID" + OV::GP::hashToHex(distinctIdSalt() + name, OV::GP::kDigestSha256)};
}

} // namespace ov::uret
