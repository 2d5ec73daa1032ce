// The importer's process-wide objects: the heads of the posted-message list and of the free
// message-node pool, the importer's recursive mutex, the module-type name map, the owner thread and
// the live publisher count. All exist from program load to exit, independent of the importer
// engine's start-up and shutdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace OV::V2IMPORT::DESC {

// Tagged heads: the low 48 bits are the address of the first node (0 for an empty list), the high
// 16 bits a counter that every successful compare-and-swap advances, so that a head popped and
// pushed again compares unequal.
extern std::atomic<std::uint64_t> pendingMessageList;
extern std::atomic<std::uint64_t> freeNodeList;

// Serialises every delivery, every subscription change and every deinit of a released object.
extern std::recursive_mutex importerMutex;

// Display names of the module classes that have an object code, keyed by that code. Never changes.
extern const std::map<std::uint32_t, std::string> moduleTypeNames;

// The thread that started the importer engine (its kernel thread id); 0 until then. Messages are
// delivered directly on it and posted from every other thread.
extern std::atomic<std::int32_t> ownerThreadId;

extern std::atomic<std::int32_t> livePublisherCount;

// True on the owner thread; false everywhere while no owner thread is set.
bool isOwnerThread();

} // namespace OV::V2IMPORT::DESC
