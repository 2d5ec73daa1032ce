// A pool of objects in blocks of raw memory: places are handed out from a free list and go back to it when
// an object is released, so the product-information store makes no heap allocation per product info and
// reuses a released place first. Not thread-safe: its store is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace OV::RD3 {

class MemoryPoolBase {
public:
    virtual ~MemoryPoolBase() = default;
    // Adds one block of free places.
    virtual void grow() = 0;
};

// The default reaction to a pool running low: one more block.
struct DefaultOnAllocFunctor {
    void operator()(MemoryPoolBase* pool) const { pool->grow(); }
};

template <typename T> class MemoryPool : public MemoryPoolBase {
public:
    static constexpr uint32_t defaultBlockSize = 300;
    static constexpr uint32_t defaultLowWater = 10;

    explicit MemoryPool(uint32_t objectsPerBlock = defaultBlockSize, uint32_t lowWaterMark = defaultLowWater,
                        std::function<void(MemoryPoolBase*)> onLow = DefaultOnAllocFunctor())
        : onAlloc(std::move(onLow)), blockSize(objectsPerBlock == 0 ? 1 : objectsPerBlock),
          lowWater(lowWaterMark) {}

    ~MemoryPool() override {
        while (!inUse.empty()) {
            T* object = *inUse.begin();
            inUse.erase(inUse.begin());
            object->~T();
            freeSlots->push_back(object);
        }
        // The blocks free themselves; the free list only points into them.
    }

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // The new block's places in address order, then the old free list: allocation takes from the end, so
    // older free places go first, then the new block from its last place down.
    void grow() override {
        Block block(
            static_cast<std::byte*>(::operator new(sizeof(T) * blockSize, std::align_val_t(alignof(T)))));
        auto places = std::make_unique<std::vector<T*>>();
        places->reserve(blockSize + freeSlots->size());
        for (uint32_t i = 0; i < blockSize; ++i)
            places->push_back(reinterpret_cast<T*>(block.get() + i * sizeof(T)));
        places->insert(places->end(), freeSlots->begin(), freeSlots->end());
        blocks.push_back(std::move(block));
        freeSlots = std::move(places);
    }

    // A newly constructed object, or null when no place is free.
    T* allocate() {
        if (freeSlots->empty()) return nullptr;
        T* place = freeSlots->back();
        freeSlots->pop_back();
        T* object = nullptr;
        try {
            object = ::new (static_cast<void*>(place)) T();
        } catch (...) {
            freeSlots->push_back(place);
            throw;
        }
        inUse.insert(object);
        if (freeSlots->size() < lowWater && onAlloc) onAlloc(this);
        return object;
    }

    // Destroys an object of this pool and frees its place for the next allocation; false (and nothing done)
    // for null or an object the pool has not handed out.
    bool release(T* object) {
        const auto it = inUse.find(object);
        if (it == inUse.end()) return false;
        inUse.erase(it);
        object->~T();
        freeSlots->push_back(object);
        return true;
    }

    bool owns(const T* object) const { return inUse.count(const_cast<T*>(object)) != 0; }
    size_t blockCount() const { return blocks.size(); }
    size_t freeCount() const { return freeSlots->size(); }
    size_t inUseCount() const { return inUse.size(); }

private:
    struct BlockDeleter {
        void operator()(std::byte* bytes) const { ::operator delete(bytes, std::align_val_t(alignof(T))); }
    };
    using Block = std::unique_ptr<std::byte[], BlockDeleter>;

    std::vector<Block> blocks;
    std::unique_ptr<std::vector<T*>> freeSlots = std::make_unique<std::vector<T*>>();
    std::set<T*> inUse;
    std::function<void(MemoryPoolBase*)> onAlloc;
    uint32_t blockSize;
    uint32_t lowWater;
};

} // namespace OV::RD3
