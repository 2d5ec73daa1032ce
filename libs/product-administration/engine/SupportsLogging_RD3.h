// The engine's logging: every engine class reports through the SupportsLogging mix-in, which hands the text
// to the process's logger. Messages carry a level (a smaller number is more important) and are dropped
// when that level is above the configured one. Any thread may log.
#pragma once

#include <cstdint>
#include <string>

namespace OV::RD3 {

// Message levels.
enum LogLevel : uint32_t {
    LogError = 1,
    LogWarning = 2,
    LogSupersession = 3,
    LogOperation = 4,
    LogStep = 5,
    LogResult = 6,
    LogDetail = 7,
    LogHintVersion = 8,
};

class AbstractLogger {
public:
    virtual ~AbstractLogger() = default;
    virtual bool isEnabled() = 0;
    virtual void write(const std::string& text, uint32_t level) = 0;
    // The configured level; 0 while no log is open.
    virtual uint32_t getLevel() = 0;
};

class SupportsLogging {
public:
    virtual ~SupportsLogging() = default;
    // Nothing happens for an empty text or while no log is open. Errors get the prefix "ERROR: ", warnings
    // "WARNING: ". Never throws.
    virtual void log(const std::string& text, uint32_t level);
    virtual void log(const char* text, uint32_t level);
};

} // namespace OV::RD3
