// The settings store's back end over the registry store.
#include "gp/ATLRegistryImpl_GP.h"

#include "gp/RegistryCodec_GP.h"

#include <bit>

namespace OV::GP::DETAIL {

using OV::PLATFORM::RegistryAccess;
using OV::PLATFORM::RegistryHive;
using OV::PLATFORM::RegistryKeyHandle;
using OV::PLATFORM::RegistryStatus;
using OV::PLATFORM::RegistryValue;
using OV::PLATFORM::RegistryView;

namespace {

// A null name is the key's default value, as in the registry.
const char* nameOf(const char* name) {
    return name != nullptr ? name : "";
}

} // namespace

ATLRegistryImpl::~ATLRegistryImpl() {
    closeKeys();
}

// Brings the object back to holding no keys, so setUp can run again for another product and the
// destructor can share the path. machineKey32 is emptied rather than closed in place, because
// readOrder takes its mere presence as a sign that it can be read.
void ATLRegistryImpl::closeKeys() {
    userKey.close();
    machineKey.close();
    machineKey32.reset();
    keysOpen = false;
}

// Can be called again: the old keys go first. The result of creating the user key is not checked
// here, so a failure shows later, when a write finds the handle not open and returns false.
void ATLRegistryImpl::setUp(const std::string& name) {
    closeKeys();
    productName = name;
    RegistryKeyHandle::create(RegistryHive::User, "Software\\Orvalis\\" + productName, RegistryView::Bits64,
                              RegistryAccess::ReadWrite, userKey);

    const std::string machinePath = "SOFTWARE\\Orvalis\\" + productName;
    // disableMachineWrites only sets this flag, so it has to be called before setUp to keep the
    // machine key from being created. The key is then opened for reading only.
    if (machineWritesDisabled) {
        elevationNeeded = true;
        RegistryKeyHandle::open(RegistryHive::Machine, machinePath, RegistryView::Bits64,
                                RegistryAccess::Read, machineKey);
    } else if (RegistryKeyHandle::create(RegistryHive::Machine, machinePath, RegistryView::Bits64,
                                         RegistryAccess::ReadWrite, machineKey) == RegistryStatus::Ok) {
        elevationNeeded = false;
    } else {
        // The create was refused, typically for lack of rights. Opening the key read-only keeps
        // machine settings readable, while elevationNeeded makes writeTarget refuse scope 2.
        elevationNeeded = true;
        RegistryKeyHandle::open(RegistryHive::Machine, machinePath, RegistryView::Bits64,
                                RegistryAccess::Read, machineKey);
    }

    // The 32-bit view is opened into a local handle and moved into the member only on success. It
    // is never created here, and no write goes to it.
    RegistryKeyHandle narrow;
    if (RegistryKeyHandle::open(RegistryHive::Machine, machinePath, RegistryView::Bits32,
                                RegistryAccess::Read, narrow) == RegistryStatus::Ok)
        machineKey32 = std::move(narrow);
    keysOpen = true;
}

// Scope 0 gives the user key, scope 1 the machine key and then its 32-bit view if that was opened,
// scope 2 the user key followed by both. Three is therefore the most the array must hold. The
// pointers refer to members and go stale when closeKeys runs.
size_t ATLRegistryImpl::readOrder(int32_t scope, const RegistryKeyHandle* (&keys)[3]) const {
    size_t count = 0;
    if (scope == 0 || scope == 2) keys[count++] = &userKey;
    if (scope == 1 || scope == 2) {
        keys[count++] = &machineKey;
        if (machineKey32) keys[count++] = &*machineKey32;
    }
    return count;
}

// A value that is absent, or present but not decodable as a number, does not end the search: the
// next key in the order gets its turn. With scope 2, a text stored under the user key thus lets a
// number in the machine key be found.
bool ATLRegistryImpl::readNumber(const char* name, uint32_t& out, int32_t scope) {
    const RegistryKeyHandle* keys[3] = {};
    size_t count = readOrder(scope, keys);
    for (size_t i = 0; i < count; ++i) {
        RegistryValue value;
        if (keys[i]->queryValue(nameOf(name), value) == RegistryStatus::Ok && decodeShortNumber(value, out))
            return true;
    }
    return false;
}

// A float is stored as the bit pattern of a 32-bit number, so 1.0f is kept as 0x3F800000. When
// nothing is found, out still receives the default and the false result only tells that it did.
bool ATLRegistryImpl::readFloat(const char* name, float defaultValue, float& out, int32_t scope) {
    uint32_t bits = 0;
    if (!readNumber(name, bits, scope)) {
        out = defaultValue;
        return false;
    }
    out = std::bit_cast<float>(bits);
    return true;
}

bool ATLRegistryImpl::readInt(const char* name, int32_t defaultValue, int32_t& out, int32_t scope) {
    uint32_t number = 0;
    if (!readNumber(name, number, scope)) {
        out = defaultValue;
        return false;
    }
    // Undoes the cast in writeInt: a stored 0xFFFFFFFF comes back as -1.
    out = static_cast<int32_t>(number);
    return true;
}

bool ATLRegistryImpl::readUInt(const char* name, uint32_t defaultValue, uint32_t& out, int32_t scope) {
    uint32_t number = 0;
    if (!readNumber(name, number, scope)) {
        out = defaultValue;
        return false;
    }
    out = number;
    return true;
}

// Unlike the number reads this takes no default: when no key has a decodable string, out keeps
// what the caller put there. Decoding into a local text keeps a failed attempt from touching out.
bool ATLRegistryImpl::readString(const char* name, std::string& out, int32_t scope) {
    const RegistryKeyHandle* keys[3] = {};
    size_t count = readOrder(scope, keys);
    for (size_t i = 0; i < count; ++i) {
        RegistryValue value;
        std::string text;
        if (keys[i]->queryValue(nameOf(name), value) == RegistryStatus::Ok && decodeString(value, text)) {
            out = std::move(text);
            return true;
        }
    }
    return false;
}

// Reads of scope 2 search several keys, but a write goes to exactly one. Since such a read looks
// in the user key first, a user value of the same name still wins over one written to the machine
// key.
const RegistryKeyHandle* ATLRegistryImpl::writeTarget(int32_t scope) {
    switch (scope) {
    case 0:
        return &userKey;
    case 1:
        return machineWritesDisabled ? nullptr : &machineKey;
    case 2:
        // There is no elevated writer on this platform: a write that needs one fails as when the user refuses
        // the elevation or the writer is not installed.
        return elevationNeeded ? nullptr : &machineKey;
    default:
        // A scope outside 0..2 names no key: writing it to the machine key would let a bad argument change
        // machine-wide settings.
        return nullptr;
    }
}

bool ATLRegistryImpl::writeFloat(const char* name, float value, int32_t scope) {
    return writeUInt(name, std::bit_cast<uint32_t>(value), scope);
}

bool ATLRegistryImpl::writeInt(const char* name, int32_t value, int32_t scope) {
    return writeUInt(name, static_cast<uint32_t>(value), scope);
}

bool ATLRegistryImpl::writeUInt(const char* name, uint32_t value, int32_t scope) {
    const RegistryKeyHandle* key = writeTarget(scope);
    // A scope may name a key that setUp could not open, so both the null and the closed case end
    // here as a plain false.
    if (key == nullptr || !key->isOpen()) return false;
    return key->setValue(nameOf(name), OV::PLATFORM::REG_DWORD, encodeDword(value)) == RegistryStatus::Ok;
}

bool ATLRegistryImpl::writeString(const char* name, const std::string& value, int32_t scope) {
    const RegistryKeyHandle* key = writeTarget(scope);
    if (key == nullptr || !key->isOpen()) return false;
    return key->setValue(nameOf(name), OV::PLATFORM::REG_SZ, encodeString(value)) == RegistryStatus::Ok;
}

bool ATLRegistryImpl::useMachineRoot(bool) {
    // Chooses the root of the elevated writer, which this platform does not have.
    return false;
}

// Picks the key by the flag alone, without writeTarget, and leaves the outcome to the store's
// status. The 32-bit view is left as it is, so a read of scope 1 or 2 may still find a value
// there.
bool ATLRegistryImpl::deleteValue(const char* name, bool machine) {
    const RegistryKeyHandle& key = machine ? machineKey : userKey;
    return key.deleteValue(nameOf(name)) == RegistryStatus::Ok;
}

bool ATLRegistryImpl::deleteKey(const char* subKeyName, bool machine) {
    // An empty name denotes no subkey, so it is turned away before it can reach a call that
    // removes a whole tree.
    if (subKeyName == nullptr || subKeyName[0] == '\0') return false;
    const RegistryKeyHandle& key = machine ? machineKey : userKey;
    return key.deleteSubKeyTree(subKeyName) == RegistryStatus::Ok;
}

void ATLRegistryImpl::flush() {
    // Every write of the registry store is committed before it returns; there is nothing left to flush.
}

} // namespace OV::GP::DETAIL
