// The identifiers every analytics event carries: the machine id kept in "uret-machine-id", the hardware
// fingerprint that replaces an unusable system UUID (neither the firmware's UUID nor a disk serial leaves
// the machine other than as a salted hash), and the distinct id that names a user without sending
// a user name. Everything runs on the thread that starts the client (main thread).
#pragma once

#include <string>
#include <utility>

namespace ov::uret {

// The 24-character salt of the distinct id (a build setting), used as text.
const std::string& distinctIdSalt();

// The identifier kept under the value name in the user's "Software\Orvalis\Shared": copied there from the
// client's product key when only that holds it, created when neither does. A machine id that is the
// firmware's UUID as it is (kept by an older version) is replaced by its salted hash. Empty when it cannot be
// stored.
std::string storedIdentifier(const std::string& valueName);

// The salted hash of the firmware's system UUID when that is a usable 36-character text, else the hardware
// fingerprint. Salted hashes are the SHA-256 of the salt followed by the text, the first 32 digits written
// as a UUID (8-4-4-4-12, lower case).
std::string machineIdFromHardware();

// The salted hash of "<model identifier>; HD:<disk serial>".
std::string nativeHardwareId();

// The trimmed serial number of the machine's first whole disk; empty when it has none.
std::string primaryDiskSerialNumber();

// Source kind ("user", "machine" or "random") and the id: "UID" and the SHA-256 of the salt followed by
// the lower-cased name, 67 characters.
std::pair<std::string, std::string> distinctId();

} // namespace ov::uret
