// The folder tree's operations on the library's tree control: the record each folder node carries, the
// content folders as top-level nodes, a node's folder path, sub-folders read from disk, finding a node by
// a path of node names, scrolling a node into view, and the folder histories. Main thread.
#pragma once

#include "zgl/Core/src/Controls/TreeControl_ZGL.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace OV::SND {

class TreeForm;

// Node kinds of the folder tree; 2 to 7 name a folder (a sub-folder, the home folder or a drive).
inline constexpr int32_t folderNodeKind = 2;
inline constexpr int32_t homeNodeKind = 3;
inline constexpr int32_t fixedDriveNodeKind = 4;
inline constexpr int32_t removableDriveNodeKind = 5;
inline constexpr int32_t networkDriveNodeKind = 6;
inline constexpr int32_t opticalDriveNodeKind = 7;
inline bool isFolderNodeKind(int32_t kind) {
    return kind >= folderNodeKind && kind <= opticalDriveNodeKind;
}

// The record a folder node carries as its user data. The tree's form makes it with new and frees it with
// freeFolderNodeData before the node goes; a node without one ("Explorer", the root) is no folder.
struct FolderNodeData {
    // UTF-8: the folder's full path for a top-level node or a drive (or when the tree was filled with full
    // paths), else the folder's own name.
    std::string text;
    int32_t kind = folderNodeKind;
    ZGL::TreeControl::Node* parent = nullptr;
};

// The record of a node; null for a node without one.
inline FolderNodeData* folderNodeData(const ZGL::TreeControl::Node* node) {
    return node != nullptr ? static_cast<FolderNodeData*>(node->userData) : nullptr;
}

// The tree paths a tree form has shown, the newest last, and the one shown now (-1 for none).
struct FolderHistory {
    static constexpr size_t capacity = 51;
    std::vector<std::string> entries;
    int32_t position = -1;
};

// The content folders of a kind as top-level folder nodes: the user content's folder ("My " and the name of
// the user content root), each extra path of the kind (its own name), and for kinds 0 and 1 the folder of
// the kind of every content descriptor (the factory content, then the other products), named after the
// descriptor. A folder that is missing, and a descriptor without a folder of the kind, give no node.
void addContentRootNodes(TreeForm& form, int32_t kind);

// The node's text with the texts of its parents' records in front, as path elements; the top-level
// record's text is a whole path.
std::filesystem::path folderNodePath(const FolderNodeData* data);

// The folder's sub-folders that are not hidden become children of the node, in the order the folder lists
// them, each with a record {its full path with fullPaths, else its name; kind 2; the node} and the folder
// icons 2 and 3. False for an empty folder and for a folder node (kind 2) whose folder is missing.
bool addSubfolderNodes(TreeForm& form, const std::filesystem::path& folder, ZGL::TreeControl::Node* node,
                       bool fullPaths);
// The sub-folders of a folder node (kinds 2 to 7) read again; false for any other node.
bool refreshFolderNode(TreeForm& form, ZGL::TreeControl::Node* node);

// The node becomes the form's current node. A folder node's label becomes the form's caption, and when its
// folder is not the one the result list shows, the list is emptied and the folder listed.
void selectFolderNode(TreeForm& form, ZGL::TreeControl::Node* node);

// Frees the records of every node below the node; the nodes stay.
void freeFolderNodeData(ZGL::TreeControl& tree, ZGL::TreeControl::Node* node);

// The node below (or at) the node whose names from there down are the path's elements, split at the
// separator; a trailing separator ends the path. The node must carry the path's first element. Every
// matching node on the way that is not expanded yet is expanded (the tree tells its listeners 100108, so
// that its form fills the children) when the path goes on below it, or always with expandAll. False, and
// out null, when no node matches.
bool findFolderNode(ZGL::TreeControl& tree, ZGL::TreeControl::Node* node, ZGL::TreeControl::Node*& out,
                    char separator, std::string_view path, bool expandAll);

// The entries after the current one go, then the oldest while the history would grow past its capacity;
// the text becomes the current entry.
void pushFolderHistory(FolderHistory& history, const std::string& text);
// The node's tree path onto the form's current history, when the node has one and the form a history.
void recordFolderHistory(TreeForm& form, ZGL::TreeControl::Node* node);
// A new, empty history at the position (the end when past it).
void insertHistoryList(std::vector<FolderHistory>& histories, size_t position);

// What must be in view of a node for ensureNodeVisible: its whole row or its top.
enum class NodeVisibility { wholeRow, top };
// When the node is out of view (as the visibility asks; a node below a collapsed node has no row and is
// out of view), the tree scrolls to it and the answer is the scroll's; false when it is in view.
bool ensureNodeVisible(ZGL::TreeControl& tree, ZGL::TreeControl::Node* node, NodeVisibility visibility);
// The same for the whole row, with expandAncestors handed to the scroll.
bool ensureNodeVisible(ZGL::TreeControl& tree, ZGL::TreeControl::Node* node, bool expandAncestors);

} // namespace OV::SND
