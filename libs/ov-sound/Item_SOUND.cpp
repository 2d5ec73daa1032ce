// The base item: identity, child keys, moving between parents, deep copies and the 24-byte frame
// of class 1.
#include "ov-sound/Item_SOUND.h"

#include "ov-sound/ItemHeader_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

Item::Item() : id(ItemId::fresh()) {}

Item::Item(const Item& source) : parent(source.parent), flags(source.flags), id(ItemId::fresh()) {
    for (const auto& entry : source.children) {
        std::unique_ptr<Item> copy = entry.item ? entry.item->clone() : nullptr;
        if (children.insert(entry.key, copy) && children.get(entry.key) != nullptr) {
            children.get(entry.key)->parent = this;
        }
    }
}

Item::~Item() = default;

uint32_t Item::getMagic() const {
    return kItemMagic;
}

uint32_t Item::getClassId() const {
    return kClassId;
}

const std::string& Item::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool Item::isClass(uint32_t classId, uint32_t magic) const {
    return classId == kClassId && magic == kItemMagic;
}

std::unique_ptr<Item> Item::clone() const {
    return std::make_unique<Item>(*this);
}

bool Item::addChild(std::unique_ptr<Item>& child) {
    // Start at the child count and step over taken keys; a gap below the count is never filled.
    return insertFromKey(static_cast<uint32_t>(children.size()), child);
}

bool Item::insertFromKey(uint32_t firstKey, std::unique_ptr<Item>& child) {
    if (!child) return false;
    uint32_t key = firstKey;
    for (;;) {
        const Container::Entry* entry = children.find(key);
        if (entry == nullptr) break;
        if (!entry->item) return false;
        ++key;
        if (key == 0xFFFFFFFFu) return false;
    }
    return insertChild(key, child);
}

bool Item::insertChild(uint32_t key, std::unique_ptr<Item>& child) {
    if (!child) return false;
    Item* added = child.get();
    if (!children.insert(key, child)) return false;
    added->parent = this;
    return true;
}

bool Item::setParent(Item* newParent) {
    if (parent != nullptr) {
        const Container::Entry* entry = nullptr;
        for (const Container::Entry& candidate : parent->children)
            if (candidate.item.get() == this) {
                entry = &candidate;
                break;
            }
        if (entry == nullptr) return false;
        const uint32_t key = entry->key;
        // A key taken at the target refuses the move before anything changes: the item stays where it
        // was, owned by its parent, rather than ending detached with nobody owning it.
        if (newParent != nullptr && newParent->children.find(key) != nullptr) return false;
        std::unique_ptr<Item> self = parent->children.release(this);
        parent = nullptr;
        if (newParent == nullptr) {
            // Detached: the caller owns the item from now on.
            self.release();
            return true;
        }
        newParent->children.insert(key, self);
        parent = newParent;
        return true;
    }
    if (newParent == nullptr) return true;
    // An item without a parent is owned by the caller, who keeps it when the new parent refuses.
    std::unique_ptr<Item> offered(this);
    const bool added = newParent->addChild(offered);
    offered.release();
    return added;
}

uint32_t Item::write(GP::Stream& stream, WriteContext&) const {
    ItemFrameWriterT<Item> frame(stream);
    stream.writeUInt32(1);
    return ResultSuccess;
}

uint32_t Item::read(GP::Stream& stream, ReadContext&) {
    const uint64_t length = stream.readUInt64();
    stream.readUInt32();
    stream.readUInt32();
    stream.readUInt32();
    const uint32_t ownVersion = stream.readUInt32();
    if (stream.hasFailed() || length < kFrameHeaderSize) return ResultReadWriteFailed;
    if (ownVersion != 1) return ResultBadVersion;
    return ResultSuccess;
}

void Item::describe(ItemDescription&) const {}
void Item::applyDescription(const ItemDescription&) {}

void Item::onBeginWrite(GP::Stream&, WriteContext&) const {}
void Item::onEndWrite(GP::Stream&, WriteContext&) const {}
void Item::onBeginRead(GP::Stream&, ReadContext&) {}
void Item::onEndRead(GP::Stream&, ReadContext&) {}
void Item::onBeginWriteChildren(GP::Stream&, WriteContext&) const {}
void Item::onEndWriteChildren(GP::Stream&, WriteContext&) const {}
void Item::onBeginReadChildren(GP::Stream&, ReadContext&) {}
void Item::onEndReadChildren(GP::Stream&, ReadContext&) {}

} // namespace OV::SOUND
