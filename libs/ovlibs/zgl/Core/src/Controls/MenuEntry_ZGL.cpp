// Menu tree nodes: creating children and following index paths with every index checked.
#include "zgl/Core/src/Controls/MenuEntry_ZGL.h"

namespace OV::ZGL::DETAIL {

MenuDataTreeNode* MenuDataTreeNode::newChild() {
    auto child = std::make_unique<MenuDataTreeNode>();
    child->parent = this;
    child->depth = depth + 1;
    children.push_back(std::move(child));
    // child is empty after the move, so the pointer comes from the vector; the node itself stays
    // put when the vector grows.
    return children.back().get();
}

MenuDataTreeNode* MenuDataTreeNode::nodeAt(const IndexPath& path) {
    MenuDataTreeNode* node = this;
    for (const uint32_t index : path) {
        // Path {1, 0} takes the second child, then that child's first; an empty path returns this
        // node.
        if (index >= node->children.size()) return nullptr;
        node = node->children[index].get();
    }
    return node;
}

const MenuDataTreeNode* MenuDataTreeNode::nodeAt(const IndexPath& path) const {
    return const_cast<MenuDataTreeNode*>(this)->nodeAt(path);
}

} // namespace OV::ZGL::DETAIL
