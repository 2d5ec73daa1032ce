// Two process-wide maps of embedded resources: by name, and by (type, id).
#include "gp/EmbeddedResource_GP.h"

#include <stdexcept>
#include <unordered_map>

namespace OV::GP {
namespace {

struct TypeAndId {
    InternedName type;
    int32_t id;
    bool operator==(const TypeAndId&) const = default;
};

struct TypeAndIdHash {
    size_t operator()(const TypeAndId& key) const noexcept {
        // FNV-1a (64-bit) over the id's bytes, least significant first, folded with the type's hash;
        // the multiplier is 2^64 divided by the golden ratio, rounded to a multiple of 2^15.
        uint64_t h = 0xcbf29ce484222325ULL;
        const auto id = static_cast<uint32_t>(key.id);
        for (int i = 0; i < 4; ++i) {
            h ^= (id >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ULL;
        }
        return static_cast<size_t>(h - key.type.hash() * 0x61C8864680B58000ULL);
    }
};

constexpr size_t kInitialBuckets = 8;

using ByName = std::unordered_map<InternedName, EmbeddedResource>;
using ById = std::unordered_map<TypeAndId, EmbeddedResource, TypeAndIdHash>;

ByName& resourcesByName() {
    static ByName map = [] {
        ByName m(kInitialBuckets);
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

ById& resourcesById() {
    static ById map = [] {
        ById m(kInitialBuckets);
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

} // namespace

void registerResource(InternedName type, InternedName name, int32_t id, const EmbeddedResource& resource) {
    ByName& byName = resourcesByName();
    ById& byId = resourcesById();
    const TypeAndId key{type, id};
    // Both keys are checked before either map changes, so a clash leaves no half-registered block.
    if (byName.count(name) != 0 || byId.count(key) != 0)
        throw std::runtime_error("resource already registered");
    byName.emplace(name, resource);
    try {
        byId.emplace(key, resource);
    } catch (...) {
        byName.erase(name);
        throw;
    }
}

EmbeddedResource findResourceByName(InternedName name) {
    const ByName& byName = resourcesByName();
    auto it = byName.find(name);
    if (it == byName.end()) throw std::runtime_error("resource not found");
    return it->second;
}

EmbeddedResource findResourceById(InternedName type, int32_t id) {
    const ById& byId = resourcesById();
    auto it = byId.find(TypeAndId{type, id});
    if (it == byId.end()) throw std::runtime_error("resource not found");
    return it->second;
}

} // namespace OV::GP
