// The logging mix-in's gates and prefixes; the default logger does the writing.
#include "product-administration/engine/SupportsLogging_RD3.h"

#include "product-administration/engine/StandardLogger_RD3.h"

namespace OV::RD3 {

namespace {

// No other logger is ever installed, so the default one takes every message.
AbstractLogger& logger() {
    return StandardLogger::defaultLogger();
}

} // namespace

void SupportsLogging::log(const std::string& text, uint32_t level) {
    AbstractLogger& target = logger();
    if (!target.isEnabled() || text.empty() || target.getLevel() == 0) return;
    try {
        if (level == LogError)
            target.write("ERROR: " + text, level);
        else if (level == LogWarning)
            target.write("WARNING: " + text, level);
        else
            target.write(text, level);
    } catch (...) {
        // A message that cannot be formed (no memory) is lost; the caller goes on.
    }
}

void SupportsLogging::log(const char* text, uint32_t level) {
    AbstractLogger& target = logger();
    if (text == nullptr || !target.isEnabled() || target.getLevel() == 0) return;
    try {
        log(std::string(text), level);
    } catch (...) {
    }
}

} // namespace OV::RD3
