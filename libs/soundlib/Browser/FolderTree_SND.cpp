// The folder tree's operations.
#include "soundlib/Browser/FolderTree_SND.h"

#include "gp/FilePath_GP.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <algorithm>
#include <system_error>

namespace OV::SND {

namespace {

using Node = ZGL::TreeControl::Node;
namespace fs = std::filesystem;

// The last element of a path without its extension, as UTF-8.
std::string stemText(const fs::path& path) {
    return GP::fromPathString(path.stem());
}

// A node without a row (below a collapsed node) is out of view too.
bool isOutOfView(ZGL::TreeControl& tree, Node* node, NodeVisibility visibility) {
    int32_t offset = 0;
    if (!tree.nodeRowOffset(node, offset)) return true;
    // The node's rectangle is relative to the view's top, with the scroll applied; it counts the root's row
    // even when the root is not shown.
    const GP::Rect r = tree.getNodeRect(node);
    const int32_t hiddenRoot = tree.showRoot ? 0 : tree.rowPitch();
    const int32_t top = r.top - hiddenRoot, bottom = r.bottom - hiddenRoot;
    const int32_t height = tree.view.bottom - tree.view.top;
    return visibility == NodeVisibility::wholeRow ? top < 0 || bottom > height : top < 0 || top >= height;
}

} // namespace

void addContentRootNodes(TreeForm& form, int32_t kind) {
    int32_t count = 0;
    if (kind >= kContentPerformances && kind <= kContentMidiFiles)
        count = getContentPathCount(kind) + 1;
    else if (kind == kContentPerformanceList)
        count = 1;
    for (int32_t i = 0; i < count; ++i) {
        fs::path path;
        if (!getContentFolderPath(i, path, kind) || path.empty()) continue;
        // Index 0 is the kind's folder inside the user content root, which names it.
        const std::string label = i == 0 ? "My " + stemText(path.parent_path()) : stemText(path);
        form.addFolderNode(label, path);
    }
    if (kind != kContentPerformances && kind != kContentSounds) return;
    for (int32_t n = 0; const SoundContent* content = contentAt(n); ++n) {
        fs::path folder;
        // A descriptor without a folder of the kind has nothing to show.
        if (!content->getKindFolder(kind, folder)) continue;
        form.addFolderNode(content->name, folder);
    }
}

fs::path folderNodePath(const FolderNodeData* data) {
    if (data == nullptr) return {};
    fs::path path = GP::toPathString(data->text);
    for (const FolderNodeData* up = folderNodeData(data->parent); up != nullptr;
         up = folderNodeData(up->parent))
        path = GP::toPathString(up->text) / path;
    return path;
}

bool addSubfolderNodes(TreeForm& form, const fs::path& folder, Node* node, bool fullPaths) {
    if (folder.empty() || node == nullptr) return false;
    std::error_code error;
    const FolderNodeData* data = folderNodeData(node);
    if (data != nullptr && data->kind == folderNodeKind && !fs::is_directory(folder, error)) return false;
    ZGL::TreeControl* tree = form.tree();
    if (tree == nullptr) return false;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!it->is_directory(entryError) || GP::FilePath::isHidden(it->path())) continue;
        const fs::path& path = it->path();
        const std::string name = GP::fromPathString(path.filename());
        // A link to a folder is shown as what it is and keeps where it leads: its node and every node below
        // it name the real folder, so what is listed, judged and written there is the target's.
        std::error_code linkError;
        const bool link = it->is_symlink(linkError);
        const fs::path target = link ? GP::realPathOf(path) : fs::path();
        if (link && target.empty()) continue;
        const std::string recorded = link        ? GP::fromPathString(target)
                                     : fullPaths ? GP::fromPathString(path)
                                                 : name;
        Node* child = tree->addNode(node, name, new FolderNodeData{recorded, folderNodeKind, node}, false);
        // A name that is not UTF-8 keeps its bytes for the path; what the tree draws is its repair.
        if (!ZGL::isWellFormedUtf8(name)) child->displayText = ZGL::repairedUtf8(name);
        if (link) child->displayText = child->shownText() + " -> " + ZGL::repairedUtf8(recorded);
        child->collapsedFrame = 2;
        child->expandedFrame = 3;
    }
    return true;
}

bool refreshFolderNode(TreeForm& form, Node* node) {
    const FolderNodeData* data = folderNodeData(node);
    if (data == nullptr || !isFolderNodeKind(data->kind)) return false;
    return addSubfolderNodes(form, folderNodePath(data), node, false);
}

void selectFolderNode(TreeForm& form, Node* node) {
    form.currentNode = node;
    const FolderNodeData* data = folderNodeData(node);
    if (data == nullptr || !isFolderNodeKind(data->kind)) return;
    const fs::path path = folderNodePath(data);
    form.caption = node->shownText();
    if (path == form.listedFolder) return;
    if (form.browserForm != nullptr) form.browserForm->resultList().clearRows();
    form.listFolder(path, false);
}

void freeFolderNodeData(ZGL::TreeControl& tree, Node* node) {
    if (node == nullptr) return;
    for (const auto& child : node->children) {
        freeFolderNodeData(tree, child.get());
        delete folderNodeData(child.get());
        child->userData = nullptr;
    }
}

bool findFolderNode(ZGL::TreeControl& tree, Node* node, Node*& out, char separator, std::string_view path,
                    bool expandAll) {
    out = nullptr;
    if (node == nullptr) return false;
    const size_t at = path.find(separator);
    const std::string_view head = path.substr(0, at);
    const std::string_view rest = at == std::string_view::npos ? std::string_view() : path.substr(at + 1);
    if (node->shownText() != head) return false;
    if (!node->expanded && (!rest.empty() || expandAll)) tree.expandNode(node);
    if (rest.empty()) {
        out = node;
        return true;
    }
    // By index: a listener that fills a child's children while it expands leaves this list as it is.
    for (size_t i = 0; i < node->children.size(); ++i)
        if (findFolderNode(tree, node->children[i].get(), out, separator, rest, expandAll)) return true;
    out = nullptr;
    return false;
}

void pushFolderHistory(FolderHistory& history, const std::string& text) {
    auto& entries = history.entries;
    const size_t kept = history.position < 0 ? 0 : static_cast<size_t>(history.position) + 1;
    if (kept < entries.size())
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    if (entries.size() >= FolderHistory::capacity)
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(
                                                             entries.size() - FolderHistory::capacity + 1));
    entries.push_back(text);
    history.position = static_cast<int32_t>(entries.size()) - 1;
}

void recordFolderHistory(TreeForm& form, Node* node) {
    const std::string text = form.treePathOf(node);
    FolderHistory* history = form.currentFolderHistory();
    if (!text.empty() && history != nullptr) pushFolderHistory(*history, text);
}

void insertHistoryList(std::vector<FolderHistory>& histories, size_t position) {
    histories.insert(histories.begin() + static_cast<std::ptrdiff_t>(std::min(position, histories.size())),
                     FolderHistory{});
}

bool ensureNodeVisible(ZGL::TreeControl& tree, Node* node, NodeVisibility visibility) {
    return isOutOfView(tree, node, visibility) && tree.scrollToNode(node, false);
}

bool ensureNodeVisible(ZGL::TreeControl& tree, Node* node, bool expandAncestors) {
    return isOutOfView(tree, node, NodeVisibility::wholeRow) && tree.scrollToNode(node, expandAncestors);
}

} // namespace OV::SND
