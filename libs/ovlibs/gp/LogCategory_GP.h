// The library's own log categories and the one way its code writes to a category: through the logger
// attached to it, when there is one (none is, so these messages are normally dropped). Any thread.
#pragma once

#include "gp/InternedName_GP.h"

#include <cstdint>
#include <string_view>

namespace OV::GP {

// "gp", used by the drive scan.
InternedName logCategoryGP();
// "gp.resource.tracker"; nothing writes to it.
InternedName logCategoryResourceTracker();

// Level as the loggers count it: 0 trace up to 5 critical.
void logToCategory(InternedName category, int32_t level, std::string_view text);

} // namespace OV::GP
