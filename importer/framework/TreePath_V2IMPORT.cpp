// Interning, building, resolving and the stream form of object paths.
#include "importer/framework/TreePath_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"

#include <vector>

namespace OV::V2IMPORT::DESC {

std::atomic<TreePathNode*> registryRoot{nullptr};

TreePathNode* TreePathNode::child(std::int32_t childKind, std::uint64_t childIndex) {
    TreePathNode* head = firstChild.load(std::memory_order_acquire);
    for (TreePathNode* node = head; node; node = node->nextSibling)
        if (node->kind == childKind && node->index == childIndex) return node;
    auto* created = new TreePathNode(childKind, childIndex, this);
    // A node once linked is never changed again, so readers may walk the list without a lock.
    do {
        created->nextSibling = head;
    } while (!firstChild.compare_exchange_weak(head, created, std::memory_order_acq_rel,
                                               std::memory_order_acquire));
    return created;
}

int TreePathNode::depth() const {
    int steps = 0;
    for (const TreePathNode* node = this; node->parent; node = node->parent)
        ++steps;
    return steps;
}

TreePathNode* TreePathNode::ancestorAt(int& count) {
    std::vector<TreePathNode*> chain;
    for (TreePathNode* node = this; node->parent; node = node->parent)
        chain.push_back(node);
    const int steps = static_cast<int>(chain.size());
    if (count >= 0 && count + 1 <= steps) {
        TreePathNode* found = chain[static_cast<std::size_t>(steps - 1 - count)];
        count = -1;
        return found;
    }
    count -= steps;
    return this;
}

TreePathNode* TreePathNode::rebase(const TreePathNode* ancestor) {
    TreePathNode* root = registryRoot.load(std::memory_order_acquire);
    if (!root || !parent) return nullptr;
    if (this == ancestor) return root->child(kind, index);
    TreePathNode* above = parent->rebase(ancestor);
    return above ? above->child(kind, index) : nullptr;
}

namespace {

void freeSubtree(TreePathNode* node) {
    // Depth-first without recursion: the tree may be deep.
    std::vector<TreePathNode*> pending{node};
    while (!pending.empty()) {
        TreePathNode* current = pending.back();
        pending.pop_back();
        for (TreePathNode* c = current->firstChild.load(std::memory_order_acquire); c; c = c->nextSibling)
            pending.push_back(c);
        delete current;
    }
}

} // namespace

void createPathRegistry() {
    if (registryRoot.load(std::memory_order_acquire)) return;
    auto* root = new TreePathNode(0, 0, nullptr);
    TreePathNode* expected = nullptr;
    if (!registryRoot.compare_exchange_strong(expected, root)) delete root;
}

void destroyPathRegistry() {
    if (TreePathNode* root = registryRoot.exchange(nullptr)) freeSubtree(root);
}

TreePathNode* makeTreePath(const TreePathSection* section, const TreePathSection* root) {
    TreePathNode* node = registryRoot.load(std::memory_order_acquire);
    if (!node || !section || !root) return nullptr;
    std::vector<const TreePathSection*> chain;
    const TreePathSection* current = section;
    while (current != root) {
        if (!current) return nullptr;
        chain.push_back(current);
        current = current->parentSection();
    }
    // Down from the root: each owner must really hold the next object under the index it gives,
    // since an owner answers 0 (its first child) for an object it does not hold.
    const TreePathSection* owner = root;
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        const std::int32_t kind = (*step)->sectionKind();
        const std::uint64_t index = owner->indexOfChild(*step);
        if (owner->childSection(kind, index) != *step) return nullptr;
        node = node->child(kind, index);
        owner = *step;
    }
    return node;
}

TreePath::TreePath() : node(registryRoot.load(std::memory_order_acquire)) {}

TreePathSection* TreePath::resolve(TreePathSection* root, const TreePathNode* node) {
    if (!root || !node) return nullptr;
    std::vector<const TreePathNode*> chain;
    for (; node->parent; node = node->parent)
        chain.push_back(node);
    // A node that does not end in the current registry root belongs to no path of this registry.
    if (node != registryRoot.load(std::memory_order_acquire)) return nullptr;
    TreePathSection* current = root;
    for (auto step = chain.rbegin(); step != chain.rend() && current; ++step)
        current = current->childSection((*step)->kind, (*step)->index);
    return current;
}

bool writeTreePath(GP::Stream& stream, const TreePathNode* node) {
    if (!node) return false;
    std::vector<const TreePathNode*> chain;
    for (; node->parent; node = node->parent)
        chain.push_back(node);
    stream.writeInt32(static_cast<std::int32_t>(chain.size()));
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        stream.writeInt32((*step)->kind);
        stream.writeUInt32(static_cast<std::uint32_t>((*step)->index));
    }
    return true;
}

TreePathNode* readTreePath(GP::Stream& stream) {
    TreePathNode* node = registryRoot.load(std::memory_order_acquire);
    const std::uint32_t depth = stream.readUInt32();
    // Nodes stay for the process: a depth the stream cannot hold must not intern anything.
    if (!node || stream.hasFailed() || !countFits(stream, depth, 8)) return nullptr;
    for (std::uint32_t i = 0; i < depth; ++i) {
        const std::int64_t before = stream.storage ? stream.storage->tell64() : 0;
        const std::int32_t kind = stream.readInt32();
        const std::uint32_t index = stream.readUInt32();
        // A cut stream must not intern a run of garbage steps (a read past the document's last
        // chunk gives zeros without failing: the step must have taken its eight bytes).
        if (stream.hasFailed() || !stream.storage || stream.storage->tell64() < before + 8) return nullptr;
        node = node->child(kind, index);
    }
    return node;
}

} // namespace OV::V2IMPORT::DESC
