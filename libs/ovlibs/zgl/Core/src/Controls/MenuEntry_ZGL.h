// The entries of the library's popup menus and the tree that holds them: common entries with a text,
// submenu entries whose children form their submenu, separators, and the index path that addresses a node
// from the root. A path that no longer leads anywhere (entries changed while a level is open) finds
// nothing instead of failing. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL::DETAIL {

// Child indices from the root to a node; empty for the root.
using IndexPath = std::vector<uint32_t>;

class MenuEntry {
public:
    enum Kind : int32_t { Common = 1, SubMenu = 2, Separator = 3 };

    MenuEntry() = default;
    virtual ~MenuEntry() = default;
    virtual int32_t kind() const = 0;

    uint64_t value = 0; // the caller's command value or record; the menus never interpret it
    int32_t tag = 0;
    bool enabled = true;
    bool selectable = true; // an information line is enabled but cannot be highlighted or chosen
    std::string hint;
    std::function<void()> action;
};

class CommonMenuEntry : public MenuEntry {
public:
    CommonMenuEntry() = default;
    explicit CommonMenuEntry(std::string t, uint64_t v = 0) : text(std::move(t)) { value = v; }
    int32_t kind() const override { return Common; }

    std::string text;
};

class SubMenuMenuEntry : public CommonMenuEntry {
public:
    using CommonMenuEntry::CommonMenuEntry;
    int32_t kind() const override { return SubMenu; }
};

class SeparatorMenuEntry : public MenuEntry {
public:
    SeparatorMenuEntry() {
        enabled = false;
        selectable = false;
    }
    int32_t kind() const override { return Separator; }
};

// A node of a menu tree; it owns its entry and its children.
class MenuDataTreeNode {
public:
    MenuDataTreeNode() = default;
    MenuDataTreeNode(const MenuDataTreeNode&) = delete;
    MenuDataTreeNode& operator=(const MenuDataTreeNode&) = delete;
    virtual ~MenuDataTreeNode() = default;

    // A new node at the end of the children, one level deeper than this one.
    virtual MenuDataTreeNode* newChild();

    // The node the path leads to from this one; null when an index lies outside its node's children.
    MenuDataTreeNode* nodeAt(const IndexPath& path);
    const MenuDataTreeNode* nodeAt(const IndexPath& path) const;
    uint32_t childCount() const { return static_cast<uint32_t>(children.size()); }

    std::vector<std::unique_ptr<MenuDataTreeNode>> children;
    MenuDataTreeNode* parent = nullptr;
    int32_t depth = 0;
    std::unique_ptr<MenuEntry> entry;
};

} // namespace OV::ZGL::DETAIL
