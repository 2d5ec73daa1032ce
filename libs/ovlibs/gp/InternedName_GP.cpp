// The process-wide name pool behind InternedName: a fixed table of chains guarded by one mutex, with
// entries carved from a monotonic arena and never freed before exit.
#include "gp/InternedName_GP.h"

#include <array>
#include <boost/container/pmr/global_resource.hpp>
#include <boost/container/pmr/monotonic_buffer_resource.hpp>
#include <boost/container/pmr/string.hpp>
#include <cstring>
#include <mutex>
#include <new>

namespace OV::GP {

namespace DETAIL {

struct NameEntry {
    NameEntry* next;
    // Short texts fit the string's inline buffer; longer ones come from the pool's arena as well.
    boost::container::pmr::string text;
    uint64_t hash;
};

namespace {

// A power of two, so the bucket is the low bits of the hash; the table is never rehashed.
constexpr size_t kBucketCount = 4096;
// The first arena block lives in the pool itself; enough for the names a normal start-up interns.
constexpr size_t kStaticArenaBytes = 0x12000;

struct NamePool {
    // Declared first so the arena outlives the entries' users inside the pool during destruction.
    alignas(std::max_align_t) unsigned char staticBlock[kStaticArenaBytes];
    boost::container::pmr::monotonic_buffer_resource arena{staticBlock, sizeof staticBlock,
                                                           boost::container::pmr::new_delete_resource()};
    std::mutex mutex;
    std::array<NameEntry*, kBucketCount> buckets{};
};

NamePool& namePool() {
    static NamePool pool;
    return pool;
}

} // namespace
} // namespace DETAIL

std::string_view InternedName::text() const {
    if (!entry_) return {};
    return {entry_->text.data(), entry_->text.size()};
}

const char* InternedName::c_str() const {
    return entry_ ? entry_->text.c_str() : "";
}

uint64_t InternedName::hash() const {
    return entry_ ? entry_->hash : 0;
}

InternedName internName(const char* text, size_t length) {
    using DETAIL::NameEntry;
    static const char kEmpty = '\0';
    if (length == 0) text = &kEmpty;

    DETAIL::NamePool& pool = DETAIL::namePool();
    const uint64_t hash = hashName64(text, length);
    NameEntry*& head = pool.buckets[hash & (DETAIL::kBucketCount - 1)];

    std::lock_guard<std::mutex> lock(pool.mutex);
    for (NameEntry* e = head; e; e = e->next) {
        if (e->hash == hash && e->text.size() == length && std::memcmp(e->text.data(), text, length) == 0)
            return InternedName(e);
    }

    void* memory = pool.arena.allocate(sizeof(NameEntry), alignof(NameEntry));
    auto* entry = ::new (memory) NameEntry{
        nullptr,
        boost::container::pmr::string(boost::container::pmr::polymorphic_allocator<char>(&pool.arena)), hash};
    entry->text.reserve(length);
    entry->text.assign(text, text + length);
    entry->next = head;
    head = entry;
    return InternedName(entry);
}

} // namespace OV::GP
