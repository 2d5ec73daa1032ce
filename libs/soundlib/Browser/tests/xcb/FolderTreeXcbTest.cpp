// The folder tree form in a real window: the drives of a fake mount table under "Explorer" with the icon
// frames of their kinds (read from the screen against a strip of one colour per frame), no floppy among
// them, and a click on a drive's icon reading its folders from disk; and a name asked in a modal dialog.
#include "testing/editor/EditorFixture.h"

#include "gp/DriveInfo_GP.h"
#include "gp/tests/DriveTestSupport.h"
#include "soundlib/Browser/BrowserFormOperations_SND.h"
#include "soundlib/Browser/BrowserTreeControl_SND.h"
#include "soundlib/Browser/FolderTree_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/tests/ControlTestSupport.h"
#include "zgl/tests/DialogTestSupport.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

using HALVION::TESTS::EditorFixture;
using Node = ZGL::TreeControl::Node;

constexpr int32_t iconSize = 16;

class FolderTreeWindow : public EditorFixture {
protected:
    void TearDown() override {
        if (shown != nullptr) shown->forms.clear();
        closeFormWindow();
        tree.reset();
        // The real drives again, for whatever runs next.
        machine.reset();
        std::lock_guard lock(GP::driveListMutex());
        GP::scanDrives();
        EditorFixture::TearDown();
    }

    // A tree form of 220 x 200 pixels whose tree draws rows of 16 pixels with the icons of a strip of
    // twelve 16 x 16 frames, frame i in ZGL::TESTS::frameColour(i).
    TreeForm& makeTree() {
        tree = std::make_unique<TreeForm>();
        tree->setResourceManager(&resources);
        tree->size = tree->minimumSize = tree->defaultSize = {220, 200};
        tree->background.kind = ZGL::DETAIL::PanelItem::SolidPanel;
        tree->background.colour = 0xFF202020;
        auto* control = new BrowserTreeControl;
        control->setId(TreeForm::treeControlId);
        control->rect = {10, 10, 210, 190};
        control->indent = 8;
        control->iconPictureId = ZGL::TESTS::addStrip(*resources.pictureManager(), iconSize, iconSize, 12);
        tree->addControl(control);
        tree->open();
        // After the attach, which takes the browser's row height.
        control->setRowHeight(iconSize);
        return *tree;
    }
    QPoint show(TreeForm& form) {
        shown = showForm(form);
        if (shown == nullptr) return {};
        return shown->implementation()->nativeHandle()->mapToGlobal(QPoint(0, 0));
    }
    QImage grabShown() {
        shown->tick();
        return TESTING::settledGrab(shown->windowId(), QRect(0, 0, tree->size.width, tree->size.height));
    }

    // The icon frames on the screen from the top down, each once, read down a column that every depth's
    // icon covers.
    static std::vector<int32_t> shownFrames(const QImage& grab, int x) {
        std::vector<int32_t> frames;
        int32_t last = -1;
        for (int y = 0; y < grab.height(); ++y) {
            const int32_t frame = ZGL::TESTS::frameOf(grab.pixel(x, y) & 0xFFFFFFu);
            if (frame >= 0 && frame != last) frames.push_back(frame);
            last = frame;
        }
        return frames;
    }
    // The centre of the first block of the frame's colour.
    static QPoint frameAt(const QImage& grab, int32_t frame) {
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                if (ZGL::TESTS::frameOf(grab.pixel(x, y) & 0xFFFFFFu) == frame)
                    return {x + iconSize / 2, y + iconSize / 2};
        return {-1, -1};
    }

    std::unique_ptr<DriveTestSupport::FakeMachine> machine =
        std::make_unique<DriveTestSupport::FakeMachine>();
    std::unique_ptr<TreeForm> tree;
    TESTING::FormWindow* shown = nullptr;
};

