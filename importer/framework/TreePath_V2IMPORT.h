// Object paths: an object named by the chain of (section kind, index) steps from a root object
// down to it. Paths are interned in one process-wide registry tree, so a path is one node pointer
// and equal paths share their node; nodes stay until the importer shuts down. A path that cannot
// be built (the object lies outside the root, or its owner no longer holds it) is the null node,
// "no path", which resolves to null and is never the registry root (the empty path).
//
// Threads: TreePathNode::child may run on any thread (lock-free insertion at the head of a child
// list). Building and resolving read the graph: owner thread, under the importer mutex.
#pragma once

#include "importer/framework/TreePathSection_V2IMPORT.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::V2IMPORT::DESC {

class TreePathNode {
public:
    TreePathNode(std::int32_t kind, std::uint64_t index, TreePathNode* parent)
        : kind(kind), index(index), parent(parent) {}
    TreePathNode(const TreePathNode&) = delete;
    TreePathNode& operator=(const TreePathNode&) = delete;

    // The child with this key, made and pushed at the head of the child list on first use. Two
    // threads racing for one key may both add a node; both are valid and resolve alike.
    TreePathNode* child(std::int32_t childKind, std::uint64_t childIndex);
    // Steps from the registry root; 0 for the root.
    int depth() const;
    // The node after count + 1 steps down from the root, count then -1; this node when the path is
    // shorter, count then lowered by the steps taken.
    TreePathNode* ancestorAt(int& count);
    // The path starting with the ancestor's own step and going down to this node; null when the
    // ancestor does not lie on this node's path. The ancestor itself gives the root's child with
    // its own key.
    TreePathNode* rebase(const TreePathNode* ancestor);

    const std::int32_t kind;
    const std::uint64_t index;
    std::atomic<TreePathNode*> firstChild{nullptr};
    TreePathNode* nextSibling = nullptr;
    TreePathNode* const parent;
};

// The node of the empty path; made by the importer's start-up before any object exists.
extern std::atomic<TreePathNode*> registryRoot;
// Makes the registry root when there is none.
void createPathRegistry();
// Frees the whole tree and clears the root; only when no path is in use any more.
void destroyPathRegistry();

// The node of the path from root down to section: the registry root for the root itself, null (no
// path) when root is not an ancestor of section or an owner on the way does not hold its child.
TreePathNode* makeTreePath(const TreePathSection* section, const TreePathSection* root);

// Writes int32 depth and the steps outermost first (int32 kind, low 32 bits of the index). No
// path writes nothing and answers false.
bool writeTreePath(GP::Stream& stream, const TreePathNode* node);
// Reads what writeTreePath wrote into a registry node; null when the stream fails.
TreePathNode* readTreePath(GP::Stream& stream);

class TreePath {
public:
    TreePath();
    TreePath(TreePathNode* node, TreePathSection* root) : node(node), root(root) {}
    TreePath(const TreePath&) = default;
    TreePath& operator=(const TreePath&) = default;
    virtual ~TreePath() = default;

    // The section the node names below root; null for no path or a missing step.
    static TreePathSection* resolve(TreePathSection* root, const TreePathNode* node);
    TreePathSection* resolve() const { return resolve(root, node); }

    TreePathNode* node;
    TreePathSection* root = nullptr;
};

// A path whose resolution is converted to T (null when the object found is no T).
template <class T> class AbsolutePath : public TreePath {
public:
    AbsolutePath() = default;

    void assign(const T* object, TreePathSection* pathRoot) {
        root = pathRoot;
        node = object ? makeTreePath(static_cast<const TreePathSection*>(object), pathRoot) : nullptr;
    }
    T* get() const { return dynamic_cast<T*>(resolve()); }
};

} // namespace OV::V2IMPORT::DESC
