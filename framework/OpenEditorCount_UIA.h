// The process-wide number of open editor windows, read by the usage analytics. The editor raises it when
// it opens and lowers it when it closes; any thread may read it.
#pragma once

#include <atomic>
#include <cstdint>

namespace OV::UIA {

inline std::atomic<uint64_t> openEditorCount{0};

inline void editorOpened() {
    openEditorCount.fetch_add(1, std::memory_order_relaxed);
}

// Never below 0: a close without its open changes nothing.
inline void editorClosed() {
    uint64_t count = openEditorCount.load(std::memory_order_relaxed);
    while (count != 0 &&
           !openEditorCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
}

} // namespace OV::UIA
