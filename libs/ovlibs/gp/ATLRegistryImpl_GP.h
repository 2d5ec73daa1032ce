// The settings store's back end over the registry store: the key "Software\Orvalis\<product>" in the user
// hive and in both views of the machine hive. A process that may not write the machine hive opens the
// machine key read-only and needs elevation for machine writes; Linux has no elevated writer, so those
// writes fail. Called under the registry lock only.
#pragma once

#include "gp/IRegistryImpl_GP.h"
#include "platform/registry/RegistryStore.h"

#include <optional>
#include <string>

namespace OV::GP::DETAIL {

class ATLRegistryImpl : public IRegistryImpl {
public:
    ATLRegistryImpl() = default;
    ~ATLRegistryImpl() override;

    // Opens the keys of the product, creating the user key and, when the machine hive is writable, the
    // machine key.
    void setUp(const std::string& productName);

    bool readFloat(const char* name, float defaultValue, float& out, int32_t scope) override;
    bool readInt(const char* name, int32_t defaultValue, int32_t& out, int32_t scope) override;
    bool readUInt(const char* name, uint32_t defaultValue, uint32_t& out, int32_t scope) override;
    bool readString(const char* name, std::string& out, int32_t scope) override;
    bool writeFloat(const char* name, float value, int32_t scope) override;
    bool writeInt(const char* name, int32_t value, int32_t scope) override;
    bool writeUInt(const char* name, uint32_t value, int32_t scope) override;
    bool writeString(const char* name, const std::string& value, int32_t scope) override;
    bool useMachineRoot(bool wow6432Node) override;
    bool deleteValue(const char* name, bool machine) override;
    bool deleteKey(const char* subKeyName, bool machine) override;
    bool unsupportedOperation() override { return false; }
    void flush() override;
    bool needsElevation() override { return elevationNeeded; }
    void disableMachineWrites() override { machineWritesDisabled = true; }

private:
    void closeKeys();
    // The keys a read of the scope looks in, in order: any scope outside 0..2 reads nothing.
    size_t readOrder(int32_t scope, const OV::PLATFORM::RegistryKeyHandle* (&keys)[3]) const;
    // The first key of the scope's read order that holds a value of that name.
    bool readNumber(const char* name, uint32_t& out, int32_t scope);
    // The key a write of that scope goes to; null when the write is refused or needs the elevated writer.
    const OV::PLATFORM::RegistryKeyHandle* writeTarget(int32_t scope);

    bool keysOpen = false;
    OV::PLATFORM::RegistryKeyHandle userKey;
    OV::PLATFORM::RegistryKeyHandle machineKey;
    std::optional<OV::PLATFORM::RegistryKeyHandle> machineKey32;
    bool elevationNeeded = true;
    bool machineWritesDisabled = false;
    std::string productName;
};

} // namespace OV::GP::DETAIL
