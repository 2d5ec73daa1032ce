// Streams over embedded resources: the bytes of a resource registered with the embedded-resource
// registry, found by type name and numeric id and read in place (never copied, never freed).
// Linux executables carry no resources of their own, so every lookup goes to the registry.
#pragma once

#include "gp/MemoryStorage_GP.h"
#include "gp/Stream_GP.h"

#include <cstdint>
#include <memory>

namespace OV::GP {

class ResourceStorage : public IStorage {
public:
    ResourceStorage() = default;
    ~ResourceStorage() override;

    void close();

    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    int64_t tell64() override;
    void seek64(int64_t offset, int32_t origin) override;

private:
    friend class ResourceStream;
    // Read-only over the resource's bytes.
    std::unique_ptr<MemoryStorage> inner;
};

class ResourceStream : public Stream {
public:
    ResourceStream() : Stream(&resourceStorage) {}

    // Opens the resource of type `typeName` and `id`. `module` names the executable image whose
    // own resources would be searched first; there are none on this platform. A resource that
    // cannot be found is reported on the error console and the open fails.
    bool open(const void* module, uint16_t id, const char* typeName);

    ResourceStorage resourceStorage;
};

} // namespace OV::GP
