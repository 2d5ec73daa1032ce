// A FIFO for a test of a reader that must refuse it, and a watchdog that frees the reader when it does
// wait on it after all: after the grace time it opens the FIFO for writing and closes it again, which
// wakes a reader held in open() or read() with an end of file. The test then fails instead of hanging.
// Header-only, for the test programs; never part of the product.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::TESTING {

class FifoWatchdog {
public:
    // Makes the FIFO at `fifo` and starts watching.
    explicit FifoWatchdog(std::filesystem::path fifo,
                          std::chrono::milliseconds grace = std::chrono::milliseconds(5000))
        : fifo_(std::move(fifo)) {
        if (::mkfifo(fifo_.c_str(), 0600) != 0)
            throw std::system_error(errno, std::generic_category(), "mkfifo " + fifo_.string());
        watcher_ = std::thread([this, grace] { watch(grace); });
    }
    ~FifoWatchdog() { finish(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    const std::filesystem::path& path() const { return fifo_; }

    // Ends the watch; true when the reader had to be freed (it waited on the FIFO).
    bool finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        return freed_;
    }

private:
    void watch(std::chrono::milliseconds grace) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, grace, [this] { return done_; })) return;
        freed_ = true;
        while (!done_) {
            const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
        }
    }

    std::filesystem::path fifo_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool freed_ = false;
    std::thread watcher_;
};

} // namespace OV::TESTING