TEST_F(FolderTreeWindow, TheDrivesShowUnderExplorerWithTheirKindsIconsAndAClickOnOneReadsItsFolders) {
    const std::string disk = machine->mountPoint("disk"), stick = machine->mountPoint("stick"),
                      floppy = machine->mountPoint("floppy"), cd = machine->mountPoint("cd"),
                      net = machine->mountPoint("net");
    std::filesystem::create_directories(std::filesystem::path(disk) / "Samples");
    std::filesystem::create_directories(std::filesystem::path(disk) / ".cache");
    using DriveTestSupport::FakeMachine;
    machine->setTable(
        FakeMachine::line(1, "8:1", disk, "ext4") + FakeMachine::line(2, "8:17", stick, "vfat") +
        FakeMachine::line(3, "2:0", floppy, "vfat") + FakeMachine::line(4, "11:0", cd, "iso9660") +
        FakeMachine::line(5, "0:40", net, "nfs4"));
    {
        std::lock_guard lock(GP::driveListMutex());
        ASSERT_TRUE(GP::scanDrives());
    }
    // Opening the form builds the drives.
    TreeForm& form = makeTree();
    ZGL::TreeControl& control = *form.tree();
    ASSERT_EQ(control.root()->children.size(), 1u);
    Node* explorer = control.root()->children.front().get();
    EXPECT_EQ(explorer->name, "Explorer");
    EXPECT_EQ(folderNodeData(explorer), nullptr);
    std::vector<std::string> names;
    for (const auto& drive : explorer->children) {
        names.push_back(drive->name);
        EXPECT_EQ(folderNodeData(drive.get())->parent, explorer);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"disk", "stick", "cd", "net"})) << "no floppy";
    EXPECT_EQ(folderNodePath(folderNodeData(explorer->children.front().get())), std::filesystem::path(disk));
    control.expandNode(explorer);

    const QPoint origin = show(form);
    ASSERT_NE(shown, nullptr);
    // Drives (depth 1) and their folders (depth 2) have their icons indent pixels apart.
    const int column = control.view.left + control.indent + iconSize - 2;
    QImage grab = grabShown();
    TESTING::keep(grab, "browser-tree/drives-100");
    // Fixed 4, removable 10, optical 8, network 6, each closed.
    EXPECT_EQ(shownFrames(grab, column), (std::vector<int32_t>{4, 10, 8, 6}));

    // As the user opens a drive: its icon, then its folders read from disk (the hidden one left out).
    const QPoint icon = frameAt(grab, 4);
    ASSERT_GE(icon.x(), 0);
    click(origin + icon);
    ASSERT_TRUE(EditorFixture::waitUntil([&] {
        shown->tick();
        return explorer->children.front()->expanded;
    }));
    const Node& opened = *explorer->children.front();
    ASSERT_EQ(opened.children.size(), 1u);
    EXPECT_EQ(opened.children.front()->name, "Samples");
    EXPECT_EQ(folderNodePath(folderNodeData(opened.children.front().get())),
              std::filesystem::path(disk) / "Samples");
    grab = grabShown();
    TESTING::keep(grab, "browser-tree/drive-open-100");
    EXPECT_EQ(shownFrames(grab, column), (std::vector<int32_t>{5, 2, 10, 8, 6}))
        << "open, and its folder below";

    // Closed again: the folder and its record go.
    click(origin + frameAt(grab, 5));
    ASSERT_TRUE(EditorFixture::waitUntil([&] {
        shown->tick();
        return !explorer->children.front()->expanded;
    }));
    EXPECT_TRUE(explorer->children.front()->children.empty());
    EXPECT_EQ(shownFrames(grabShown(), column), (std::vector<int32_t>{4, 10, 8, 6}));
}

TEST_F(FolderTreeWindow, ANameDialogAnswersItsFieldOnlyWhenConfirmed) {
    struct Case {
        int32_t result;
        bool confirmed;
        std::string name;
    };
    for (const Case& c : {Case{1, true, "Drums"}, Case{0, false, ""}, Case{2, false, ""}}) {
        ZGL::TESTS::EndingDialog dialog(nullptr, nullptr, true);
        dialog.setResourceManager(&resources);
        ZGL::Form form;
        form.size = form.minimumSize = form.defaultSize = {260, 100};
        auto* field = new ZGL::TextEditControl;
        field->setId(1);
        field->rect = {10, 10, 250, 30};
        form.addControl(field);
        dialog.formManager->addFormBelow(&form, true);
        dialog.during = [&] { field->setText("Drums"); };
        dialog.setResult(c.result);
        std::string name = "before";
        EXPECT_EQ(runNameDialog(dialog, name), c.confirmed) << c.result;
        EXPECT_EQ(name, c.name) << c.result;
        dialog.formManager->clear();
    }
}

} // namespace
} // namespace OV::SND::TESTS
