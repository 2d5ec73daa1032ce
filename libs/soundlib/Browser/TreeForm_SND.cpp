// The folder tree form.
#include "soundlib/Browser/TreeForm_SND.h"

#include "framework/DragDrop_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "gp/DriveInfo_GP.h"
#include "gp/FatalError_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "soundlib/Browser/BrowserFileActions_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/BrowserListOperations_SND.h"
#include "soundlib/Browser/BrowserTreeControl_SND.h"
#include "soundlib/Browser/NewFavoriteDialog_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <set>
#include <system_error>
#include <utility>

namespace OV::SND {

namespace {

using Node = ZGL::TreeControl::Node;
namespace fs = std::filesystem;

// What driveLook hands to buildDrives: the kind goes into the node's record, the two frames into
// the node itself as its icons while collapsed and expanded.
struct DriveLook {
    int32_t kind;
    int32_t collapsedFrame;
    int32_t expandedFrame;
};

// The node kind and icon frames of a drive type; kind 0 for the types the tree does not show.
DriveLook driveLook(int32_t type) {
    // Unknown and fixed drives share one look. The default's kind 0 makes buildDrives skip the
    // drive before it reads the frames, so the -1 pair reaches no node.
    switch (type) {
    case GP::DriveInfo::kindOther:
    case GP::DriveInfo::kindFixed:
        return {fixedDriveNodeKind, 4, 5};
    case GP::DriveInfo::kindOptical:
        return {opticalDriveNodeKind, 8, 9};
    case GP::DriveInfo::kindRemovable:
        return {removableDriveNodeKind, 10, 11};
    case GP::DriveInfo::kindNetwork:
        return {networkDriveNodeKind, 6, 7};
    default:
        return {0, -1, -1};
    }
}

void tellUser(const std::string& text) {
    GP::showMessageBox(text, 0, GP::kAnswerOk, 0, nullptr);
}

// The node's children read again from disk: collapsed and expanded, as a user would.
void rereadChildren(ZGL::TreeControl& tree, Node* node) {
    // A node that is already expanded has to be collapsed first, otherwise its old children would
    // still stand. This relies on the tree reporting both steps to onControlEvent, where the
    // collapse drops the children and the expansion reads the folder.
    if (node->expanded) tree.collapseSubtree(node);
    tree.expandNode(node);
    ensureNodeVisible(tree, node, NodeVisibility::wholeRow);
}

} // namespace

TreeForm::TreeForm(BrowserForm* browserForm) : browserForm(browserForm) {
    popupMenu.setId(popupMenuId);
    popupMenu.addListener(this);
    // The dialog is built at each call, so it takes the resourceManager the form has at that
    // moment, not the one at construction. The lambda holds this and must not outlive the form.
    askFolderName = [this](std::string& name) {
        NewFavoriteDialog dialog(nullptr, resourceManager);
        return dialog.run(name);
    };
}

TreeForm::~TreeForm() {
    // The flag is set in open(), so a form that was never opened does not unregister a listener it
    // never added.
    if (listensToVolumes) GP::removeVolumeManagerListener(this);
    clearTree();
}

// Looked up at each call instead of being kept, so callers must be ready for null.
ZGL::TreeControl* TreeForm::tree() const {
    return dynamic_cast<ZGL::TreeControl*>(findControl(treeControlId));
}

void TreeForm::open() {
    // Read before the base call, which may change isOpen.
    const bool wasOpen = isOpen;
    Form::open();
    // opened stays true after close(), so a later open adds no second listener and builds no
    // drives. The tree that close() emptied stays empty until setMode fills it.
    if (wasOpen || opened) return;
    opened = true;
    GP::addVolumeManagerListener(this);
    listensToVolumes = true;
    auto* t = dynamic_cast<BrowserTreeControl*>(findControl(treeControlId));
    if (t == nullptr)
        GP::reportFatalError("TreeForm_SND", 146, "the tree form's control 2 is no BrowserTree");
    t->addListener(this);
    // A colour of 0 counts as none set, and the control keeps the one it has.
    if (const uint32_t selection = getBrowserColour(0, 0); selection != 0) t->setSelectionColour(selection);
    t->rootNode.depth = -1;
    t->showRoot = false;
    buildDrives();
}

void TreeForm::close() {
    // Done before the base closes, while the tree control can still be found. Without a first
    // open() there are no nodes of this form's making to drop.
    if (opened) clearTree();
    Form::close();
}

// Writes out only when it returns true.
bool TreeForm::dropTargetFolder(const ZGL::Point& point, fs::path& out) {
    ZGL::TreeControl* t = tree();
    if (t == nullptr) return false;
    const Node* node = t->nodeAtPoint(point).node;
    // This test also guards the next line: a node without a record gives 0, so the record is there
    // when its path is read.
    if (getSpecialFolderKind(node) != 1) return false;
    out = folderNodePath(folderNodeData(node));
    return true;
}

// A drop is carried out only if the last drag-over left a folder in dropFolder, so the two
// branches depend on each other through that field. Where neither applies, the base's answer is
// returned.
bool TreeForm::handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) {
    const bool handled = Form::handleEvent(id, data, extra);
    if (id == UIA::EventId::dragOver && data != nullptr) {
        auto* drag = static_cast<UIA::DragOverEventData*>(data);
        fs::path folder;
        // Emptied before the new position is judged. A pointer that moved from a favourite folder
        // to a drive would otherwise still drop into the favourite folder.
        dropFolder.clear();
        if (!dropTargetFolder({drag->x, drag->y}, folder) || !dragDataHasSoundFile(drag)) return handled;
        dropFolder = folder;
        drag->chooseDropEffect(this, UIA::DropEffect::link);
        return true;
    }
    if (id == UIA::EventId::drop && data != nullptr && !dropFolder.empty()) {
        // Taken and emptied in one step, so that the early return below leaves no target behind
        // for a later drop.
        const fs::path folder = std::exchange(dropFolder, {});
        std::error_code error;
        GP::FileTypeGroup* sounds = getSoundFilesGroup();
        const auto files = UIA::dragDropDelegate().getFileList(static_cast<UIA::DragEventData*>(data));
        // The folder is tested again because it may have gone since the last drag-over.
        if (!fs::is_directory(folder, error) || !files.has_value() || sounds == nullptr) return handled;
        const BrowserFileActions actions;
        bool made = false;
        // Errors are ignored: a shortcut that cannot be made is skipped.
        for (const fs::path& file : *files) {
            if (!GP::fileTypeGroupContainsPath(file, sounds)) continue;
            // Set before the shortcut is tried: the drop counts as handled once it holds a sound
            // file, even if making the shortcut fails. With one sound file and one text file
            // dropped, one shortcut is tried and the result is true.
            made = true;
            actions.addFavourite(file, folder);
        }
        return made || handled;
    }
    if (id == UIA::EventId::dragLeave) dropFolder.clear();
    return handled;
}

