// A storage over a memory buffer: owned and growable (by a fixed step or by a factor), or a
// caller's buffer of fixed size. The whole buffer is the readable content.
#pragma once

#include "gp/IStorage_GP.h"

namespace OV::GP {

class MemoryStorage : public IStorage {
public:
    MemoryStorage() = default;
    ~MemoryStorage() override;

    // Owned buffer of `initialSize` bytes (of `growthStep` bytes when the size is 0). A non-zero step
    // makes writes past the end grow the capacity to the next multiple of the step.
    bool open(int32_t mode, uint64_t initialSize, uint64_t growthStep);
    // Owned buffer of exactly `initialSize` bytes that grows by `factor` times its capacity.
    bool openWithGrowthFactor(int32_t mode, uint64_t initialSize, float factor);
    // The caller's bytes, neither owned nor grown. A buffer opened without the write bit is taken to
    // be read-only memory (embedded resources): writes to it are refused.
    bool openBuffer(int32_t mode, const void* data, uint64_t size);
    int32_t close();

    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    int64_t tell64() override;
    void seek64(int64_t offset, int32_t origin) override;

    uint8_t* data() const { return buffer; }
    uint64_t getCapacity() const { return capacity; }
    uint64_t getPosition() const { return position; }
    bool isOwned() const { return owned; }

private:
    // Grows an owned buffer so that `needed` bytes fit; false when the buffer cannot grow.
    bool grow(uint64_t needed);

    bool owned = false;
    uint8_t* buffer = nullptr;
    uint64_t capacity = 0;
    uint64_t growthStep = 0;
    float growthFactor = 0.0f;
    uint64_t position = 0;
};

} // namespace OV::GP
