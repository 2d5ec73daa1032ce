// The editor's view size in the program's main window: a first start opens at 125 % and stores it (read
// back with sqlite3 from the registry's file), the view-size commands rescale the window at once and the
// next start opens at the stored size, stored values no menu gives open at 125 %, and an editor page
// with other forms resizes the window.
#include "testing/editor/EditorFixture.h"

#include "framework/HMenu_UIA.h"
#include "gp/Registry_GP.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "testing/GuiTestHarness.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

using EditorView = EditorFixture;

// What a command prints, standard error included.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The data of the user's "ViewSize" value as sqlite3 reads the registry's file (hex, little-endian).
std::string storedViewSize(const std::filesystem::path& file) {
    return commandOutput("sqlite3 -readonly '" + file.string() +
                         "' \"SELECT hex(data) FROM vals WHERE name = 'ViewSize'\"");
}

// The shown forms' size at a view size, as the window's client area must have it.
QSize scaled(const ZGL::Size& forms, int percent) {
    return {int(std::lround(forms.width * percent / 100.0)),
            int(std::lround(forms.height * percent / 100.0))};
}

TEST_F(EditorView, AFirstStartOpensAt125AndStoresIt) {
    ASSERT_EQ(storedViewSize(userRegistryFile()), "");
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_EQ(editor().viewSize(), 125);
    const ZGL::Size shown = forms().getShownFormsSize();
    EXPECT_EQ(editorSize(), scaled(shown, 125));
    EXPECT_EQ(storedViewSize(userRegistryFile()), "7D000000\n");
}

// In the compact view: at 150 % the main form is larger than the test display, where the window takes the
// largest view size that fits.
TEST_F(EditorView, AViewSizeCommandRescalesTheWindowAtOnceAndTheNextStartOpensAtIt) {
    ASSERT_NE(openWindow(HalvionFormManager::compactView), nullptr);
    const ZGL::Size shown = forms().getShownFormsSize();
    ASSERT_EQ(editorSize(), scaled(shown, 125));
    EXPECT_EQ(forms().onCommand(40032), 0);
    EXPECT_EQ(editor().viewSize(), 150);
    EXPECT_TRUE(waitUntil([&] { return editorSize() == scaled(shown, 150); })) << editorSize().width();
    EXPECT_EQ(storedViewSize(userRegistryFile()), "96000000\n");
    TESTING::keep(grab(), "editor-view/after-150-percent");
    closeWindow();

    ASSERT_NE(openWindow(HalvionFormManager::compactView), nullptr);
    EXPECT_EQ(editor().viewSize(), 150);
    EXPECT_EQ(editorSize(), scaled(shown, 150));
}

// The X server's size of a window (xwininfo).
QSize serverSize(unsigned long windowId) {
    const std::string out = commandOutput("xwininfo -id " + std::to_string(windowId));
    int width = 0, height = 0;
    const size_t w = out.find("Width: "), h = out.find("Height: ");
    if (w != std::string::npos) width = std::atoi(out.c_str() + w + 7);
    if (h != std::string::npos) height = std::atoi(out.c_str() + h + 8);
    return {width, height};
}

// The program's menu bar, as far as the window's size goes: one menu.
void setMenuBar(UIA::Application& app) {
    UIA::HMenuBar bar;
    bar.create();
    UIA::HPopupMenu file;
    file.create();
    file.insertItem(-1, "&New Sound", 57600, 0, 0);
    bar.insertSubmenu(-1, "&File", file);
    app.setMenuBar(bar);
}

