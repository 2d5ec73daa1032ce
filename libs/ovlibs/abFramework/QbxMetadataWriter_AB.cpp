// MessagePack encoding of the controller metadata with the msgpack-c packer. Any thread.
#include "abFramework/QbxMetadataWriter_AB.h"

#include <msgpack.hpp>

#include <algorithm>
#include <sstream>

namespace qbx::metadata::v1 {

namespace {

// The key strings of the encoded maps. They are part of the data format, so changing one changes
// what a reader has to look up.
struct Keys {
    const std::string version = "version";
    const std::string parameterDescriptiveInfo = "parameter_descriptive_info";
    const std::string parameterNavigation = "parameter_navigation";
    const std::string type = "type";
    const std::string style = "style";
    const std::string valueCount = "value_count";
    const std::string displayValues = "display_values";
    const std::string performanceMode = "performance_mode";
    const std::string groups = "groups";
    const std::string name = "name";
    const std::string sections = "sections";
    const std::string parameters = "parameters";
    const std::string id = "id";
};

// The strings are built once, on the first call; C++ makes this initialisation safe when several
// threads arrive together.
const Keys& keys() {
    static const Keys k;
    return k;
}

using Packer = msgpack::packer<std::ostringstream>;

// The header carries the byte count and the body must supply exactly that many bytes, so both use
// the same size. "id" becomes A2 69 64. A length beyond 32 bits makes the size check throw.
void packString(Packer& packer, const std::string& s) {
    const uint32_t size = msgpack::checked_get_container_size(s.size());
    packer.pack_str(size);
    packer.pack_str_body(s.data(), size);
}

// Writes the header only. MessagePack has no end marker, so the caller must pack exactly n
// elements afterwards or everything behind them is misread.
void packArrayHeader(Packer& packer, size_t n) {
    packer.pack_array(msgpack::checked_get_container_size(n));
}

// `limit` is exclusive and equals the number of enumerators: with 5, the values 0 to 4 pass and 5
// throws. It must grow together with the enum.
void packEnum(Packer& packer, unsigned value, unsigned limit) {
    if (value >= limit) throw msgpack::type_error();
    packer.pack_uint8(static_cast<uint8_t>(value));
}

void packSection(Packer& packer, const parameter_navigation::Section& section) {
    const Keys& k = keys();
    packer.pack_map(2);
    packString(packer, k.name);
    packString(packer, section.name);
    packString(packer, k.parameters);
    packArrayHeader(packer, section.parameters.size());
    for (const auto& p : section.parameters) {
        packer.pack_map(2);
        packString(packer, k.id);
        // Empty slots are written like used ones, so every parameter keeps its position in the
        // section.
        packer.pack_uint32(p.id);
        packString(packer, k.name);
        packString(packer, p.name);
    }
}

void packSections(Packer& packer, const std::vector<parameter_navigation::Section>& sections) {
    packArrayHeader(packer, sections.size());
    for (const auto& s : sections)
        packSection(packer, s);
}

} // namespace

// Encodes the data as given without running the validators. An exception from a size or enum check
// leaves no partial result, because the stream is local.
std::vector<uint8_t> writeQbxMetadata(const Metadata& metadata) {
    const Keys& k = keys();
    std::ostringstream stream(std::ios::out | std::ios::binary);
    Packer packer(stream);

    packer.pack_map(3);
    packString(packer, k.version);
    packer.pack_uint8(1);

    packString(packer, k.parameterDescriptiveInfo);
    // Sorting the ids makes equal metadata give equal bytes, independent of the table's iteration
    // order.
    std::vector<uint32_t> ids;
    ids.reserve(metadata.descriptive_info.size());
    for (const auto& entry : metadata.descriptive_info)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    packer.pack_map(msgpack::checked_get_container_size(ids.size()));
    for (uint32_t id : ids) {
        const auto& a = metadata.descriptive_info.at(id);
        // The id is an integer map key, not a string. The packer picks the shortest form: 5 takes
        // one byte, 300 takes three (CD 01 2C).
        packer.pack_uint32(id);
        // The number must match the key and value pairs packed below; a new attribute needs a
        // higher count here.
        packer.pack_map(4);
        packString(packer, k.type);
        packEnum(packer, static_cast<unsigned>(a.type), 5);
        packString(packer, k.style);
        packEnum(packer, static_cast<unsigned>(a.style), 8);
        packString(packer, k.valueCount);
        packer.pack_uint32(a.value_count);
        packString(packer, k.displayValues);
        packArrayHeader(packer, a.display_values.size());
        for (const auto& v : a.display_values)
            packString(packer, v);
    }

    packString(packer, k.parameterNavigation);
    packer.pack_map(2);
    packString(packer, k.performanceMode);
    packSections(packer, metadata.navigation.performance_mode);
    packString(packer, k.groups);
    packArrayHeader(packer, metadata.navigation.groups.size());
    for (const auto& g : metadata.navigation.groups) {
        packer.pack_map(2);
        packString(packer, k.name);
        packString(packer, g.name);
        packString(packer, k.sections);
        packSections(packer, g.sections);
    }

    const std::string bytes = std::move(stream).str();
    // Copies char by char into unsigned bytes; a negative char such as -36 becomes 220, so the bit
    // pattern is kept.
    return {bytes.begin(), bytes.end()};
}

} // namespace qbx::metadata::v1
