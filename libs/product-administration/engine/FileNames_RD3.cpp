// Names that the engine turns into files of its own folders.
#include "product-administration/engine/FileNames_RD3.h"

namespace OV::RD3 {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace OV::RD3
