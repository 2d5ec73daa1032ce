// The plug-in parameter's descriptor reset to a parameter index.
#include "importer/framework/PlugInParameter_V2IMPORT.h"

#include <fmt/format.h>

namespace OV::V2IMPORT::DESC {

void PlugInParameterProperties::resetToIndex(std::uint32_t index) {
    displayName = nullptr;
    names.clear();
    unit.clear();
    setRange(0.0f, 1.0f, AB::eThreadCurrent);
    defaultValue = 0.5f;
    hasDefault = true;
    setSteps(0);
    const std::string name = fmt::format("Param {}", static_cast<std::uint64_t>(index) + 1);
    displayName = &(names[name.size()] = name);
}

} // namespace OV::V2IMPORT::DESC
