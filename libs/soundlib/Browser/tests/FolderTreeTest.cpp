// The folder tree's operations over real folders the tests make: sub-folders without the hidden ones,
// finding a node by a tree path (expanding on the way, each node once), a nested node's folder path, the
// children read on expansion and dropped on collapse, the current node and listed folder of a selection,
// the content folders as top-level nodes, scrolling a node into view, and the folder histories.
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/TransferData_UIA.h"
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/BrowserTreeControl_SND.h"
#include "soundlib/Browser/FolderTree_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "soundlib/tests/ContentFolderSettings.h"
#include "testing/TempFolder.h"
#include "zgl/tests/ControlTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;
using Node = ZGL::TreeControl::Node;

std::vector<std::string> childNames(const Node& node) {
    std::vector<std::string> out;
    for (const auto& c : node.children)
        out.push_back(c->name);
    std::sort(out.begin(), out.end());
    return out;
}

Node* childNamed(const Node& node, const std::string& name) {
    for (const auto& c : node.children)
        if (c->name == name) return c.get();
    return nullptr;
}

// Counts the tree's expansions per node, as the form hears them.
struct ExpansionCounter : ZGL::ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ZGL::ControlEventData* data) override {
        if (eventId == ZGL::TreeEvent::expanded)
            expanded.push_back(static_cast<ZGL::TreeControl::EventData*>(data)->node->name);
        return false;
    }
    std::vector<std::string> expanded;
};

// A tree form with its tree (control 2, 200 x 100 pixels) in a container, and a folder of folders:
// top/A/B/C, top/A/.hidden, top/A/D, top/E and a file top/A/file.txt.
class FolderTree : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"browser-tree"};
    fs::path top = folder / "top";
    ZGL::ResourceManager resources;
    ZGL::TESTS::TestHost host;
    TreeForm form;
    ZGL::TreeControl* tree = new BrowserTreeControl;
    ExpansionCounter counter;

    void SetUp() override {
        for (const char* f : {"A/B/C", "A/.hidden/inside", "A/D", "E"})
            fs::create_directories(top / f);
        std::ofstream(top / "A" / "file.txt") << "x";
        ASSERT_TRUE(resources.open(0, 0));
        form.setResourceManager(&resources);
        form.setSize(300, 270);
        host.addForm(&form, {0, 0, 300, 270}, true);
        tree->setId(TreeForm::treeControlId);
        tree->rect = {0, 0, 200, 100};
        form.addControl(tree);
        form.open();
        // The attach took the browser's row height; opening built the drives, which these tests leave out.
        tree->setRowHeight(10);
        form.clearTree();
        tree->addListener(&counter);
    }
    void TearDown() override {
        form.close();
        host.removeForm(&form);
    }
};

TEST_F(FolderTree, SubfoldersLeaveHiddenOnesAndFilesOutAndTheirRecordsNameThem) {
    Node* root = form.addFolderNode("Top", top);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->depth, 0) << "the root sits at -1";
    EXPECT_TRUE(root->expanded);
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"A", "E"}));
    Node* a = childNamed(*root, "A");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->expanded) << "children are read when a node opens";
    EXPECT_TRUE(a->children.empty());

    struct Case {
        bool fullPaths;
        std::string text;
    };
    for (const Case& c : {Case{false, "B"}, Case{true, (top / "A" / "B").string()}}) {
        tree->deleteChildren(a);
        ASSERT_TRUE(addSubfolderNodes(form, top / "A", a, c.fullPaths));
        EXPECT_EQ(childNames(*a), (std::vector<std::string>{"B", "D"})) << "no .hidden, no file.txt";
        const FolderNodeData* b = folderNodeData(childNamed(*a, "B"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text, c.text);
        EXPECT_EQ(b->kind, folderNodeKind);
        EXPECT_EQ(b->parent, a);
        EXPECT_EQ(childNamed(*a, "B")->collapsedFrame, 2);
        EXPECT_EQ(childNamed(*a, "B")->expandedFrame, 3);
        freeFolderNodeData(*tree, a);
    }
    tree->deleteChildren(a);

    // Refused: an empty folder path, and a folder node whose folder is gone; other nodes only list nothing.
    EXPECT_FALSE(addSubfolderNodes(form, {}, a, false));
    EXPECT_FALSE(addSubfolderNodes(form, top / "gone", a, false));
    Node* plain = tree->addNode(tree->root(), "no record", nullptr, false);
    EXPECT_TRUE(addSubfolderNodes(form, top / "gone", plain, false));
    EXPECT_TRUE(plain->children.empty());
    EXPECT_FALSE(refreshFolderNode(form, plain)) << "no record, no folder";
    EXPECT_EQ(form.addFolderNode("Gone", top / "gone"), nullptr);
}

