// A window [start, start + length) onto another storage; positions are relative to the start.
// A length of 0 means "to the end of the inner storage". Writes are not limited by the window.
#pragma once

#include "gp/IStorage_GP.h"

namespace OV::GP {

class RangeLimitingStorage : public IStorage {
public:
    RangeLimitingStorage() = default;
    ~RangeLimitingStorage() override;

    // The caller positions the inner storage at `start` first; the open fails (and deletes an owned
    // inner storage) when the inner position lies outside the window.
    bool open(uint64_t start, uint64_t length, IStorage* inner, bool ownsInner);
    void close();

    // A read cut short by the end of the window, or by the inner storage, leaves state 3 like a short
    // read of any other storage; a read that ends exactly at the window's end leaves state 2.
    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    int64_t tell64() override;
    // From the end, with a length, a positive offset counts back from the window's end.
    void seek64(int64_t offset, int32_t origin) override;

    IStorage* getInner() const { return inner; }
    uint64_t getStart() const { return start; }
    uint64_t getLength() const { return length; }

protected:
    IStorage* inner = nullptr;
    bool ownsInner = false;
    uint64_t start = 0;
    uint64_t length = 0;

private:
    bool insideWindow(int64_t innerPosition) const;
};

} // namespace OV::GP
