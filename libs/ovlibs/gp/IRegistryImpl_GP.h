// The back end of the settings store: typed values by name and scope in the product's user and machine keys.
// Scopes: 0 the user key, 1 the machine key, 2 the user key then the machine key for reads and the machine
// key (elevated when needed) for writes. Called under the registry lock only.
#pragma once

#include <cstdint>
#include <string>

namespace OV::GP::DETAIL {

class IRegistryImpl {
public:
    virtual ~IRegistryImpl() = default;
    virtual bool readFloat(const char* name, float defaultValue, float& out, int32_t scope) = 0;
    virtual bool readInt(const char* name, int32_t defaultValue, int32_t& out, int32_t scope) = 0;
    virtual bool readUInt(const char* name, uint32_t defaultValue, uint32_t& out, int32_t scope) = 0;
    virtual bool readString(const char* name, std::string& out, int32_t scope) = 0;
    virtual bool writeFloat(const char* name, float value, int32_t scope) = 0;
    virtual bool writeInt(const char* name, int32_t value, int32_t scope) = 0;
    virtual bool writeUInt(const char* name, uint32_t value, int32_t scope) = 0;
    virtual bool writeString(const char* name, const std::string& value, int32_t scope) = 0;
    virtual bool useMachineRoot(bool wow6432Node) = 0;
    virtual bool deleteValue(const char* name, bool machine) = 0;
    virtual bool deleteKey(const char* subKeyName, bool machine) = 0;
    virtual bool unsupportedOperation() = 0;
    virtual void flush() = 0;
    virtual bool needsElevation() = 0;
    virtual void disableMachineWrites() = 0;
};

} // namespace OV::GP::DETAIL
