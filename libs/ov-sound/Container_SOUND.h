// The child list of an item: entries of (key, owned item) in insertion order, each key at most once.
// Deleting the list deletes every child.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class Item;
class ReadContext;

class Container {
public:
    struct Entry {
        uint32_t key;
        // May be empty: an entry without an item still holds its key.
        std::unique_ptr<Item> item;
    };
    using Entries = std::list<Entry>;

    Container();
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // False and no change when the key is present (the caller keeps the item); otherwise the entry
    // is appended and the list owns the item. Throws std::length_error "list too long" when the list
    // has reached its maximum size.
    bool insert(uint32_t key, std::unique_ptr<Item>& item);
    // The entry under the key, or null.
    const Entry* find(uint32_t key) const;
    Item* get(uint32_t key) const;
    // Unlinks the first entry that holds the item and hands the item back; null when none does.
    std::unique_ptr<Item> release(const Item* item, uint32_t* key = nullptr);
    // Deletes every child item and empties the list.
    void clear();

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    Entries::const_iterator begin() const { return entries.begin(); }
    Entries::const_iterator end() const { return entries.end(); }
    Entries::iterator begin() { return entries.begin(); }
    Entries::iterator end() { return entries.end(); }

    // Replaces the list with the children block at the stream's position (the item reader's part).
    uint32_t read(GP::Stream& stream, ReadContext& context);

private:
    Entries entries;
    std::unordered_map<uint32_t, Entries::iterator> byKey;
};

} // namespace OV::SOUND