void TreeForm::volumeChanged(bool, const GP::DriveInfo&) {
    if (ZGL::TreeControl* t = tree()) t->redraw();
}

void TreeForm::clearTree() {
    // With no listed folder remembered, the next folder shown is read afresh even if it is the
    // same one.
    listedFolder.clear();
    // Reset before the nodes go, since it would point to a deleted node.
    currentNode = nullptr;
    ZGL::TreeControl* t = tree();
    if (t == nullptr) return;
    // The records are reached through their nodes, so they must be freed before the nodes are
    // deleted.
    freeFolderNodeData(*t, t->root());
    t->deleteChildren(t->root());
    t->root()->expanded = false;
}

void TreeForm::buildDrives() {
    ZGL::TreeControl* t = tree();
    if (t == nullptr) return;
    // The null record marks the node as no folder: onControlEvent passes over its events and
    // showFolder lists nothing for it.
    Node* explorer = t->addNode(t->root(), "Explorer", nullptr, false);
    for (uint32_t i = 0, n = GP::driveCount(); i < n; ++i) {
        GP::DriveInfo drive;
        // A drive that cannot be read ends the loop, and the nodes added so far stay.
        if (!GP::getDrive(i, drive)) break;
        const DriveLook look = driveLook(drive.type);
        if (look.kind == 0) continue;
        // Tree paths join node texts with "/", so a drive shows the last element of its mount point.
        const fs::path mountPoint = GP::toPathString(drive.name);
        // "/media/usb" gives "usb" at once. "/media/usb/" has an empty last element, so its parent
        // path "/media/usb" gives "usb". For "/" both are empty and the fixed text is used.
        std::string text = GP::fromPathString(mountPoint.filename());
        if (text.empty()) text = GP::fromPathString(mountPoint.parent_path().filename());
        if (text.empty()) text = "File System";
        // The record is allocated here and lives until freeFolderNodeData frees it; deleting the
        // node alone would leak it.
        Node* node = t->addNode(explorer, text, new FolderNodeData{drive.name, look.kind, explorer}, false);
        node->collapsedFrame = look.collapsedFrame;
        node->expandedFrame = look.expandedFrame;
    }
}

