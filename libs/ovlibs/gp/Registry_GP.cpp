// The settings store's free functions over its one back end.
#include "gp/Registry_GP.h"

#include "gp/ATLRegistryImpl_GP.h"
#include "gp/RegistryCodec_GP.h"

#include <memory>
#include <mutex>

namespace OV::GP::Registry {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::unique_ptr<DETAIL::IRegistryImpl>& backEnd() {
    static std::unique_ptr<DETAIL::IRegistryImpl> impl;
    return impl;
}

// Scope-2 writes look at the machine value first, so an unchanged value never asks for elevation.
bool machineHolds(uint32_t value, const char* name) {
    auto& impl = backEnd();
    if (!impl->needsElevation()) return false;
    uint32_t stored = 0;
    return impl->readUInt(name, 0, stored, 1) && stored == value;
}

bool writeNumber(const char* name, uint32_t value, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl == nullptr) return false;
    if (scope == 2 && machineHolds(value, name)) return true;
    return impl->writeUInt(name, value, scope);
}

} // namespace

bool init(const std::string& productName) {
    Lock lock(DETAIL::registryLock());
    auto impl = std::make_unique<DETAIL::ATLRegistryImpl>();
    impl->setUp(productName);
    backEnd() = std::move(impl);
    return true;
}

bool terminate() {
    Lock lock(DETAIL::registryLock());
    if (auto& impl = backEnd()) {
        impl->flush();
        impl.reset();
    }
    return true;
}

void flush() {
    Lock lock(DETAIL::registryLock());
    if (auto& impl = backEnd()) impl->flush();
}

bool readString(const char* name, const char* defaultValue, std::string& out, int32_t scope) {
    return readString(name, std::string(defaultValue != nullptr ? defaultValue : ""), out, scope);
}

bool readString(const char* name, const std::string& defaultValue, std::string& out, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl != nullptr && impl->readString(name, out, scope)) return true;
    out = defaultValue;
    return false;
}

bool readInt(const char* name, int32_t defaultValue, int32_t& out, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl != nullptr) return impl->readInt(name, defaultValue, out, scope);
    out = defaultValue;
    return false;
}

bool readUInt(const char* name, uint32_t defaultValue, uint32_t& out, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl != nullptr) return impl->readUInt(name, defaultValue, out, scope);
    out = defaultValue;
    return false;
}

bool readFloat(const char* name, float defaultValue, float& out, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl != nullptr) return impl->readFloat(name, defaultValue, out, scope);
    out = defaultValue;
    return false;
}

bool readBool(const char* name, bool defaultValue, bool& out, int32_t scope) {
    int32_t stored = 0;
    if (readInt(name, defaultValue ? 1 : 0, stored, scope)) {
        out = stored != 0;
        return true;
    }
    out = defaultValue;
    return false;
}

bool writeCString(const char* name, const char* value, int32_t scope) {
    return writeString(name, std::string(value != nullptr ? value : ""), scope);
}

bool writeString(const char* name, const std::string& value, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl == nullptr) return false;
    if (scope == 2 && impl->needsElevation()) {
        std::string stored;
        if (impl->readString(name, stored, 1) && stored == value) return true;
    }
    return impl->writeString(name, value, scope);
}

bool writeInt(const char* name, int32_t value, int32_t scope) {
    return writeNumber(name, static_cast<uint32_t>(value), scope);
}

bool writeUInt(const char* name, uint32_t value, int32_t scope) {
    return writeNumber(name, value, scope);
}

bool writeFloat(const char* name, float value, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl == nullptr) return false;
    if (scope == 2 && impl->needsElevation()) {
        float stored = 0.0f;
        if (impl->readFloat(name, 0.0f, stored, 1) && stored == value) return true;
    }
    return impl->writeFloat(name, value, scope);
}

bool writeBool(const char* name, bool value, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl == nullptr) return false;
    if (scope == 2 && impl->needsElevation()) {
        int32_t stored = 0;
        if (impl->readInt(name, 0, stored, 1) && (stored != 0) == value) return true;
    }
    return impl->writeInt(name, value ? 1 : 0, scope);
}

bool deleteValue(const char* name, int32_t scope) {
    Lock lock(DETAIL::registryLock());
    auto& impl = backEnd();
    if (impl == nullptr) return false;
    // Like writes, a scope outside 0..2 must not reach the machine key.
    if (scope < 0 || scope > 2) return false;
    return impl->deleteValue(name, scope != 0);
}

} // namespace OV::GP::Registry
