// Attaching, the 'var ' chunk and the path sections of the untyped variable levels.
#include "importer/framework/VariableBase_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"

#include <cassert>

namespace OV::V2IMPORT::DESC {

// Ties a variable to its owner, restores and stores its id through the stream, and finds the
// owner's path section. Reading goes through the shared header check first, so a chunk with a
// wrong tag or too new a version never touches the id. Until attach has run, owner and engine are
// null and the parent section is null too.
void assertVariableThread() {
    assert(ownerThreadId.load(std::memory_order_relaxed) == 0 || isOwnerThread());
}

void VariableBase::attach(VariableOwner* owner, Engine* engine) {
    assertVariableThread();
    Publisher::init();
    owner_ = owner;
    engine_ = engine;
}

bool VariableBase::readChunkHeader(GP::Stream& stream, std::uint32_t tag, std::uint32_t& version) const {
    const std::uint32_t stored = stream.readUInt32();
    version = stream.readUInt32();
    // With streamVersion 2, stored versions 0 to 2 pass and 3 is refused.
    if (stream.hasFailed() || stored != tag) return false;
    return version <= static_cast<std::uint32_t>(streamVersion());
}

bool VariableBase::read(GP::Stream& stream, std::uint32_t flags) {
    (void)flags;
    std::uint32_t version = 0;
    if (!readChunkHeader(stream, variableChunkTag, version)) return false;
    const std::uint32_t stored = stream.readUInt32();
    if (stream.hasFailed()) return false;
    // Assigned only after the failure check, so a truncated chunk leaves the old id in place.
    id_ = stored;
    return true;
}

void VariableBase::write(GP::Stream& stream, std::uint32_t flags) {
    (void)flags;
    stream.writeUInt32(variableChunkTag);
    stream.writeUInt32(static_cast<std::uint32_t>(streamVersion()));
    stream.writeUInt32(id_);
}

namespace {

template <class Owner> TreePathSection* ownerSection(VariableOwner* owner) {
    // The cast gives null for a null owner as well as for one of another kind.
    auto* typed = dynamic_cast<Owner*>(owner);
    return typed ? typed->pathSection() : nullptr;
}

} // namespace

TreePathSection* ParameterBase::parentSection() const {
    return ownerSection<ParameterOwner>(owner());
}

TreePathSection* PropertyBase::parentSection() const {
    return ownerSection<PropertyOwner>(owner());
}

} // namespace OV::V2IMPORT::DESC