Node* TreeForm::addFolderNode(const std::string& text, const fs::path& path) {
    ZGL::TreeControl* t = tree();
    std::error_code error;
    if (t == nullptr || path.empty() || !fs::is_directory(path, error)) return nullptr;
    Node* node = t->addNode(t->root(), text,
                            new FolderNodeData{GP::fromPathString(path), folderNodeKind, t->root()}, false);
    // Set directly because the sub-folders are read below, without waiting for an expanded event.
    node->expanded = true;
    node->collapsedFrame = 2;
    node->expandedFrame = 3;
    addSubfolderNodes(*this, path, node, false);
    return node;
}

std::string TreeForm::treePathOf(const Node* node) const {
    std::string path;
    // The root has no parent, so the loop ends before adding its text. For "Drums" below "My
    // Favorites" the path grows from "Drums/" to "My Favorites/Drums/", the "/" being the
    // separator setMode searches with.
    for (const Node* n = node; n != nullptr && n->parent != nullptr; n = n->parent)
        path.insert(0, n->shownText() + "/");
    return path;
}

// Only adds rows: clearing the list is left to the caller, also when append is false. An
// unreadable folder ends the loop before its first pass and adds nothing.
void TreeForm::listFolder(const fs::path& path, bool append) {
    listedFolder = path;
    if (path.empty() || browserForm == nullptr) return;
    FixColumnListControl& list = browserForm->resultList();
    list.setFileReader(browserForm->folderFileReader());
    GP::FileTypeGroup* sounds = getSoundFilesGroup();
    // The rows there already, looked up once: a search of the list for every file would take a time that
    // grows with the square of the folder's size.
    std::set<fs::path> listed;
    if (append)
        for (int32_t row = 0, n = list.rowCount(); row < n; ++row)
            if (fs::path rowPath; list.getItemPath(row, rowPath)) listed.insert(std::move(rowPath));
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        fs::path file = it->path();
        // resolveShortcut replaces file by the shortcut's target. A relative target counts from
        // the folder that holds the shortcut, not from the process's working directory.
        if (GP::FilePath::resolveShortcut(file) && file.is_relative()) file = path / file;
        // Hidden is judged by the entry, type and sound by the target. An error set here, for
        // example by a shortcut whose target is gone, does not end the listing: the increment
        // overwrites it before the loop condition reads it.
        if (!fs::is_regular_file(file, error) || GP::FilePath::isHidden(it->path()) ||
            !GP::fileTypeGroupContainsPath(file, sounds))
            continue;
        // The insert also records the new file, so with append two shortcuts to one sound give a
        // single row. Without append each gets its own.
        if (append && !listed.insert(file).second) continue;
        // The row shows the file a shortcut points to and keeps the shortcut as its own entry.
        list.appendFolderRow(file, it->path());
    }
    list.redraw();
}

void TreeForm::setMode(int32_t) {
    // The mode argument is not used; what is shown follows from the browser form's path index.
    ZGL::TreeControl* t = tree();
    if (t == nullptr) return;
    // The browser form keeps one tree path per path index, three of them.
    const int32_t index = browserForm != nullptr ? browserForm->pathIndex : kContentSounds;
    // An index outside 0 to 2 gives "none", which is not empty and so leads to the search below
    // instead of the first node after "Explorer".
    const std::string remembered = browserForm == nullptr    ? std::string()
                                   : index >= 0 && index < 3 ? browserForm->layout.paths[index]
                                                             : "none";
    clearTree();
    // The order of these additions matters: "Explorer" must come first, because the fallback below
    // takes the top-level node at index 1.
    buildDrives();
    addContentRootNodes(*this, index);
    if (fs::path favourites; getFavoritesFolder(favourites)) addFolderNode(favouritesNodeText, favourites);
    t->deselectAll(t->root(), false);
    t->redraw();
    Node* found = nullptr;
    if (!remembered.empty()) {
        // By index: expanding a node on the way fills its children, never the top-level list.
        for (size_t i = 0; i < t->root()->children.size(); ++i)
            if (findFolderNode(*t, t->root()->children[i].get(), found, '/', remembered, false)) break;
    } else if (t->root()->children.size() >= 2) {
        found = t->root()->children[1].get();
    }
    if (found != nullptr) {
        t->selectOnly(found);
        showFolder(found);
    } else if (browserForm != nullptr) {
        browserForm->resultList().clearRows();
    }
    t->redraw();
}

