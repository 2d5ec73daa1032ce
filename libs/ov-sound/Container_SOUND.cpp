// The child list; its read is the children block reader (the rest of the reader is in ItemReader).
#include "ov-sound/Container_SOUND.h"

#include "ov-sound/Item_SOUND.h"

#include <stdexcept>

namespace OV::SOUND {

Container::Container() = default;

Container::~Container() {
    clear();
}

bool Container::insert(uint32_t key, std::unique_ptr<Item>& item) {
    if (byKey.find(key) != byKey.end()) return false;
    if (entries.size() >= entries.max_size()) throw std::length_error("list too long");
    entries.push_back(Entry{key, std::move(item)});
    byKey.emplace(key, std::prev(entries.end()));
    return true;
}

const Container::Entry* Container::find(uint32_t key) const {
    const auto found = byKey.find(key);
    return found == byKey.end() ? nullptr : &*found->second;
}

Item* Container::get(uint32_t key) const {
    const Entry* entry = find(key);
    return entry != nullptr ? entry->item.get() : nullptr;
}

std::unique_ptr<Item> Container::release(const Item* item, uint32_t* key) {
    if (item == nullptr) return nullptr;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->item.get() != item) continue;
        std::unique_ptr<Item> taken = std::move(it->item);
        if (key != nullptr) *key = it->key;
        byKey.erase(it->key);
        entries.erase(it);
        return taken;
    }
    return nullptr;
}

void Container::clear() {
    byKey.clear();
    // Children go one by one, in order, each taking its own subtree with it.
    while (!entries.empty())
        entries.pop_front();
}

} // namespace OV::SOUND
