// The engine log file rd3.log: one line of base64 text per message, each the Blowfish-enciphered form of
// "[local time] [thread id]" followed by two blanks per level and the text, after a plain "\n\n" header.
// One process-wide instance; any thread writes, records never interleave. Opening and closing happen on the
// thread that starts and stops the engine.
#pragma once

#include "product-administration/engine/SupportsLogging_RD3.h"
#include "product-administration/engine/TextCipher_RD3.h"

#include "gp/FileStream_GP.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>

namespace OV::RD3 {

class StandardLogger : public AbstractLogger {
public:
    // Built on first use with the log closed; lives until the process exits.
    static StandardLogger& defaultLogger();

    bool isEnabled() override { return true; }
    // Writes the message when the log is open and the level is not above the configured one.
    void write(const std::string& text, uint32_t level) override;
    uint32_t getLevel() override { return level.load(std::memory_order_relaxed); }

    // Enciphers the line and appends it as one record, flushed at once.
    void writeLine(const std::string& line);

    // Only while closed: creates or truncates the file (readable by its owner only), writes the plain
    // header and takes the configured level. False when the file cannot be made or the log is open.
    bool openLog(const std::filesystem::path& path, uint32_t configuredLevel, const std::string& header);

    // Writes the end record and closes the file; nothing when the log is closed.
    void endLog();

    // The plain line of a message: "[time] [thread id]", two blanks per level, the text. The time is local
    // time, or UTC when the local time cannot be had.
    static std::string messageLine(std::time_t when, int64_t threadId, const std::string& text,
                                   uint32_t level);

private:
    StandardLogger();
    ~StandardLogger() override;
    void close();
    void flushQuietly();

    GP::FileStream stream;
    std::atomic<uint32_t> level{0};
    std::mutex mutex;
    BlowfishKey key;
};

} // namespace OV::RD3
