// Resource storage and stream over the embedded-resource registry.
#include "gp/ResourceStream_GP.h"

#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"

#include <iostream>
#include <stdexcept>

namespace OV::GP {

ResourceStorage::~ResourceStorage() {
    close();
}

void ResourceStorage::close() {
    inner.reset();
    mode = ModeNone;
    state = StateClosed;
}

uint64_t ResourceStorage::read(void* buffer, uint64_t size) {
    if (!isUsable() || !inner) return 0;
    const uint64_t got = inner->read(buffer, size);
    state = inner->state;
    return got;
}

uint64_t ResourceStorage::write(const void* buffer, uint64_t size) {
    if (!isUsable() || !inner) return 0;
    const uint64_t written = inner->write(buffer, size);
    state = inner->state;
    return written;
}

int64_t ResourceStorage::tell64() {
    return isOpen() && inner ? inner->tell64() : -1;
}

void ResourceStorage::seek64(int64_t offset, int32_t origin) {
    if (!inner) return;
    inner->seek64(offset, origin);
    state = inner->state;
}

bool ResourceStream::open(const void* /*module*/, uint16_t id, const char* typeName) {
    resourceStorage.close();
    const char* type = typeName != nullptr ? typeName : "";
    EmbeddedResource resource;
    try {
        resource = findResourceById(internName(type), id);
    } catch (const std::runtime_error&) {
        std::cerr << "cannot resolve resource: " << type << ' ' << id << std::endl;
        return false;
    }
    auto bytes = std::make_unique<MemoryStorage>();
    bytes->openBuffer(IStorage::ModeRead, resource.data, resource.size);
    resourceStorage.mode = IStorage::ModeRead;
    resourceStorage.state = bytes->state;
    resourceStorage.inner = std::move(bytes);
    return true;
}

} // namespace OV::GP