// The user's way: the header's File button, "View Size...", then "100%".
TEST_F(EditorView, TheHeadersViewSizeMenuShrinksTheWindowToTheFormsOwnSize) {
    setMenuBar(app());
    ASSERT_NE(openWindow(), nullptr);
    const ZGL::Size shown = forms().getShownFormsSize();
    ASSERT_EQ(editorSize(), scaled(shown, 125));
    EXPECT_GT(serverSize(windowId()).height(), scaled(shown, 125).height()) << "a menu bar over the editor";
    ZGL::ButtonMenuControl* file = forms().header.file;
    ASSERT_NE(file, nullptr);
    click(centre(controlOnScreen(forms().header, file->id)));
    ZGL::PopupMenu& menu = file->menu();
    ASSERT_TRUE(waitUntil([&] { return menu.isOpen(); }));
    const int32_t entry = menu.indexOfValue(40028);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(menu.item(entry)->text, "View Size...");
    const ZGL::Point viewSize{menu.contentRect.left + 12,
                              menu.contentRect.top + menu.heightAbove(entry) + menu.entryHeight(entry) / 2};
    moveTo(toScreen(viewSize));
    ZGL::PopupMenu* sizes = menu.item(entry)->subMenu.get();
    ASSERT_NE(sizes, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sizes->isOpen(); }));
    TESTING::keep(grab(), "editor-view/view-size-menu");
    const int32_t hundred = sizes->indexOfValue(40030);
    ASSERT_GE(hundred, 0);
    EXPECT_EQ(sizes->item(hundred)->text, "100%");
    const ZGL::Point choice{sizes->contentRect.left + 12, sizes->contentRect.top +
                                                              sizes->heightAbove(hundred) +
                                                              sizes->entryHeight(hundred) / 2};
    // Along the entry into the sub-menu, as a hand moves, then down to the choice.
    moveTo(toScreen({choice.x, viewSize.y}));
    click(toScreen(choice));
    EXPECT_TRUE(waitUntil([&] { return editorSize() == scaled(shown, 100); }))
        << editorSize().width() << " x " << editorSize().height();
    EXPECT_EQ(editor().viewSize(), 100);
    // The menu bar follows the view size: a bar of its own height, under 60 pixels.
    EXPECT_TRUE(waitUntil([&] {
        const QSize server = serverSize(windowId());
        const QSize editor = scaled(shown, 100);
        return server.width() == editor.width() && server.height() > editor.height() &&
               server.height() < editor.height() + 60;
    })) << "the window keeps its menu bar: "
        << serverSize(windowId()).height() << " high";
    EXPECT_EQ(storedViewSize(userRegistryFile()), "64000000\n");
}

// The program's window has a menu bar above the editor: the window the server holds is the editor's
// size at the first start's view size plus the bar.
TEST_F(EditorView, AtTheFirstStartTheWindowHoldsTheMenuBarAndTheWholeEditor) {
    setMenuBar(app());
    ASSERT_NE(openWindow(), nullptr);
    const QSize editorPart = scaled(forms().getShownFormsSize(), 125);
    EXPECT_EQ(editorSize(), editorPart);
    const QSize server = serverSize(windowId());
    EXPECT_EQ(server.width(), editorPart.width());
    EXPECT_GT(server.height(), editorPart.height()) << "no room for the bar";
    TESTING::keep(TESTING::grabWindow(windowId()), "editor-view/with-menu-bar");
}

TEST_F(EditorView, AStoredSizeNoMenuGivesOpensAt125) {
    for (const uint32_t stored : {0u, 130u, 1000u}) {
        ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, stored, 0));
        ASSERT_NE(openWindow(), nullptr) << stored;
        EXPECT_EQ(editor().viewSize(), 125) << stored;
        EXPECT_EQ(editorSize(), scaled(forms().getShownFormsSize(), 125)) << stored;
        closeWindow();
    }
}

// 200 % of the main form is wider than a 1280 x 1024 work area: the window shows a size that fits, and
// the user's 200 stays stored for a larger screen.
TEST_F(EditorView, AWindowFittedToItsScreenKeepsTheUsersChoiceStored) {
    // The test display holds the editor at 200 %: its work area is made smaller, as a desktop's panels
    // would leave it.
    const TESTING::ScreenWorkArea workArea(QRect(0, 0, 1280, 1024));
    if (!workArea.refusal().empty()) GTEST_SKIP() << workArea.refusal();
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 200, 0));
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return editor().viewSize() < 200; })) << editor().viewSize();
    EXPECT_EQ(editorSize(), scaled(forms().getShownFormsSize(), editor().viewSize()));
    EXPECT_EQ(storedViewSize(userRegistryFile()), "C8000000\n");
    closeWindow();
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_EQ(storedViewSize(userRegistryFile()), "C8000000\n");
}

