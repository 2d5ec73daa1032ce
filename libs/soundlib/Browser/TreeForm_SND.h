// The folder tree form (form 6002): the tree (control 2) of drives under "Explorer" and of content folders,
// each folder node carrying its record (FolderTree_SND.h), the node whose folder the result list shows and
// that folder, and the form's folder histories. The tree's children are read from disk when a node is
// expanded and dropped when it is collapsed. Main thread.
#pragma once

#include "soundlib/Browser/FolderTree_SND.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::SND {

class BrowserForm;

class TreeForm : public ZGL::Form, public ZGL::ControlListener {
public:
    // The form's resource, and the tree's control id in it.
    static constexpr int32_t formId = 6002;
    static constexpr int32_t treeControlId = 2;

    explicit TreeForm(BrowserForm* browserForm = nullptr) : browserForm(browserForm) {}
    // The records go before the base deletes the tree.
    ~TreeForm() override;

    // The tree (control 2) gets the form as its listener and a root at depth -1, so that top-level nodes
    // have depth 0 and the root itself is not shown.
    void open() override;
    void close() override;
    // 100108: a folder node's sub-folders are read; 100109: the node's children and their records go (the
    // node becomes the current node when the current one was below it).
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // Control 2 when it is a tree; null otherwise.
    ZGL::TreeControl* tree() const;
    // Forgets the listed folder and the current node and deletes every node with its record.
    void clearTree();
    // "Explorer" (on a cleared tree) with one node per drive of the drive list in its order, floppy drives
    // left out: the mount point's last element as text ("File System" for "/"), the mount point in the
    // record, the kind and icons of the drive's type.
    void buildDrives();
    // A top-level folder node for an existing folder, expanded, with its sub-folders read; null (and
    // nothing added) for a missing folder.
    ZGL::TreeControl::Node* addFolderNode(const std::string& text, const std::filesystem::path& path);
    // The shown texts of the node and its ancestors below the root, root side first, each followed by "/";
    // empty for no node or the root.
    std::string treePathOf(const ZGL::TreeControl::Node* node) const;
    // The listed folder becomes the path; with a browser form its result list gets a row for each regular
    // file of the folder (a shortcut stands for its target) that is not hidden and is a sound file, except,
    // with append, those it lists already. An empty path only forgets the listed folder.
    void listFolder(const std::filesystem::path& path, bool append);
    // The current history; null when the form has none.
    FolderHistory* currentFolderHistory();

    BrowserForm* browserForm = nullptr;
    ZGL::TreeControl::Node* currentNode = nullptr;
    std::filesystem::path listedFolder;
    // The label of the folder node shown last.
    std::string caption;
    std::vector<FolderHistory> histories{1};
    int32_t currentHistory = 0;

private:
    bool opened = false;
};

} // namespace OV::SND
