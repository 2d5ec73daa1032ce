// The clock and the pauses of the database's background scans. The scans pace themselves so that the
// audio host stays responsive; tests and benchmarks install a pacing whose pauses only move its own clock.
// Called from the scan thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace OV::SND {

class DBScanPacing {
public:
    virtual ~DBScanPacing() = default;
    // Milliseconds of a monotonic clock.
    virtual int64_t nowMs() = 0;
    // A pause of ms milliseconds begins: answers how many of them the caller really waits (it waits them
    // on a condition that a cancel ends early); the rest count as passed at once.
    virtual int64_t beginPause(int64_t ms) = 0;

    // The monotonic clock, every pause waited in full.
    static DBScanPacing& realTime();
};

// Pauses take no time; the clock moves on by every pause (so time limits still end loops).
class ZeroScanPacing : public DBScanPacing {
public:
    int64_t nowMs() override { return now.load(); }
    int64_t beginPause(int64_t ms) override {
        now += ms;
        return 0;
    }

private:
    std::atomic<int64_t> now{0};
};

} // namespace OV::SND