void TreeForm::showFolder(Node* node) {
    // Set for a node of any kind, even when nothing is listed, because onControlEvent compares
    // against it to tell a new node from the one shown.
    currentNode = node;
    const FolderNodeData* data = folderNodeData(node);
    if (data == nullptr || !isFolderNodeKind(data->kind)) return;
    if (browserForm != nullptr) browserForm->setCurrentTreePath(treePathOf(node));
    selectFolderNode(*this, node);
}

Node* TreeForm::selectedNode() const {
    ZGL::TreeControl* t = tree();
    return t != nullptr ? t->getSelectedNodes() : nullptr;
}

bool TreeForm::selectedFolderPath(fs::path& out) const {
    const FolderNodeData* data = folderNodeData(selectedNode());
    // Drive nodes are refused here, so no favourite folder is made or removed directly on a drive
    // node.
    if (data == nullptr || data->kind != folderNodeKind) return false;
    // out is written before the folder is tested, so it may hold a path although the result is
    // false.
    out = folderNodePath(data);
    std::error_code error;
    return fs::is_directory(out, error);
}

int32_t TreeForm::getSpecialFolderKind(const Node* node) const {
    const FolderNodeData* data = folderNodeData(node);
    if (data == nullptr || !isFolderNodeKind(data->kind)) return 0;
    const fs::path path = folderNodePath(data);
    fs::path favourites;
    // Without a favourites folder, or with an empty path on either side, the node counts as
    // outside it.
    if (!getFavoritesFolder(favourites) || favourites.empty() || path.empty()) return 0;
    return GP::containsPath(favourites, path) ? 1 : 0;
}

void TreeForm::removeFavourite(const fs::path& filePath) {
    const Node* node = selectedNode();
    if (getSpecialFolderKind(node) != 1) return;
    // Errors are ignored.
    BrowserFileActions().removeFavourite(filePath, folderNodePath(folderNodeData(node)));
}

// False means that a message was shown. True does not prove that a folder was made, since it is
// also the answer when no usable folder is selected.
bool TreeForm::createFavouriteFolder(const std::string& name) {
    ZGL::TreeControl* t = tree();
    Node* node = selectedNode();
    fs::path folder;
    if (t == nullptr || !selectedFolderPath(folder)) return true;
    const FileActionResult made = BrowserFileActions().createFavouriteFolder(folder, name);
    if (made.outcome == FileActionResult::Outcome::done) {
        // The selected node itself survives this; only its children are replaced.
        rereadChildren(*t, node);
        return true;
    }
    if (made.reason == FileActionResult::Reason::exists)
        tellUser("A Favorite folder already exists with this name.\nPlease choose another name." +
                 GP::fromPathString(made.path));
    else if (made.reason == FileActionResult::Reason::badName)
        tellUser("Couldn't create " + name);
    else
        tellUser("Couldn't create " + GP::fromPathString(made.path));
    return false;
}

bool TreeForm::removeFavouriteFolder() {
    ZGL::TreeControl* t = tree();
    Node* node = selectedNode();
    fs::path folder;
    // Only a favourite folder below the favourites folder itself.
    if (t == nullptr || !selectedFolderPath(folder) || getSpecialFolderKind(node) != 1 ||
        folderNodeData(node->parent) == nullptr)
        return false;
    // A node of a link records the link's target, another place's folder; what the user selected is the
    // link itself, in its parent's folder.
    const FolderNodeData* data = folderNodeData(node);
    // For a link "Loops" in "Drums" that leads to "/x/Loops", the entry becomes the path of
    // "Drums" plus "Loops". The action refuses links, so handing over the link keeps the target
    // from being removed in its place.
    const bool linkNode = data != nullptr && GP::toPathString(data->text).is_absolute();
    const fs::path entry =
        linkNode ? folderNodePath(folderNodeData(node->parent)) / GP::toPathString(node->name) : folder;
    const FileActionResult removed = BrowserFileActions().removeFavouriteFolder(entry);
    if (removed.outcome == FileActionResult::Outcome::done) {
        // This replaces the parent's children, node among them, so neither node nor data may be
        // used afterwards.
        rereadChildren(*t, node->parent);
        return true;
    }
    // A link is refused for a reason other than notEmpty and so gets the general message.
    tellUser(removed.reason == FileActionResult::Reason::notEmpty
                 ? "You can not remove the selected Favorite folder because the folder is not empty."
                 : "Couldn't remove selected Favorite folder.");
    return false;
}