TEST_F(EditorView, TheMachinesValueCountsWhenTheUserHasNone) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 75, 1));
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_EQ(editor().viewSize(), 75);
    EXPECT_EQ(editorSize(), scaled(forms().getShownFormsSize(), 75));
}

TEST_F(EditorView, TheEditorPagesFormsSetTheWindowsSize) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    const QSize synth = editorSize();
    EXPECT_EQ(synth, scaled(forms().getShownFormsSize(), 100));
    for (const int32_t page : {1, 2, 0}) {
        instrument->setEditorPage(page);
        const ZGL::Form& pageForm = page == 1   ? static_cast<const ZGL::Form&>(forms().browserForm)
                                    : page == 2 ? static_cast<const ZGL::Form&>(forms().attributesForm)
                                                : static_cast<const ZGL::Form&>(forms().mainForm);
        ASSERT_TRUE(waitUntil([&] { return pageForm.shown; })) << page;
        const QSize wanted = scaled(forms().getShownFormsSize(), 100);
        EXPECT_TRUE(waitUntil([&] { return editorSize() == wanted; }))
            << "page " << page << ": " << editorSize().width() << " x " << editorSize().height() << ", not "
            << wanted.width() << " x " << wanted.height();
        TESTING::keep(grab(), "editor-view/page-" + std::to_string(page));
    }
    EXPECT_EQ(editorSize(), synth);
}

// The look check's faults that belong to the given forms themselves: a fault's path ends in the form it
// is about ("form 53 > form 16: ..."); the panels inside them that are still plain are their own issue.
std::vector<std::string> faultsOf(const std::vector<std::string>& faults, const std::set<int>& forms) {
    std::vector<std::string> own;
    for (const std::string& fault : faults) {
        const size_t colon = fault.find_first_of(":(");
        const size_t at = fault.rfind("form ", colon);
        if (at != std::string::npos && forms.count(std::atoi(fault.c_str() + at + 5)) != 0)
            own.push_back(fault);
    }
    return own;
}

// The editor's own frames as their records say at 100 %: the main form with the centre's tab bar and
// stack, the browser page's macro-and-master row, and the compact view's two rows.
TEST_F(EditorView, TheEditorsFramesLookAsTheirRecordsSay) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    QImage shot = grab();
    TESTING::keep(shot, "editor-view/look-main-100");
    for (const std::string& fault : faultsOf(lookFaults(shot, forms().mainForm), {53, 16, 24}))
        ADD_FAILURE() << fault;
    instrument->setEditorPage(1);
    ASSERT_TRUE(waitUntil([&] { return forms().macroPlusMaster.shown; }));
    shot = grab();
    TESTING::keep(shot, "editor-view/look-browser-page-100");
    for (const std::string& fault : faultsOf(lookFaults(shot, forms().macroPlusMaster), {62}))
        ADD_FAILURE() << fault;
    closeWindow();
    ASSERT_NE(openWindow(HalvionFormManager::compactView), nullptr);
    ASSERT_TRUE(waitUntil([&] { return forms().compactMain.shown; }));
    shot = grab();
    TESTING::keep(shot, "editor-view/look-compact-100");
    for (ZGL::Form* form :
         {static_cast<ZGL::Form*>(&forms().compactMacro), static_cast<ZGL::Form*>(&forms().compactMain)})
        for (const std::string& fault : faultsOf(lookFaults(shot, *form), {65, 66}))
            ADD_FAILURE() << fault;
}

} // namespace
} // namespace OV::HALVION::TESTS
