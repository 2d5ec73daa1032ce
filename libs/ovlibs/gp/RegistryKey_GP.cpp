// Registry keys over the registry store.
#include "gp/RegistryKey_GP.h"

#include "gp/LibraryState_GP.h"
#include "gp/RegistryCodec_GP.h"

#include <mutex>

namespace OV::GP {

using OV::PLATFORM::RegistryAccess;
using OV::PLATFORM::RegistryHive;
using OV::PLATFORM::RegistryKeyHandle;
using OV::PLATFORM::RegistryStatus;
using OV::PLATFORM::RegistryValue;
using OV::PLATFORM::RegistryView;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Opens registry keys and reads and writes typed values, using either a single key or up to three
// views searched in turn. open picks the mode from its flags, and later calls follow the state it
// leaves in key, viewKeys and elevated. Typed reads hand readValue an acceptance test and decode
// what it picked; typed writes encode first and go through writeValue. The typed calls take the
// recursive registry lock, directly or through the call they forward to, while readValue and
// writeValue count on their caller holding it.
const char* nameOf(const char* name) {
    return name != nullptr ? name : "";
}

// Serves as an acceptance test, letting readValue pass over a value of the wrong type and go on to
// the next view.
bool isDword(const RegistryValue& value) {
    uint32_t ignored = 0;
    return DETAIL::decodeDword(value, ignored);
}

bool isText(const RegistryValue& value) {
    std::string ignored;
    return DETAIL::decodeString(value, ignored);
}

// Ignores ASCII case. sizeof counts the terminating NUL, so the prefix is 9 characters, the same 9
// that open cuts off with substr.
bool startsWithSoftware(const std::string& path) {
    static const char prefix[] = "software\\";
    if (path.size() < sizeof(prefix) - 1) return false;
    for (size_t i = 0; i + 1 < sizeof(prefix); ++i) {
        char c = path[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

RegistryKey::~RegistryKey() {
    reset();
}

bool RegistryKey::open(const std::string& keyPath, int32_t openFlags) {
    Lock lock(DETAIL::registryLock());
    // State from an earlier open is dropped first; reset locks again, which works because the lock
    // is recursive.
    reset();
    // An elevated process opens the key directly, so the flag is removed before it can select the
    // elevated branch.
    if (processIsElevated) openFlags &= ~kElevated;
    flags = openFlags;

    if (multiView()) {
        path = keyPath;
        if ((flags & kNoUserView) == 0)
            RegistryKeyHandle::open(RegistryHive::User, path, RegistryView::Bits64, RegistryAccess::Read,
                                    viewKeys[0]);
        RegistryKeyHandle::open(RegistryHive::Machine, path, RegistryView::Bits64, RegistryAccess::Read,
                                viewKeys[1]);
        RegistryKeyHandle::open(RegistryHive::Machine, path, RegistryView::Bits32, RegistryAccess::Read,
                                viewKeys[2]);
        // One open view is enough. The first in the order user, machine 64-bit, machine 32-bit
        // also becomes key, which makes isOpen true and decides root.
        for (int i = 0; i < 3; ++i) {
            if (viewKeys[i].isOpen()) {
                key = viewKeys[i];
                root = i == 0 ? Root::User : Root::Machine;
                return true;
            }
        }
        return false;
    }

    // kCreate asks for write access even without kReadWrite.
    const RegistryAccess access =
        (flags & (kCreate | kReadWrite)) != 0 ? RegistryAccess::ReadWrite : RegistryAccess::Read;
    bool opened = false;
    if ((flags & kUserRoot) != 0) {
        path = keyPath;
        root = Root::User;
        opened = RegistryKeyHandle::open(RegistryHive::User, path, RegistryView::Bits64, access, key) ==
                 RegistryStatus::Ok;
        if (opened) view = 0;
    } else if ((flags & kMachineRoot) != 0) {
        path = keyPath;
        root = Root::Machine;
        view = 1;
        if ((flags & kElevated) != 0) {
            elevated = true;
            if ((flags & kView32) != 0) {
                view = 2;
                // Here the 32-bit view is expressed in the path: software\App becomes
                // Software\Wow6432Node\App.
                if (startsWithSoftware(path)) path = "Software\\Wow6432Node\\" + path.substr(9);
            }
            // The elevated writer that would take this key does not exist on this platform.
            return false;
        }
        if ((flags & kView32) != 0) {
            opened = RegistryKeyHandle::open(RegistryHive::Machine, path, RegistryView::Bits32, access,
                                             key) == RegistryStatus::Ok;
            if (opened) view = 2;
        } else {
            opened = RegistryKeyHandle::open(RegistryHive::Machine, path, RegistryView::Bits64, access,
                                             key) == RegistryStatus::Ok;
        }
    }
    if (opened) return true;

    // Creation is tried only after the plain open failed, with the same root and view. root is
    // still None when neither root flag was given, and then nothing is created.
    if ((flags & kCreate) != 0 && root != Root::None) {
        if (root == Root::User) {
            opened = RegistryKeyHandle::create(RegistryHive::User, path, RegistryView::Bits64,
                                               RegistryAccess::ReadWrite, key) == RegistryStatus::Ok;
            if (opened) view = 0;
        } else if ((flags & kView32) != 0) {
            opened = RegistryKeyHandle::create(RegistryHive::Machine, path, RegistryView::Bits32,
                                               RegistryAccess::ReadWrite, key) == RegistryStatus::Ok;
            if (opened) view = 2;
        } else {
            opened = RegistryKeyHandle::create(RegistryHive::Machine, path, RegistryView::Bits64,
                                               RegistryAccess::ReadWrite, key) == RegistryStatus::Ok;
        }
        if (opened) return true;
    }
    // Clears the path, root and view set on the way, so a failed attempt leaves no half-filled
    // state.
    reset();
    return false;
}

bool RegistryKey::isOpen() const {
    Lock lock(DETAIL::registryLock());
    return key.isOpen() || elevatedOpen;
}

// The first accepted value wins: if the user view holds text under a name asked for as a number,
// the search moves on to the machine views. out is written only on success.
bool RegistryKey::readValue(const char* name, bool (*accept)(const RegistryValue&), RegistryValue& out) {
    // An elevated key reads through the elevated writer, which this platform does not have.
    if (elevated) return false;
    if (multiView()) {
        for (const RegistryKeyHandle& handle : viewKeys) {
            RegistryValue value;
            if (handle.isOpen() && handle.queryValue(nameOf(name), value) == RegistryStatus::Ok &&
                accept(value)) {
                out = std::move(value);
                return true;
            }
        }
        return false;
    }
    RegistryValue value;
    if (!key.isOpen() || key.queryValue(nameOf(name), value) != RegistryStatus::Ok || !accept(value))
        return false;
    out = std::move(value);
    return true;
}

bool RegistryKey::writeValue(const char* name, uint32_t type, const std::vector<uint8_t>& data) {
    if (elevated || !key.isOpen()) return false;
    return key.setValue(nameOf(name), type, data) == RegistryStatus::Ok;
}

bool RegistryKey::readInt(const std::string& name, int32_t& out) {
    return readIntByName(name.c_str(), out);
}

bool RegistryKey::readIntByName(const char* name, int32_t& out) {
    Lock lock(DETAIL::registryLock());
    RegistryValue value;
    uint32_t number = 0;
    // readValue has already checked the type; decoding again is what yields the number, and out
    // stays untouched on failure.
    if (!readValue(name, isDword, value) || !DETAIL::decodeDword(value, number)) return false;
    out = static_cast<int32_t>(number);
    return true;
}

bool RegistryKey::readBool(const std::string& name, bool& out) {
    int32_t number = 0;
    if (!readInt(name, number)) return false;
    // Any non-zero number counts as true, while writeBool stores exactly 1 or 0.
    out = number != 0;
    return true;
}

bool RegistryKey::readString(const std::string& name, std::string& out) {
    return readStringByName(name.c_str(), out);
}

bool RegistryKey::readStringByName(const char* name, std::string& out) {
    Lock lock(DETAIL::registryLock());
    RegistryValue value;
    std::string text;
    if (!readValue(name, isText, value) || !DETAIL::decodeString(value, text)) return false;
    out = std::move(text);
    return true;
}

bool RegistryKey::writeInt(const std::string& name, uint32_t value) {
    return writeIntByName(name.c_str(), value);
}

// Values above 0x7FFFFFFF come back negative from readIntByName: 0xFFFFFFFF reads as -1.
bool RegistryKey::writeIntByName(const char* name, uint32_t value) {
    Lock lock(DETAIL::registryLock());
    return writeValue(name, OV::PLATFORM::REG_DWORD, DETAIL::encodeDword(value));
}

bool RegistryKey::writeBool(const char* name, bool value) {
    return writeIntByName(name, value ? 1 : 0);
}

bool RegistryKey::writeString(const std::string& name, const std::string& value) {
    return writeStringByName(name.c_str(), value);
}

bool RegistryKey::writeStringByName(const char* name, const std::string& value) {
    Lock lock(DETAIL::registryLock());
    return writeValue(name, OV::PLATFORM::REG_SZ, DETAIL::encodeString(value));
}

// Takes the lock itself because the destructor calls it without holding it. In multi-view mode key
// was assigned from a view slot, so key and the slots are all closed.
void RegistryKey::reset() {
    Lock lock(DETAIL::registryLock());
    key.close();
    for (RegistryKeyHandle& handle : viewKeys)
        handle.close();
    path.clear();
    root = Root::None;
    flags = 0;
    view = 0;
    elevated = false;
    elevatedOpen = false;
}

} // namespace OV::GP
