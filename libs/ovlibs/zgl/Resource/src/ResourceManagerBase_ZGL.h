// The managers of a resource manager (pictures, fonts, TrueType bytes, sized faces) share one shape:
// resources by numeric id, loaded from the embedded resources on first use, counted per user and freed when
// the last user gives them back, with per-id properties that a manager table supplies in advance. Main thread
// only.
#pragma once

#include "gp/Stream_GP.h"

#include <cstdint>
#include <map>
#include <memory>

namespace OV::ZGL::DETAIL {

// One resource of a manager with its use count. The table record of a plain entry is one uint32 (written
// as 0, ignored on reading).
template <typename R> class ResourceEntry {
public:
    using Resource = R;

    ResourceEntry() = default;
    ResourceEntry(const ResourceEntry&) = delete;
    ResourceEntry& operator=(const ResourceEntry&) = delete;
    virtual ~ResourceEntry() = default;

    virtual void setResource(std::unique_ptr<R> loaded) { resource = std::move(loaded); }
    virtual bool read(GP::Stream& stream) {
        stream.readUInt32();
        return !stream.hasFailed();
    }
    virtual bool write(GP::Stream& stream) {
        stream.writeUInt32(0);
        return !stream.hasFailed();
    }

    std::unique_ptr<R> resource;
    int32_t useCount = 0;
};

class ResourceManagerStatic {
public:
    // The embedded resource (id, type) as a little-endian stream; null when it is missing. Resource ids are
    // 16-bit in the resource registry: a larger id names no resource rather than its low 16 bits.
    static std::unique_ptr<GP::Stream> openResource(uint32_t id, const char* type);
};

template <typename EntryT> class ResourceManagerBase : public ResourceManagerStatic {
public:
    using Entry = EntryT;
    using Resource = typename EntryT::Resource;
    static constexpr uint32_t tableVersion = 3;

    ResourceManagerBase() = default;
    ResourceManagerBase(const ResourceManagerBase&) = delete;
    ResourceManagerBase& operator=(const ResourceManagerBase&) = delete;
    virtual ~ResourceManagerBase() { closeEntries(); }

    virtual bool open(uint32_t tableId) {
        if (tableId == 0) {
            isOpen = true;
            return true;
        }
        auto stream = openResource(tableId, tableType());
        if (!stream) return false;
        isOpen = readTable(*stream);
        return isOpen;
    }

    virtual bool loadTable(uint32_t tableId) {
        if (!isOpen || tableId == 0) return false;
        auto stream = openResource(tableId, tableType());
        return stream && readTable(*stream);
    }

    virtual void close() { closeEntries(); }

    virtual Resource* acquire(uint32_t id, uint8_t option) {
        Entry* entry = findEntry(id);
        if (entry == nullptr) {
            auto made = createEntry();
            if (!made) return nullptr;
            entry = made.get();
            entries.emplace(id, std::move(made));
        }
        ++entry->useCount;
        if (!entry->resource) {
            std::unique_ptr<Resource> loaded = load(*entry, id, option);
            if (!loaded) {
                --entry->useCount;
                return nullptr;
            }
            entry->setResource(std::move(loaded));
        }
        return entry->resource.get();
    }

    virtual bool release(uint32_t id) {
        Entry* entry = findEntry(id);
        if (entry == nullptr) return true;
        if (entry->useCount > 0) {
            if (--entry->useCount > 0) return false;
        }
        entry->resource.reset();
        return true;
    }

    // A table cut short (a count larger than its records) stops at the first record that cannot be read
    // whole and answers false; the records read before stay.
    virtual bool readTable(GP::Stream& stream) {
        const uint32_t version = stream.readUInt32();
        if (stream.hasFailed()) return false;
        if (version < tableVersion) return true;
        const int32_t count = stream.readInt32();
        if (stream.hasFailed()) return false;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t id = stream.readUInt32();
            if (stream.hasFailed()) return false;
            Entry* entry = findEntry(id);
            if (entry == nullptr) {
                auto made = createEntry();
                if (!made) return false;
                entry = made.get();
                entries.emplace(id, std::move(made));
            }
            if (!entry->read(stream) || stream.hasFailed()) return false;
        }
        return true;
    }

    virtual bool writeTable(GP::Stream& stream) {
        stream.writeUInt32(tableVersion);
        stream.writeInt32(static_cast<int32_t>(entries.size()));
        for (auto& [id, entry] : entries) {
            stream.writeUInt32(id);
            entry->write(stream);
        }
        return !stream.hasFailed();
    }

    virtual std::unique_ptr<Entry> createEntry() { return std::make_unique<Entry>(); }
    virtual std::unique_ptr<Resource> load(Entry& entry, uint32_t id, uint8_t option) = 0;
    virtual const char* tableType() const = 0;

    Entry* findEntry(uint32_t id) const {
        auto it = entries.find(id);
        return it == entries.end() ? nullptr : it->second.get();
    }

    bool isOpen = false;
    std::map<uint32_t, std::unique_ptr<Entry>> entries;

protected:
    void closeEntries() {
        if (!isOpen) return;
        entries.clear();
        isOpen = false;
    }
};

} // namespace OV::ZGL::DETAIL