TEST_F(FolderTree, APathOfNamesFindsItsNodeExpandingEachNodeOnTheWayOnce) {
    Node* root = form.addFolderNode("Top", top);
    ASSERT_NE(root, nullptr);
    Node* found = nullptr;
    ASSERT_TRUE(findFolderNode(*tree, root, found, '/', "Top/A/B", false));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "B");
    EXPECT_EQ(counter.expanded, (std::vector<std::string>{"A"})) << "Top was open; B ends the path";
    EXPECT_FALSE(found->expanded);
    EXPECT_EQ(folderNodePath(folderNodeData(found)), top / "A" / "B") << "the parents' texts in front";
    EXPECT_EQ(form.treePathOf(found), "Top/A/B/");

    // Again, with the tree path's trailing separator: A is open now and not told again.
    counter.expanded.clear();
    Node* again = nullptr;
    ASSERT_TRUE(findFolderNode(*tree, root, again, '/', form.treePathOf(found), false));
    EXPECT_EQ(again, found);
    EXPECT_TRUE(counter.expanded.empty());

    struct Case {
        const char* what;
        std::string path;
        char separator;
    };
    const Case misses[] = {{"another first name", "Other/A", '/'},
                           {"no such child", "Top/A/X", '/'},
                           {"a hidden folder is no node", "Top/A/.hidden", '/'},
                           {"another separator", "Top/A/B", '\\'}};
    for (const Case& c : misses) {
        Node* out = root;
        EXPECT_FALSE(findFolderNode(*tree, root, out, c.separator, c.path, false)) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }

    // expandAll opens the last node too, which reads its children.
    counter.expanded.clear();
    ASSERT_TRUE(findFolderNode(*tree, root, found, '/', "Top/A/B", true));
    EXPECT_EQ(counter.expanded, (std::vector<std::string>{"B"}));
    EXPECT_EQ(childNames(*found), (std::vector<std::string>{"C"}));
    const fs::path c = folderNodePath(folderNodeData(found->children.front().get()));
    EXPECT_EQ(c, top / "A" / "B" / "C");
}

TEST_F(FolderTree, CollapsingDropsTheChildrenAndExpandingReadsThemFromDiskAgain) {
    Node* root = form.addFolderNode("Top", top);
    ASSERT_NE(root, nullptr);
    Node* a = childNamed(*root, "A");
    tree->expandNode(a);
    ASSERT_EQ(childNames(*a), (std::vector<std::string>{"B", "D"}));
    selectFolderNode(form, childNamed(*a, "D"));
    fs::create_directories(top / "A" / "New");
    tree->collapseSubtree(a);
    EXPECT_TRUE(a->children.empty());
    EXPECT_EQ(form.currentNode, a) << "the current node was below";
    tree->expandNode(a);
    EXPECT_EQ(childNames(*a), (std::vector<std::string>{"B", "D", "New"}));
}

TEST_F(FolderTree, SelectingAFolderNodeMakesItCurrentAndListsItsFolderOnce) {
    Node* root = form.addFolderNode("Top", top);
    ASSERT_NE(root, nullptr);
    Node* e = childNamed(*root, "E");
    selectFolderNode(form, e);
    EXPECT_EQ(form.currentNode, e);
    EXPECT_EQ(form.caption, "E");
    EXPECT_EQ(form.listedFolder, top / "E");

    // A node without a record becomes current and changes nothing else.
    Node* explorer = tree->addNode(tree->root(), "Explorer", nullptr, false);
    selectFolderNode(form, explorer);
    EXPECT_EQ(form.currentNode, explorer);
    EXPECT_EQ(form.caption, "E");
    EXPECT_EQ(form.listedFolder, top / "E");

    form.clearTree();
    EXPECT_EQ(form.currentNode, nullptr);
    EXPECT_TRUE(form.listedFolder.empty());
    EXPECT_TRUE(tree->root()->children.empty());
}

