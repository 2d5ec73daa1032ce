// The program's TrueType files: DejaVu Sans (Debian's fonts-dejavu-core) and DejaVu Sans Condensed
// (fonts-dejavu-extra), embedded at build time by ov_rescomp, so text draws on a machine without the
// font packages.
#include "app/main/TrueTypeFonts_HALVION.h"

#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"

#include <cstdint>

extern "C" {
extern const uint8_t ov_truetype_1[], ov_truetype_1_end[];
extern const uint8_t ov_truetype_2[], ov_truetype_2_end[];
}

namespace OV::HALVION {

namespace {

void registerFile(int32_t id, const char* resourceName, const uint8_t* begin, const uint8_t* end) {
    GP::registerResource(GP::internName("TTFd"), GP::internName(resourceName), id,
                         GP::EmbeddedResource{begin, static_cast<uint32_t>(end - begin)});
}

} // namespace

void registerTrueTypeFontData() {
    static const bool registered = [] {
        registerFile(1, "standardj.ttf", ov_truetype_1, ov_truetype_1_end);
        registerFile(2, "r039014j.ttf", ov_truetype_2, ov_truetype_2_end);
        // The settings dialog's fonts for names too wide for their labels name file 3.
        registerFile(3, "r039014c.ttf", ov_truetype_2, ov_truetype_2_end);
        return true;
    }();
    (void)registered;
}

} // namespace OV::HALVION
