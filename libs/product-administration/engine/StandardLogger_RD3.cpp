// The engine log file. The key schedule is prepared once; each record is formed and enciphered by the
// calling thread, and only its write and flush run under the mutex.
#include "product-administration/engine/StandardLogger_RD3.h"

#include "product-administration/engine/LogCipherKey_RD3.h"

#include "platform/threads/ThreadControl.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::RD3 {

namespace {

constexpr const char* kEndRecord = "\n\n[End of log]";

// "2026-Dec-27 03:36:49", boost.date_time's simple form without fraction.
std::string timeText(std::time_t when) {
    std::tm parts{};
    if (::localtime_r(&when, &parts) == nullptr && ::gmtime_r(&when, &parts) == nullptr)
        return boost::posix_time::to_simple_string(
            boost::posix_time::ptime(boost::posix_time::not_a_date_time));
    try {
        return boost::posix_time::to_simple_string(boost::posix_time::ptime_from_tm(parts));
    } catch (const std::exception&) {
        // A year outside boost's calendar.
        return boost::posix_time::to_simple_string(
            boost::posix_time::ptime(boost::posix_time::not_a_date_time));
    }
}

} // namespace

StandardLogger& StandardLogger::defaultLogger() {
    static StandardLogger instance;
    return instance;
}

StandardLogger::StandardLogger() : key(logCipherKey, sizeof(logCipherKey)) {}

// The end record is written by endLog only: a process that exits with the log open leaves it without one.
StandardLogger::~StandardLogger() {
    close();
}

std::string StandardLogger::messageLine(std::time_t when, int64_t threadId, const std::string& text,
                                        uint32_t level) {
    std::string line = "[" + timeText(when) + "] [" + std::to_string(threadId) + "]";
    line.append(static_cast<size_t>(level) * 2, ' ');
    line += text;
    return line;
}

void StandardLogger::write(const std::string& text, uint32_t messageLevel) {
    const uint32_t configured = getLevel();
    if (configured == 0 || messageLevel > configured) return;
    try {
        writeLine(messageLine(std::time(nullptr), OV::PLATFORM::currentThreadHandle(), text, messageLevel));
    } catch (...) {
        // Logging never fails its caller; a record that cannot be formed is dropped.
    }
}

void StandardLogger::writeLine(const std::string& line) {
    const std::string record = cipherText(line, key, false);
    std::lock_guard<std::mutex> guard(mutex);
    if (!stream.fileStorage.isOpen()) return;
    // Write and flush errors are ignored: the log is a diagnostic aid.
    stream.write(record.data(), record.size());
    stream.writeUInt8(10);
    flushQuietly();
}

bool StandardLogger::openLog(const std::filesystem::path& path, uint32_t configuredLevel,
                             const std::string& header) {
    if (getLevel() != 0 || configuredLevel == 0) return false;
    std::lock_guard<std::mutex> guard(mutex);
    // The log tells which products a user has and where: it is made readable by its owner only, before
    // anything is written to it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    const bool restricted = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    if (!restricted) return false;
    try {
        if (!stream.fileStorage.open(path, GP::IStorage::ModeWrite, GP::FileStorage::NoLock)) {
            stream.fileStorage.close();
            return false;
        }
    } catch (const std::exception&) {
        stream.fileStorage.close();
        return false;
    }
    level.store(configuredLevel, std::memory_order_relaxed);
    stream.write(header.data(), header.size());
    flushQuietly();
    return true;
}

void StandardLogger::endLog() {
    if (getLevel() == 0) return;
    writeLine(kEndRecord);
    level.store(0, std::memory_order_relaxed);
    close();
}

// The flush takes the file's size again, which throws when the file has gone meanwhile.
void StandardLogger::flushQuietly() {
    try {
        stream.fileStorage.flush();
    } catch (...) {
    }
}

void StandardLogger::close() {
    std::lock_guard<std::mutex> guard(mutex);
    stream.fileStorage.close();
}

} // namespace OV::RD3
