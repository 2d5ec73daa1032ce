// The folder tree form (form 6002): the tree (control 2, a BrowserTreeControl) of drives under "Explorer", of
// content folders and of "My Favorites", each folder node carrying its record (FolderTree_SND.h), the node
// whose folder the result list shows and that folder, and the form's folder histories. The tree's children
// are read from disk when a node is expanded and dropped when it is collapsed. Main thread; volume changes
// only redraw the tree.
#pragma once

#include "gp/DeviceNotification_GP.h"
#include "soundlib/Browser/FolderTree_SND.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace OV::SND {

class BrowserForm;

class TreeForm : public ZGL::Form, public ZGL::ControlListener, public GP::VolumeManagerListener {
public:
    // The form's resource, and the tree's control id in it.
    static constexpr int32_t formId = 6002;
    static constexpr int32_t treeControlId = 2;
    static constexpr const char* favouritesNodeText = "My Favorites";
    // The favourite folders' menu and its commands.
    static constexpr int32_t popupMenuId = 50;
    static constexpr int32_t newFolderCommand = 1;
    static constexpr int32_t removeFolderCommand = 2;

    explicit TreeForm(BrowserForm* browserForm = nullptr);
    // The volume listener and the records go before the base deletes the tree.
    ~TreeForm() override;

    // The first time: the form listens to the volume manager; control 2 must be a BrowserTreeControl (a
    // fatal error otherwise), which gets the form as its listener and a root at depth -1, so that top-level
    // nodes have depth 0 and the root itself is not shown; then the drives.
    void open() override;
    void close() override;
    // After the base: a drag over a favourite folder (dropTargetFolder) with a sound file in its file list
    // is offered the link effect and that folder becomes the drop target; a drop there makes a shortcut in
    // it to each dropped sound file (named after the file, with ".lnk"; errors ignored).
    bool handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) override;
    // The folder of the folder or drive node under the point, when it is the favourites folder or lies in it.
    bool dropTargetFolder(const ZGL::Point& point, std::filesystem::path& out);
    // Events of nodes with a record, while the tree is enabled. 100106: a node other than the current one
    // is shown and scrolled into view. 100108: a node other than the current one is selected alone and
    // shown, then its sub-folders are read. 100109: the node's children and their records go; the node is
    // shown unless it is the current node.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // Only redraws the tree: the drive nodes are rebuilt by the next setMode.
    void volumeChanged(bool removed, const GP::DriveInfo& drive) override;

    // The whole tree again: "Explorer" with the drives, the content folders of the browser form's path
    // index (sounds without a browser form), "My Favorites"; then the browser form's tree path of that index
    // is looked for (expanding on the way) and shown, or with an empty one the first node after "Explorer".
    // Nothing found: the result list is emptied.
    void setMode(int32_t mode);
    // The node becomes the current node; a folder or drive node gives the browser form its tree path and,
    // unless its folder is the listed one, the result list is emptied and filled from the folder.
    void showFolder(ZGL::TreeControl::Node* node);
    // The folder of the selected node when it is a folder node (kind 2) whose folder exists.
    bool selectedFolderPath(std::filesystem::path& out) const;
    // 1 for a folder or drive node whose folder is the favourites folder or lies inside it, else 0.
    int32_t getSpecialFolderKind(const ZGL::TreeControl::Node* node) const;
    // The selected node.
    ZGL::TreeControl::Node* selectedNode() const;
    // A new folder of the name in the selected folder (a folder node whose folder exists; else nothing and
    // true), whose children are then read again. Refused with "Couldn't create " and the name: an empty
    // name, "." or "..", a name holding "/", "\" or a control character. An existing one is refused with
    // "A Favorite folder already exists with this name.\nPlease choose another name." and its path, a
    // failed creation with "Couldn't create " and the path.
    bool createFavouriteFolder(const std::string& name);
    // The selected favourite folder, when it is empty (its parent's children read again); a folder that
    // holds anything stays, with a message. False when nothing was removed.
    bool removeFavouriteFolder();
    // A right release on a node while a favourites folder is selected: the menu with "New Favorite
    // Folder" and, below the top level, "Remove Favorite Folder", at the point. False when none opened.
    bool openFolderMenu(int32_t x, int32_t y);
    // Asks the name of a new favourite folder; a NewFavoriteDialog with the form's resources unless replaced.
    std::function<bool(std::string&)> askFolderName;
    // When the selected node is a folder or drive node inside the favourites folder (or it): the shortcut
    // named after the file (its name and extension, then ".lnk") in that folder goes; only a link or a
    // plain file of that name, and errors are ignored.
    void removeFavourite(const std::filesystem::path& filePath);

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
    // with append, those it lists already; the list reads the rows' files through the browser form's folder
    // reader. An empty path only forgets the listed folder.
    void listFolder(const std::filesystem::path& path, bool append);
    // The current history; null when the form has none.
    FolderHistory* currentFolderHistory();

    BrowserForm* browserForm = nullptr;
    ZGL::TreeControl::Node* currentNode = nullptr;
    std::filesystem::path listedFolder;
    // The favourite folder under the pointer during a drag; empty when none.
    std::filesystem::path dropFolder;
    // The label of the folder node shown last.
    std::string caption;
    std::vector<FolderHistory> histories{1};
    ZGL::PopupMenu popupMenu;
    int32_t currentHistory = 0;

private:
    bool opened = false;
    bool listensToVolumes = false;
};

} // namespace OV::SND