TEST_F(FolderTree, ANodeOutOfViewIsScrolledToAndOneInViewIsLeft) {
    // Rows of 11 pixels in a view of about 94: twenty top-level folders do not fit.
    for (int i = 0; i < 20; ++i) {
        fs::create_directories(folder / "many" / std::to_string(100 + i));
        ASSERT_NE(form.addFolderNode(std::to_string(100 + i), folder / "many" / std::to_string(100 + i)),
                  nullptr);
    }
    tree->updateScroll();
    ASSERT_GT(tree->view.bottom - tree->view.top, 20);
    const auto& nodes = tree->root()->children;
    EXPECT_FALSE(ensureNodeVisible(*tree, nodes[1].get(), NodeVisibility::wholeRow)) << "in view";
    EXPECT_EQ(tree->scrollY, 0);
    EXPECT_TRUE(ensureNodeVisible(*tree, nodes[19].get(), NodeVisibility::wholeRow));
    EXPECT_LT(tree->scrollY, 0);
    const int32_t scrolled = tree->scrollY;
    EXPECT_FALSE(ensureNodeVisible(*tree, nodes[19].get(), true)) << "now in view";
    EXPECT_EQ(tree->scrollY, scrolled);

    // A row whose top shows but whose bottom is cut off is out of view only for the whole row.
    const int32_t pitch = tree->rowPitch(), height = tree->view.bottom - tree->view.top;
    tree->scrollTo(0, 0, false);
    const int32_t cut = height / pitch; // the first row that does not fit whole
    if (height % pitch != 0) {
        EXPECT_FALSE(ensureNodeVisible(*tree, nodes[static_cast<size_t>(cut)].get(), NodeVisibility::top));
        EXPECT_TRUE(
            ensureNodeVisible(*tree, nodes[static_cast<size_t>(cut)].get(), NodeVisibility::wholeRow));
    }

    // A node below a closed node has no row: the scroll opens its parents when asked to.
    Node* first = nodes[0].get();
    fs::create_directories(folder / "many" / "100" / "inner");
    tree->collapseSubtree(first);
    tree->expandNode(first);
    Node* inner = first->children.front().get();
    first->expanded = false;
    EXPECT_FALSE(ensureNodeVisible(*tree, inner, false)) << "the scroll cannot reach it";
    EXPECT_TRUE(ensureNodeVisible(*tree, inner, true));
    EXPECT_TRUE(first->expanded);
}

