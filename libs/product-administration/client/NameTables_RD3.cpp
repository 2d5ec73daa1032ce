// The name tables that are not compile-time data.
#include "product-administration/client/NameTables_RD3.h"

namespace OV::RD3 {

uint32_t productTypeFromText(std::string_view text) {
    return productTypeNames.valueOf(text);
}

std::string productTypeToText(uint32_t type) {
    const std::string_view name = productTypeNames.nameOf(type);
    return name.empty() ? std::string("empty") : std::string(name);
}

const std::map<uint32_t, std::string>& deviceTypeNames() {
    static const std::map<uint32_t, std::string> names{{0, "Projects"}, {1, "Groups"},  {2, "Instruments"},
                                                       {3, "FX"},       {4, "Sounds"},  {5, "Samples"},
                                                       {6, "Loops"},    {7, "Oneshots"}};
    return names;
}

} // namespace OV::RD3
