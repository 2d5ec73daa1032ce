// Lifecycle order, the 'Defp' chunk and the variable steps of the default publisher.
#include "importer/framework/DefaultPublisher_V2IMPORT.h"

#include "gp/Stream_GP.h"

namespace OV::V2IMPORT::DESC {

// Drives the publisher and its two variable owners as one object: deinit undoes init in reverse
// order, and read takes the chunk's fields in exactly the order write puts them. The variable
// steps translate between a child section and its id, asking the owner that the section kind
// selects.
void DefaultPublisher::init() {
    Publisher::init();
    ParameterOwner::init();
    PropertyOwner::init();
}

void DefaultPublisher::deinit() {
    PropertyOwner::deinit();
    ParameterOwner::deinit();
    Publisher::deinit();
}

void DefaultPublisher::write(GP::Stream& stream, std::uint32_t flags) {
    if ((flags & TOOLS::eStreamVariables) == 0) return;
    stream.writeUInt32(defaultPublisherChunkTag);
    stream.writeUInt32(2);
    ParameterOwner::writeWrapped(stream, flags);
    PropertyOwner::writeWrapped(stream, flags);
    std::string name;
    getName(name);
    stream.writeWideString(name);
}

bool DefaultPublisher::read(GP::Stream& stream, std::uint32_t flags) {
    if ((flags & TOOLS::eStreamVariables) == 0) return true;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    // Versions 0 and 1 pass this test and leave the name as it is, because only version 2 carries
    // one.
    if (stream.hasFailed() || tag != defaultPublisherChunkTag || version > 2) return false;
    if (!ParameterOwner::readWrapped(stream, flags) || !PropertyOwner::readWrapped(stream, flags))
        return false;
    if (version == 2) {
        std::string name = stream.readWideString();
        if (stream.hasFailed()) return false;
        setName(name);
    }
    return true;
}

TreePathSection* DefaultPublisher::variableChildSection(std::int32_t kind, std::uint64_t index) const {
    // Without this test the cast would wrap: index 0x100000005 would find the variable with id 5.
    if (index > 0xFFFFFFFFu) return nullptr;
    const auto id = static_cast<std::uint32_t>(index);
    if (kind == eSectionProperty) return findProperty(id);
    if (kind == eSectionParameter) return findParameter(id);
    return nullptr;
}

std::uint64_t DefaultPublisher::variableIndexOfChild(const TreePathSection* child) const {
    if (!child) return 0;
    if (child->sectionKind() == eSectionProperty) {
        const auto* property = dynamic_cast<const PropertyBase*>(child);
        // The lookup must give back this very object, so a property of another publisher that
        // happens to share the id answers 0.
        if (property && findProperty(property->id()) == property) return property->id();
    } else if (child->sectionKind() == eSectionParameter) {
        const auto* parameter = dynamic_cast<const ParameterBase*>(child);
        if (parameter && findParameter(parameter->id()) == parameter) return parameter->id();
    }
    return 0;
}

} // namespace OV::V2IMPORT::DESC
