// The node of a sound document's item tree. An item owns its children (each under a key unique
// among its siblings), carries a 16-byte id and a flag word, and knows its class by the pair
// (class id, magic). Derived classes add a class frame of their own after their base class's.
// An item and its tree belong to one thread at a time.
#pragma once

#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/Container_SOUND.h"
#include "ov-sound/ItemId_SOUND.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class ItemDescription;
class ReadContext;
struct WriteContext;

class Item {
public:
    static constexpr uint32_t kClassId = ClassItem;
    static constexpr const char* kClassName = "Item";
    // The item's own class frames were skipped by a filtered read and have not been loaded since.
    static constexpr uint32_t kFlagNotLoaded = 1;

    // No parent, no children, flags 0, a fresh random id.
    Item();
    // The source's parent pointer (which does not list the copy) and flags, a fresh id, and a
    // clone of every child under the same key.
    Item(const Item& source);
    Item& operator=(const Item&) = delete;
    virtual ~Item();

    virtual uint32_t getMagic() const;
    virtual uint32_t getClassId() const;
    virtual const std::string& getClassName() const;
    // True for this class and every base class, each with the magic "DSVO".
    virtual bool isClass(uint32_t classId, uint32_t magic) const;
    // A deep copy of the same class; every copy in it has a fresh id, the keys stay.
    virtual std::unique_ptr<Item> clone() const;
    // Adds the child under the first free key from the child count upwards and takes it; false
    // (the caller keeps the child) for a null child or when no key is found.
    virtual bool addChild(std::unique_ptr<Item>& child);
    uint32_t getNumChildren() const { return static_cast<uint32_t>(children.size()); }

    // Appends the item's fields as key and value texts; the base class shows nothing.
    virtual void describe(ItemDescription& description) const;
    // Sets the fields that the class takes back from such a list; every key is looked up on its own,
    // so order and unknown keys do not matter. The base class takes nothing.
    virtual void applyDescription(const ItemDescription& description);

    // The item's class frames; children and header are the item writer's and reader's.
    virtual uint32_t write(GP::Stream& stream, WriteContext& context) const;
    virtual uint32_t read(GP::Stream& stream, ReadContext& context);

    // Hooks around the item and its children block; the base class does nothing.
    virtual void onBeginWrite(GP::Stream& stream, WriteContext& context) const;
    virtual void onEndWrite(GP::Stream& stream, WriteContext& context) const;
    virtual void onBeginRead(GP::Stream& stream, ReadContext& context);
    virtual void onEndRead(GP::Stream& stream, ReadContext& context);
    virtual void onBeginWriteChildren(GP::Stream& stream, WriteContext& context) const;
    virtual void onEndWriteChildren(GP::Stream& stream, WriteContext& context) const;
    virtual void onBeginReadChildren(GP::Stream& stream, ReadContext& context);
    virtual void onEndReadChildren(GP::Stream& stream, ReadContext& context);

    // Moves the item to another parent (null detaches it, the caller then owns it), keeping its
    // key; false when the current parent does not list it or the key is taken at the new parent, and
    // then nothing changes (the item stays with its parent). A detached item goes through the new
    // parent's addChild, and stays the caller's when that refuses.
    bool setParent(Item* newParent);

    Item* getParent() const { return parent; }
    Container& getChildren() { return children; }
    const Container& getChildren() const { return children; }
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t value) { flags = value; }
    bool isNotLoaded() const { return (flags & kFlagNotLoaded) != 0; }
    const ItemId& getId() const { return id; }
    void setId(const ItemId& value) { id = value; }

protected:
    // Inserts the child under the key and makes this item its parent; false (the caller keeps the
    // child) for a null child or a taken key.
    bool insertChild(uint32_t key, std::unique_ptr<Item>& child);
    // Inserts under the first key from `firstKey` up that has no entry, stepping over entries that
    // hold an item; false when an entry without an item takes the key.
    bool insertFromKey(uint32_t firstKey, std::unique_ptr<Item>& child);

private:
    // The reader links children it has read to their parent directly.
    friend uint32_t readChildren(Item& item, GP::Stream& stream, ReadContext& context);

    Item* parent = nullptr;
    Container children;
    uint32_t flags = 0;
    ItemId id;
};

} // namespace OV::SOUND
