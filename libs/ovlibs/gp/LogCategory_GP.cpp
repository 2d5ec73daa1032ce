// Category messages go to the category's logger only.
#include "gp/LogCategory_GP.h"

#include "gp/DebugTrace_GP.h"

#include <algorithm>
#include <spdlog/logger.h>

namespace OV::GP {

// Interns each category name once, on the first call, and hands a message to its category's
// logger.
InternedName logCategoryGP() {
    static const InternedName category = internName("gp");
    return category;
}

InternedName logCategoryResourceTracker() {
    static const InternedName category = internName("gp.resource.tracker");
    return category;
}

void logToCategory(InternedName category, int32_t level, std::string_view text) {
    const std::shared_ptr<spdlog::logger> logger = findLogger(category);
    if (logger == nullptr) return;
    // The clamp keeps the cast within the named levels: -3 logs as 0 and 9 as 5, never reaching
    // spdlog's "off".
    const auto spdLevel = static_cast<spdlog::level::level_enum>(std::clamp<int32_t>(level, 0, 5));
    logger->log(spdLevel, spdlog::string_view_t(text.data(), text.size()));
}

} // namespace OV::GP
