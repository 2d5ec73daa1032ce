// Variable owners: the id map, searched owners, release and the 'varo' chunk.
#include "importer/framework/VariableOwner_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"

#include <algorithm>
#include <cassert>
#include <set>

namespace OV::V2IMPORT::DESC {

// Keeps two views of an object's variables: the map of its own ones, which writing and releasing
// use, and the list of searched owners, through which lookup, indexing and counting go. Since init
// enters the owner in its own list, lookups find nothing of its own before that. Reading looks ids
// up through the searched owners too, so a stored entry can land in a linked owner's variable.
void VariableOwner::release(VariableBase* variable) {
    releaseGraphObject(engine(), variable);
}

void VariableOwner::init() {
    InitDeInitObject<VariableOwner>::init();
    // Releasing the variables leaves this list as it is, so a second init must not enter the owner
    // twice: its variables would be counted twice. Entering before registration also puts it ahead
    // of owners linked by the hook.
    if (std::find(searchedOwners_.begin(), searchedOwners_.end(), this) == searchedOwners_.end())
        searchedOwners_.push_back(this);
    registerVariables();
}

void VariableOwner::deinit() {
    // Runs while the owner is still initialised; the base state changes only once the map is
    // empty.
    unregisterAll();
    InitDeInitObject<VariableOwner>::deinit();
}

bool VariableOwner::readUnknownVariable(std::uint32_t id, VariableBase* variable, GP::Stream& stream) {
    (void)id;
    (void)variable;
    (void)stream;
    return false;
}

void VariableOwner::addVariable(VariableBase* variable) {
    if (!variable) return;
    // The map key is the id held at this moment, so the id must be set before adding; a later
    // setId does not move the entry.
    auto [entry, inserted] = variables_.try_emplace(variable->id(), variable);
    if (!inserted && entry->second != variable) {
        VariableBase* displaced = entry->second;
        entry->second = variable;
        assert(!"a variable id was registered twice in one owner");
        release(displaced);
    }
    // Also reached when the same variable is added again, which attaches it a second time.
    variable->attach(this, engine());
}

void VariableOwner::unregisterAll() {
    // Taken out first: a release may look at this owner again.
    std::map<std::uint32_t, VariableBase*> released;
    released.swap(variables_);
    for (auto& [id, variable] : released)
        release(variable);
}

void VariableOwner::addSearchedOwner(VariableOwner* owner) {
    if (owner && std::find(searchedOwners_.begin(), searchedOwners_.end(), owner) == searchedOwners_.end())
        searchedOwners_.push_back(owner);
}

void VariableOwner::addWriteOrderId(std::uint32_t id) {
    writeOrder_.push_back(id);
}

VariableBase* VariableOwner::findVariable(std::uint32_t id) const {
    for (const VariableOwner* owner : searchedOwners_) {
        auto entry = owner->variables_.find(id);
        if (entry != owner->variables_.end() && entry->second) return entry->second;
    }
    return nullptr;
}

VariableBase* VariableOwner::variableAt(std::size_t index) const {
    for (const VariableOwner* owner : searchedOwners_) {
        // With owners holding 3 and 2 variables, index 4 passes the first, becomes 1 and gives the
        // second variable of the second owner.
        if (index < owner->variables_.size())
            return std::next(owner->variables_.begin(), static_cast<long>(index))->second;
        index -= owner->variables_.size();
    }
    return nullptr;
}

std::size_t VariableOwner::variableCount() const {
    std::size_t count = 0;
    for (const VariableOwner* owner : searchedOwners_)
        count += owner->variables_.size();
    return count;
}

void VariableOwner::write(GP::Stream& stream, std::uint32_t flags) {
    // The entries in write order: the listed ids first (each once), then the rest by id; the
    // count is taken from the same list, so it always matches what follows.
    std::vector<std::pair<std::uint32_t, VariableBase*>> entries;
    std::set<std::uint32_t> taken;
    auto take = [&](std::uint32_t id, VariableBase* variable) {
        // Own ids 1, 2 and 3 with write order 3, 3, 9 give 3, 1, 2: the repeated 3 is refused by
        // the set, and 9 has no variable here.
        if (!variable || variable->hasFlag(eVariableTransient) || !taken.insert(id).second) return;
        entries.emplace_back(id, variable);
    };
    for (const std::uint32_t id : writeOrder_) {
        auto entry = variables_.find(id);
        if (entry != variables_.end()) take(id, entry->second);
    }
    for (const auto& [id, variable] : variables_)
        take(id, variable);

    stream.writeUInt32(variableOwnerChunkTag);
    stream.writeUInt32(1);
    stream.writeUInt32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& [id, variable] : entries) {
        stream.writeUInt32(id);
        variable->write(stream, flags);
    }
}

bool VariableOwner::read(GP::Stream& stream, std::uint32_t flags) {
    if ((flags & TOOLS::eStreamVariables) == 0) return true;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    const std::uint32_t count = stream.readUInt32();
    if (stream.hasFailed() || tag != variableOwnerChunkTag || version != 1) return false;
    // Every entry takes its id and at least a 'var ' chunk (12 bytes).
    if (!countFits(stream, count, 16)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = stream.readUInt32();
        if (stream.hasFailed()) return false;
        VariableBase* variable = findVariable(id);
        // The hook sees the variable even when it is null. When it answers false it must have left
        // the stream where it was, because the variable's own read starts at that position. A
        // failure at a later entry does not undo entries already read.
        if (readUnknownVariable(id, variable, stream)) continue;
        if (!variable || !variable->read(stream, flags)) return false;
    }
    return !stream.hasFailed();
}

void VariableOwner::writeWrapped(GP::Stream& stream, std::uint32_t flags) {
    stream.writeUInt32(wrapperTag());
    stream.writeUInt32(1);
    // This owner's own chunk, not the owner object's (which may wrap both owners).
    VariableOwner::write(stream, flags);
}

bool VariableOwner::readWrapped(GP::Stream& stream, std::uint32_t flags) {
    if ((flags & TOOLS::eStreamVariables) == 0) return true;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != wrapperTag() || version != 1) return false;
    return VariableOwner::read(stream, flags);
}

ParameterBase* ParameterOwner::findParameter(std::uint32_t id) const {
    // The search can return a variable of another kind, for example from a linked property owner;
    // the cast turns that into null, just like an unknown id.
    return dynamic_cast<ParameterBase*>(findVariable(id));
}

ParameterBase* ParameterOwner::parameterAt(std::size_t index) const {
    // The index counts every kind of variable, so null here does not by itself mean the end.
    return dynamic_cast<ParameterBase*>(variableAt(index));
}

bool ParameterOwner::readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) {
    // The qualified call ends the chain. A virtual call would come back here through the override
    // of readUnknownVariable and recurse without end.
    return VariableOwner::readUnknownVariable(id, variable, stream);
}

PropertyBase* PropertyOwner::findProperty(std::uint32_t id) const {
    return dynamic_cast<PropertyBase*>(findVariable(id));
}

PropertyBase* PropertyOwner::propertyAt(std::size_t index) const {
    return dynamic_cast<PropertyBase*>(variableAt(index));
}

bool PropertyOwner::readUnknownProperty(std::uint32_t id, VariableBase* variable, GP::Stream& stream) {
    // Qualified for the same reason as in the parameter owner.
    return VariableOwner::readUnknownVariable(id, variable, stream);
}

} // namespace OV::V2IMPORT::DESC
