// Global operator new and delete that count allocations (see header).
#include "testing/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the program's operator new and delete so that allocations are counted on their way to
// the C heap. The new forms go through one of two helpers, which raise a program-wide and a
// per-thread total before they allocate, so a failed attempt counts too. The delete forms end in
// one free and leave the totals alone: these are running counts, not live blocks. Direct malloc
// calls are not counted.
std::atomic<long> allocations{0};
thread_local long threadAllocations = 0;

void* counted(std::size_t size) {
    // Relaxed is enough: the total orders no other memory, and no increment is lost.
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    // malloc(0) may return null, which the throwing forms would take for exhaustion; one byte
    // avoids that.
    return std::malloc(size ? size : 1);
}

void* countedAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 20 bytes at 16
    // become 35 / 16 * 16 = 32.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

// Out of line, so that the compiler does not pair an inlined `new` with this `free`.
[[gnu::noinline]] void release(void* p) {
    // free takes blocks from malloc and aligned_alloc alike, so aligned and plain deletes can
    // share it; null does nothing.
    std::free(p);
}

} // namespace

long AllocationCounter::count() {
    return allocations.load(std::memory_order_relaxed);
}

long AllocationCounter::threadCount() {
    // The difference of two reads on one thread leaves out what other threads allocate meanwhile.
    return threadAllocations;
}

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Calls the helper directly, not the single-object form, so an array counts once.
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = countedAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = countedAligned(size, align)) return p;
    throw std::bad_alloc();
}
// The non-throwing forms too: a program that mixed the library's nothrow new with this delete would
// pair two different heaps.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Failure reaches the caller as null, with the attempt already counted.
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return countedAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return countedAligned(size, align);
}
// A nothrow new expression calls this form itself when the object's constructor throws.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// The size goes unused, since free needs just the pointer.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
