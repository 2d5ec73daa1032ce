// The program's TrueType files: DejaVu Sans and its condensed face from Debian's fonts-dejavu-core, read
// once and kept for the process, since the resource table refers to the bytes without copying them.
#include "app/main/TrueTypeFonts_HALVION.h"

#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace OV::HALVION {

namespace {

constexpr const char* fontFolder = "/usr/share/fonts/truetype/dejavu/";

void registerFile(int32_t id, const char* resourceName, const char* fileName) {
    static std::vector<std::vector<uint8_t>> kept;
    std::ifstream in(std::string(fontFolder) + fileName, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.empty()) return;
    kept.push_back(std::move(bytes));
    GP::registerResource(GP::internName("TTFd"), GP::internName(resourceName), id,
                         GP::EmbeddedResource{kept.back().data(), uint32_t(kept.back().size())});
}

} // namespace

void registerTrueTypeFontData() {
    static const bool registered = [] {
        registerFile(1, "standardj.ttf", "DejaVuSans.ttf");
        registerFile(2, "r039014j.ttf", "DejaVuSans.ttf");
        registerFile(3, "r039014c.ttf", "DejaVuSansCondensed.ttf");
        return true;
    }();
    (void)registered;
}

} // namespace OV::HALVION
