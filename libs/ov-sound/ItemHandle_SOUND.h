// Non-owning handles on items: a handle never deletes its item and is valid while it points at one.
// `HPreset` holds only presets.
#pragma once

namespace OV::SOUND {

class Item;

class ItemHandle {
public:
    ItemHandle() = default;
    explicit ItemHandle(Item* item) : item(item) {}
    virtual ~ItemHandle() = default;
    ItemHandle(const ItemHandle&) = default;
    ItemHandle& operator=(const ItemHandle&) = default;

    bool isValid() const { return item != nullptr; }
    explicit operator bool() const { return isValid(); }
    Item* get() const { return item; }
    Item* operator->() const { return item; }

protected:
    Item* item = nullptr;
};

class HItem : public ItemHandle {
public:
    HItem() = default;
    explicit HItem(Item* item) : ItemHandle(item) {}
};

class HPreset : public HItem {
public:
    HPreset() = default;
    // Taken without a test.
    explicit HPreset(Item* item) : HItem(item) {}
    // Empty unless the item is a preset (class 101 with the magic "DSVO").
    explicit HPreset(const ItemHandle& handle);
};

} // namespace OV::SOUND