bool TreeForm::openFolderMenu(int32_t x, int32_t y) {
    // The menu acts on the selected node, which need not be the one under the pointer.
    Node* selected = selectedNode();
    if (getSpecialFolderKind(selected) != 1) return false;
    // One menu serves each opening, so the items of the last one have to go first. The choice
    // comes back through onControlEvent as the entry's value.
    popupMenu.removeAllItems();
    popupMenu.maximumHeight = 200;
    popupMenu.addItem("New Favorite Folder", nullptr, newFolderCommand);
    if (folderNodeData(selected->parent) != nullptr)
        popupMenu.addItem("Remove Favorite Folder", nullptr, removeFolderCommand);
    popupMenu.open({x, y}, this, true, true);
    return true;
}

FolderHistory* TreeForm::currentFolderHistory() {
    // The sign is tested before the cast, which would turn -1 into a huge index. The pointer
    // returned is into the vector and is lost when histories grows.
    if (currentHistory < 0 || static_cast<size_t>(currentHistory) >= histories.size()) return nullptr;
    return &histories[static_cast<size_t>(currentHistory)];
}

// Serves two senders: the favourites menu, told apart by its id, and the tree. True means that the
// event was dealt with here.
bool TreeForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (static_cast<int32_t>(controlId) == popupMenuId) {
        if (eventId != ZGL::ControlEvent::changed) return false;
        const ZGL::PopupMenuEntry* entry =
            popupMenu.item(data != nullptr ? data->row : popupMenu.selectedIndex);
        if (entry == nullptr) return true;
        if (entry->value == newFolderCommand) {
            std::string name;
            // An empty askFolderName is tested first, as calling it would throw. When it answers
            // false, nothing is made.
            if (askFolderName && askFolderName(name)) createFavouriteFolder(name);
        } else if (entry->value == removeFolderCommand) {
            removeFavouriteFolder();
        }
        return true;
    }
    ZGL::TreeControl* t = tree();
    if (static_cast<int32_t>(controlId) != treeControlId || t == nullptr || data == nullptr || !t->enabled)
        return false;
    Node* node = static_cast<ZGL::TreeControl::EventData*>(data)->node;
    // Nodes without a record ("Explorer") are the tree's own.
    if (folderNodeData(node) == nullptr) return false;
    switch (eventId) {
    case ZGL::TreeEvent::mouseButton: {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data->data);
        if (mouse == nullptr || mouse->buttonOrDelta != 2 || mouse->actionOrVertical != 2) return false;
        // The menu opens at the pointer in this form's coordinates.
        return openFolderMenu(mouse->x, mouse->y);
    }
    case ZGL::TreeEvent::selected:
        // Selecting the node already shown does not list its folder again.
        if (node != currentNode) {
            showFolder(node);
            ensureNodeVisible(*t, node, NodeVisibility::wholeRow);
        }
        return true;
    case ZGL::TreeEvent::expanded:
        // The node becomes current before its sub-folders are read, so the result list follows the
        // node being expanded.
        if (node != currentNode) {
            t->selectOnly(node);
            showFolder(node);
        }
        refreshFolderNode(*this, node);
        ensureNodeVisible(*t, node, NodeVisibility::wholeRow);
        return true;
    case ZGL::TreeEvent::collapsed:
        // Records first, then nodes, as in clearTree. After the deletion currentNode may point to
        // a node that is gone; it is only compared here, and showFolder then replaces it.
        freeFolderNodeData(*t, node);
        t->deleteChildren(node);
        // A current node below the collapsed one went with its children.
        if (node != currentNode) {
            t->selectOnly(node);
            showFolder(node);
        }
        ensureNodeVisible(*t, node, NodeVisibility::wholeRow);
        return true;
    default:
        return false;
    }
}

} // namespace OV::SND