TEST(FolderHistory, PushesCapTheHistoryAndDropWhatFollowsTheCurrentEntry) {
    struct Case {
        const char* what;
        int entries;
        int32_t position;
        std::vector<std::string> expectedFirstAndLast;
        size_t size;
    };
    const auto entry = [](int i) { return "path " + std::to_string(i); };
    const Case cases[] = {
        {"empty", 0, -1, {"new", "new"}, 1},
        {"a full history at its end drops the oldest", 51, 50, {entry(1), "new"}, 51},
        {"back two of six drops the two after", 6, 3, {entry(0), "new"}, 5},
        {"back to the first of a full one keeps just it", 51, 0, {entry(0), "new"}, 2},
    };
    for (const Case& c : cases) {
        FolderHistory history;
        for (int i = 0; i < c.entries; ++i)
            history.entries.push_back(entry(i));
        history.position = c.position;
        pushFolderHistory(history, "new");
        ASSERT_EQ(history.entries.size(), c.size) << c.what;
        EXPECT_EQ(history.entries.front(), c.expectedFirstAndLast[0]) << c.what;
        EXPECT_EQ(history.entries.back(), c.expectedFirstAndLast[1]) << c.what;
        EXPECT_EQ(history.position, static_cast<int32_t>(c.size) - 1) << c.what;
    }
    // Back three of six: entries 0-2 stay, in order.
    FolderHistory history;
    for (int i = 0; i < 6; ++i)
        history.entries.push_back(entry(i));
    history.position = 2;
    pushFolderHistory(history, "new");
    EXPECT_EQ(history.entries, (std::vector<std::string>{entry(0), entry(1), entry(2), "new"}));

    std::vector<FolderHistory> lists(2);
    lists[1].entries = {"kept"};
    insertHistoryList(lists, 1);
    insertHistoryList(lists, 99);
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_TRUE(lists[1].entries.empty());
    EXPECT_EQ(lists[2].entries, (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(lists[3].entries.empty());
}

TEST_F(FolderTree, RecordingANodePushesItsTreePathOntoTheCurrentHistory) {
    Node* root = form.addFolderNode("Top", top);
    ASSERT_NE(root, nullptr);
    recordFolderHistory(form, childNamed(*root, "E"));
    recordFolderHistory(form, nullptr);
    recordFolderHistory(form, tree->root());
    ASSERT_NE(form.currentFolderHistory(), nullptr);
    EXPECT_EQ(form.currentFolderHistory()->entries, (std::vector<std::string>{"Top/E/"}));
    form.currentHistory = 3;
    EXPECT_EQ(form.currentFolderHistory(), nullptr);
    recordFolderHistory(form, root); // no current history: nothing
    EXPECT_EQ(form.histories[0].entries.size(), 1u);
}

// The content folders on temporary settings and known folders.
class ContentRoots : public FolderTree {
protected:
    ContentFolderSettings settings{folder.path()};
    fs::path common = settings.common;
    fs::path userRoot = settings.userRoot;

    void SetUp() override {
        FolderTree::SetUp();
        ASSERT_TRUE(settings.started);
        initContentFolders();
    }
    fs::path extra(const std::string& name) {
        const fs::path path = folder / "extra" / name;
        fs::create_directories(path / "Sub");
        return path;
    }
    std::vector<std::string> topLevel() const {
        std::vector<std::string> out;
        for (const auto& c : tree->root()->children)
            out.push_back(c->name + " = " + folderNodeData(c.get())->text);
        return out;
    }
};

TEST_F(ContentRoots, TheUserFolderTheExtraPathsAndTheDescriptorsOfTheKindBecomeTopLevelFolders) {
    ASSERT_TRUE(registerContentPath(extra("Drums.old"), kContentSounds));
    ASSERT_TRUE(registerContentPath(extra("Pads"), kContentSounds));
    ASSERT_TRUE(registerContentPath(extra("Gone"), kContentSounds));
    fs::remove_all(folder / "extra" / "Gone");
    addContentRootNodes(form, kContentSounds);
    EXPECT_EQ(topLevel(), (std::vector<std::string>{
                              "My Halvion = " + (userRoot / "Sounds").string(),
                              "Drums = " + (folder / "extra" / "Drums.old").string(),
                              "Pads = " + (folder / "extra" / "Pads").string(),
                              "Halvion = " + (common / "Orvalis" / "Halvion" / "Sounds").string(),
                          }))
        << "a missing extra path gives no node; names lose their extensions";
    for (const auto& c : tree->root()->children) {
        EXPECT_TRUE(c->expanded) << c->name;
        EXPECT_EQ(folderNodeData(c.get())->parent, tree->root());
    }
    EXPECT_EQ(childNames(*tree->root()->children[2]), (std::vector<std::string>{"Sub"}));

    // Performances: this product keeps none, so neither the user content nor a descriptor has a folder of
    // the kind; only the extra path is there. Controller pages have no folders for the tree.
    form.clearTree();
    ASSERT_TRUE(registerContentPath(extra("Live"), kContentPerformances));
    addContentRootNodes(form, kContentPerformances);
    EXPECT_EQ(topLevel(), (std::vector<std::string>{"Live = " + (folder / "extra" / "Live").string()}));
    form.clearTree();
    addContentRootNodes(form, kContentControllerPages);
    EXPECT_TRUE(topLevel().empty());
}

// The whole tree built for the browser form's path index: "Explorer" first, the content folders, then
// "My Favorites"; the form's remembered tree path is found again, expanding on the way.
class TreeModes : public ContentRoots {
protected:
    BrowserForm browser;
    fs::path favourites;

    void SetUp() override {
        ContentRoots::SetUp();
        ASSERT_TRUE(getFavoritesFolder(favourites));
        fs::create_directories(favourites / "Drums" / "Kicks");
        fs::create_directories(favourites / "Pads");
        form.browserForm = &browser;
    }
    std::vector<std::string> topLevelTexts() const {
        std::vector<std::string> out;
        for (const auto& c : tree->root()->children)
            out.push_back(c->shownText());
        return out;
    }
    Node* topLevel(const std::string& text) const {
        for (const auto& c : tree->root()->children)
            if (c->shownText() == text) return c.get();
        return nullptr;
    }
};

TEST_F(TreeModes, ARememberedPathIsFoundAgainAndAnEmptyOneShowsTheFirstNodeAfterExplorer) {
    struct Case {
        std::string remembered;
        std::string shown; // the current node's tree path; empty for none
        fs::path listed;
    };
    const Case cases[] = {
        {"My Favorites/Drums/", "My Favorites/Drums/", favourites / "Drums"},
        {"My Favorites/Drums/Kicks/", "My Favorites/Drums/Kicks/", favourites / "Drums" / "Kicks"},
        {"", "My Halvion/", userRoot / "Sounds"},
        {"My Favorites/Gone/", "", {}},
        {"Nowhere/", "", {}},
    };
    for (const Case& c : cases) {
        browser.layout.paths[1] = c.remembered;
        form.setMode(0);
        const std::vector<std::string> texts = topLevelTexts();
        ASSERT_GE(texts.size(), 3u) << c.remembered;
        EXPECT_EQ(texts.front(), "Explorer");
        EXPECT_EQ(texts[1], "My Halvion") << "the user's folder, named after its parent";
        EXPECT_EQ(texts.back(), "My Favorites");
        EXPECT_EQ(form.treePathOf(form.currentNode), c.shown) << c.remembered;
        EXPECT_EQ(form.listedFolder, c.listed) << c.remembered;
        if (c.shown.empty()) continue;
        EXPECT_TRUE(form.currentNode->selected) << c.remembered;
        EXPECT_EQ(form.selectedNode(), form.currentNode);
        EXPECT_EQ(browser.currentTreePath(), c.shown) << "the form remembers what it shows";
    }
    // Drums was found below "My Favorites", which the path expanded with its children read from disk.
    browser.layout.paths[1] = "My Favorites/Drums/";
    form.setMode(0);
    Node* favouritesNode = topLevel("My Favorites");
    ASSERT_NE(favouritesNode, nullptr);
    EXPECT_EQ(childNames(*favouritesNode), (std::vector<std::string>{"Drums", "Pads"}));
    EXPECT_EQ(form.currentNode, childNamed(*favouritesNode, "Drums"));
}

// A path index outside the three remembered paths reads none of them and shows nothing.
TEST_F(TreeModes, APathIndexPastTheThreePathsShowsNothing) {
    for (std::string& path : browser.layout.paths)
        path = "My Favorites/Drums/";
    for (int32_t index : {3, 4, -1}) {
        browser.pathIndex = index;
        form.setMode(0);
        EXPECT_EQ(form.currentNode, nullptr) << index;
        EXPECT_TRUE(form.listedFolder.empty()) << index;
    }
}

TEST_F(TreeModes, FoldersInsideTheFavouritesAreSpecialAndTheTreeFollowsItsNotifications) {
    browser.layout.paths[1] = "";
    form.setMode(0);
    Node* favouritesNode = topLevel("My Favorites");
    Node* user = topLevel("My Halvion");
    ASSERT_NE(favouritesNode, nullptr);
    ASSERT_NE(user, nullptr);
    Node* drums = childNamed(*favouritesNode, "Drums");
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(form.getSpecialFolderKind(favouritesNode), 1);
    EXPECT_EQ(form.getSpecialFolderKind(drums), 1);
    EXPECT_EQ(form.getSpecialFolderKind(user), 0);
    EXPECT_EQ(form.getSpecialFolderKind(topLevel("Explorer")), 0) << "no record";
    EXPECT_EQ(form.getSpecialFolderKind(nullptr), 0);

    // Opening Drums as the user does: it becomes the selected, current and listed folder, with its
    // children read; closing it drops them and keeps it current.
    tree->expandNode(drums);
    EXPECT_EQ(form.currentNode, drums);
    EXPECT_TRUE(drums->selected);
    EXPECT_EQ(form.listedFolder, favourites / "Drums");
    EXPECT_EQ(childNames(*drums), (std::vector<std::string>{"Kicks"}));
    fs::path selected;
    EXPECT_TRUE(form.selectedFolderPath(selected));
    EXPECT_EQ(selected, favourites / "Drums");
    Node* kicks = childNamed(*drums, "Kicks");
    tree->expandNode(kicks);
    EXPECT_EQ(form.currentNode, kicks);
    tree->collapseSubtree(drums);
    EXPECT_EQ(form.currentNode, drums) << "the current node went with the children";
    EXPECT_TRUE(drums->children.empty());
    EXPECT_EQ(form.listedFolder, favourites / "Drums");

    // A folder that went away is no selected folder; the tree disabled hears nothing.
    fs::remove_all(favourites / "Drums");
    EXPECT_FALSE(form.selectedFolderPath(selected));
    tree->setEnabled(false);
    Node* pads = childNamed(*favouritesNode, "Pads");
    ASSERT_NE(pads, nullptr);
    tree->expandNode(pads);
    EXPECT_EQ(form.currentNode, drums);
    EXPECT_EQ(form.listedFolder, favourites / "Drums");
}

// The browser form over this tree in folder mode: under a favourites folder the row menu only removes the
// favourite, and deleting removes only the shortcut, without a question; a favourite is added as a link.
TEST_F(TreeModes, UnderTheFavouritesTheBrowserRemovesOnlyTheShortcut) {
    static int shownMessages = 0;
    const GP::MessageBoxHook before = GP::setMessageBoxHook([](const GP::MessageBoxRequest&) {
        ++shownMessages;
        return int32_t(GP::kAnswerYes);
    });
    const fs::path sound = userRoot / "Sounds" / "Bass.ohsv";
    std::ofstream(sound) << "sound";
    const fs::path shortcut = favourites / "Drums" / "Bass.ohsv.lnk";
    browser.treeForm = &form;
    browser.layout.view = 0;
    browser.layout.paths[1] = "My Favorites/Drums/";
    FixColumnListControl& rows = browser.resultList();
    const auto showDrums = [&] {
        fs::create_symlink(sound, shortcut);
        browser.setBrowseMode(0);
        ASSERT_EQ(form.treePathOf(form.currentNode), "My Favorites/Drums/");
        // The shortcut's row, as the folder lists it with the sound types the library knows.
        if (rows.rowCount() == 0) rows.appendFolderRow(sound);
        rows.selectRowAndScroll(0);
    };
    showDrums();
    const GP::Rect cell = rows.cellRect(0, 0);
    ASSERT_TRUE(browser.openContextMenu(rows.view.left + cell.left + 4, rows.view.top + cell.top + 2));
    ASSERT_EQ(browser.contextMenu.itemCount(), 1);
    EXPECT_EQ(browser.contextMenu.item(0)->text, "Remove from 'My Favorites'");
    browser.contextMenu.close(true);

    EXPECT_TRUE(browser.deleteSelectedFile());
    EXPECT_FALSE(fs::is_symlink(shortcut));
    EXPECT_TRUE(fs::exists(sound)) << "only the favourite goes";
    EXPECT_EQ(shownMessages, 0) << "nothing asked";
    EXPECT_EQ(form.treePathOf(form.currentNode), "My Favorites/Drums/") << "the tree shown again";

    showDrums();
    browser.runContextCommand(BrowserForm::removeFavouriteCommand);
    EXPECT_FALSE(fs::is_symlink(shortcut));
    EXPECT_TRUE(fs::exists(sound));

    // Added from a search: a link in the favourites folder, named after the file.
    rows.clearRows();
    rows.appendFolderRow(sound);
    rows.selectRowAndScroll(0);
    browser.runContextCommand(BrowserForm::addFavouriteCommand);
    EXPECT_EQ(fs::read_symlink(favourites / "Bass.ohsv.lnk"), sound);
    EXPECT_EQ(shownMessages, 0);
    GP::setMessageBoxHook(before);
}

// Favourite folders made and removed in the selected favourites folder, with the user's messages; names
// that would leave the folder or are no plain name are refused.
TEST_F(TreeModes, FavouriteFoldersAreMadeAndRemovedInTheSelectedFolderOnly) {
    static std::vector<std::string> said;
    said.clear();
    const GP::MessageBoxHook before = GP::setMessageBoxHook([](const GP::MessageBoxRequest& request) {
        said.emplace_back(request.text);
        return int32_t(GP::kAnswerOk);
    });
    browser.layout.paths[1] = "My Favorites/";
    form.setMode(0);
    Node* favouritesNode = topLevel("My Favorites");
    ASSERT_EQ(form.selectedNode(), favouritesNode);
    struct Case {
        std::string name;
        bool made;
        std::string said; // empty for no message
    };
    const Case cases[] = {
        {"Loops", true, ""},
        {"Pads", false,
         "A Favorite folder already exists with this name.\nPlease choose another name." +
             (favourites / "Pads").string()},
        {"", false, "Couldn't create "},
        {".", false, "Couldn't create ."},
        {"..", false, "Couldn't create .."},
        {"../Outside", false, "Couldn't create ../Outside"},
        {"a/b", false, "Couldn't create a/b"},
        {"a\\b", false, "Couldn't create a\\b"},
        {"tab\tname", false, "Couldn't create tab\tname"},
    };
    for (const Case& c : cases) {
        said.clear();
        EXPECT_EQ(form.createFavouriteFolder(c.name), c.made) << c.name;
        EXPECT_EQ(said, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said})
            << c.name;
    }
    EXPECT_TRUE(fs::is_directory(favourites / "Loops"));
    EXPECT_FALSE(fs::exists(favourites.parent_path() / "Outside"));
    EXPECT_FALSE(fs::exists(favourites / "a"));
    ASSERT_EQ(form.selectedNode(), favouritesNode);
    EXPECT_EQ(childNames(*favouritesNode), (std::vector<std::string>{"Drums", "Loops", "Pads"}))
        << "the children read again";

    // Removing: an empty favourite folder goes; one that holds something stays; the favourites folder itself
    // and a folder outside it are never removed.
    said.clear();
    tree->selectOnly(childNamed(*favouritesNode, "Loops"));
    EXPECT_TRUE(form.removeFavouriteFolder());
    EXPECT_FALSE(fs::exists(favourites / "Loops"));
    EXPECT_EQ(childNames(*favouritesNode), (std::vector<std::string>{"Drums", "Pads"}));
    tree->selectOnly(childNamed(*favouritesNode, "Drums"));
    EXPECT_FALSE(form.removeFavouriteFolder());
    EXPECT_TRUE(fs::is_directory(favourites / "Drums" / "Kicks"));
    EXPECT_EQ(said, (std::vector<std::string>{
                        "You can not remove the selected Favorite folder because the folder is not empty."}));
    said.clear();
    for (Node* node : {favouritesNode, topLevel("My Halvion")}) {
        tree->selectOnly(node);
        EXPECT_FALSE(form.removeFavouriteFolder()) << node->shownText();
    }
    EXPECT_TRUE(fs::is_directory(favourites));
    EXPECT_TRUE(said.empty());
    GP::setMessageBoxHook(before);
}

// A folder link shows where it leads, and its node names that real folder: a link out of the favourites
// into the factory content is no favourites folder and nothing is made there through it; a link to one of
// the user's own favourite folders writes into that folder, but removing the link's node never removes the
// folder it leads to.
TEST_F(TreeModes, AFolderLinkShowsWhereItLeadsAndNothingIsWrittenThroughItIntoTheFactoryContent) {
    static std::vector<std::string> said;
    said.clear();
    const GP::MessageBoxHook before = GP::setMessageBoxHook([](const GP::MessageBoxRequest& request) {
        said.emplace_back(request.text);
        return int32_t(GP::kAnswerOk);
    });
    fs::create_directories(common / "Orvalis" / "Halvion" / "Sounds");
    const fs::path factory = fs::canonical(common / "Orvalis" / "Halvion" / "Sounds");
    fs::create_symlink(factory, favourites / "FactoryLink");
    fs::create_symlink("Pads", favourites / "ToPads");
    browser.layout.paths[1] = "My Favorites/";
    form.setMode(0);
    Node* favouritesNode = topLevel("My Favorites");
    ASSERT_NE(favouritesNode, nullptr);
    Node* toFactory = childNamed(*favouritesNode, "FactoryLink");
    Node* toPads = childNamed(*favouritesNode, "ToPads");
    ASSERT_NE(toFactory, nullptr);
    ASSERT_NE(toPads, nullptr);
    EXPECT_EQ(toFactory->shownText(), "FactoryLink -> " + factory.string());
    EXPECT_EQ(folderNodePath(folderNodeData(toFactory)), factory);
    EXPECT_EQ(folderNodePath(folderNodeData(toPads)), fs::canonical(favourites / "Pads"));
    EXPECT_EQ(form.getSpecialFolderKind(toFactory), 0) << "it leads out of the favourites";
    EXPECT_EQ(form.getSpecialFolderKind(toPads), 1);

    tree->selectOnly(toFactory);
    EXPECT_FALSE(form.createFavouriteFolder("Probe"));
    EXPECT_FALSE(fs::exists(factory / "Probe"));
    EXPECT_EQ(said, (std::vector<std::string>{"Couldn't create " + (factory / "Probe").string()}));

    said.clear();
    tree->selectOnly(toPads);
    EXPECT_TRUE(form.createFavouriteFolder("Made"));
    EXPECT_TRUE(fs::is_directory(favourites / "Pads" / "Made"));
    ASSERT_TRUE(fs::remove(favourites / "Pads" / "Made"));
    tree->selectOnly(childNamed(*favouritesNode, "ToPads"));
    EXPECT_FALSE(form.removeFavouriteFolder());
    EXPECT_TRUE(fs::is_directory(favourites / "Pads")) << "the folder the link leads to stays";
    EXPECT_TRUE(fs::is_symlink(favourites / "ToPads"));
    EXPECT_EQ(said, (std::vector<std::string>{"Couldn't remove selected Favorite folder."}));
    GP::setMessageBoxHook(before);
}

// A right release on a node while a favourites folder is selected opens the folder menu; its first entry
// asks a name and makes the folder.
TEST_F(TreeModes, TheFolderMenuFollowsTheSelection) {
    browser.layout.paths[1] = "";
    form.setMode(0);
    Node* favouritesNode = topLevel("My Favorites");
    const auto menuFor = [&](Node* selected) {
        tree->selectOnly(selected);
        UIA::MouseEventData mouse;
        mouse.x = 20;
        mouse.y = 30;
        mouse.buttonOrDelta = 2;
        mouse.actionOrVertical = 2;
        ZGL::TreeControl::EventData event;
        event.node = selected;
        event.data = &mouse;
        std::vector<std::string> entries;
        if (!form.onControlEvent(TreeForm::treeControlId, ZGL::TreeEvent::mouseButton, &event))
            return entries;
        for (int32_t i = 0; i < form.popupMenu.itemCount(); ++i)
            entries.push_back(form.popupMenu.item(i)->text);
        form.popupMenu.close(true);
        return entries;
    };
    EXPECT_EQ(menuFor(favouritesNode), (std::vector<std::string>{"New Favorite Folder"}));
    EXPECT_EQ(menuFor(childNamed(*favouritesNode, "Drums")),
              (std::vector<std::string>{"New Favorite Folder", "Remove Favorite Folder"}));
    EXPECT_TRUE(menuFor(topLevel("My Halvion")).empty()) << "no menu outside the favourites";

    tree->selectOnly(favouritesNode);
    form.askFolderName = [](std::string& name) {
        name = "Basses";
        return true;
    };
    ZGL::ControlEventData choice;
    choice.row = 0;
    EXPECT_TRUE(form.onControlEvent(TreeForm::popupMenuId, ZGL::ControlEvent::changed, &choice));
    EXPECT_TRUE(fs::is_directory(favourites / "Basses"));
}

// Sound files dragged onto a favourite folder of the tree: the drag is offered the link effect, the drop
// makes a shortcut to each sound file there; a drag without sound files, or over a folder outside the
// favourites, is refused.
TEST_F(TreeModes, SoundFilesDroppedOnAFavouriteFolderBecomeShortcutsThere) {
    const uint32_t hostProduct = OV::SOUND::getHostIdentity().productId;
    OV::SOUND::getHostIdentity().productId = 7; // this product's sound files are ".ohsv"
    ASSERT_TRUE(GP::initFileTypeNames());
    ASSERT_TRUE(Init_SND());
    UIA::setDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
    UIA::markQtInput();
    browser.layout.paths[1] = "My Favorites/Drums/";
    form.setMode(0);
    const fs::path bass = userRoot / "Sounds" / "Bass.ohsv", take = userRoot / "Sounds" / "Take.wav";
    std::ofstream(bass) << "sound";
    std::ofstream(take) << "wave";
    // On a node's icon, half-way down its row.
    const auto pointOf = [&](const Node* node) {
        int32_t offset = 0;
        EXPECT_TRUE(tree->nodeRowOffset(node, offset));
        return ZGL::Point{tree->view.left + tree->scrollX + tree->indent * node->depth + 2,
                          tree->view.top + tree->scrollY + offset - tree->rowPitch() + tree->rowHeight / 2};
    };
    struct Case {
        std::vector<fs::path> files;
        const char* over;
        bool offered;
    };
    const Case cases[] = {
        {{take}, "Drums", false},
        {{bass, take}, "My Halvion", false},
        {{take, bass}, "Drums", true},
    };
    for (const Case& c : cases) {
        Node* target = std::string(c.over) == "Drums" ? form.currentNode : topLevel(c.over);
        ASSERT_NE(target, nullptr);
        std::unique_ptr<QMimeData> mime(UIA::FileListClipBoardFormat(c.files).toMimeData());
        UIA::TransferData transfer(mime.get());
        UIA::DragOverEventData over;
        const ZGL::Point at = pointOf(target);
        over.x = at.x;
        over.y = at.y;
        over.data = &transfer;
        over.allowedEffects = UIA::DropEffect::copy | UIA::DropEffect::link;
        form.handleEvent(UIA::EventId::dragOver, &over, 0);
        EXPECT_EQ(over.effect, c.offered ? UIA::DropEffect::link : 0u) << c.over;
        UIA::DragEventData drop;
        drop.x = at.x;
        drop.y = at.y;
        drop.data = &transfer;
        drop.effect = over.effect;
        form.handleEvent(UIA::EventId::drop, &drop, 0);
    }
    EXPECT_EQ(fs::read_symlink(favourites / "Drums" / "Bass.ohsv.lnk"), bass);
    EXPECT_FALSE(fs::exists(fs::symlink_status(favourites / "Drums" / "Take.wav.lnk")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(userRoot / "Sounds" / "Bass.ohsv.lnk")));

    UIA::setDragDropDelegate(nullptr);
    Exit_SND();
    GP::clearFileTypes();
    OV::SOUND::getHostIdentity().productId = hostProduct;
}

} // namespace
} // namespace OV::SND::TESTS
