// Menus: item texts, positions, kinds and flags, enabling and finding items, the accelerator map built by
// setMenuBar, and the events of a menu about to open.
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/HMenu_UIA.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace OV::UIA;

QAction* actionAt(const HMenu& menu, int position) {
    return menu.handle()->actions().at(position);
}

TEST(Menu, ItemsPositionsKindsAndTexts) {
    HPopupMenu file;
    file.create();
    // The test owns the menu's widget through this pointer; the HPopupMenu serves as a handle to
    // it and is used only while the widget lives.
    std::unique_ptr<QWidget> owner(file.handle());
    // Position -1 appends, and appending returns the new number of items, hence 1 for the first.
    // An insertion inside the menu returns the position it was given. 99 is past the end and
    // appends as well, giving 5. The order is then Open, New, separator, Quit, Plain.
    EXPECT_EQ(file.insertItem(-1, "&New", 100, 0, 0x2000004E), 1);
    EXPECT_EQ(file.insertItem(-1, "&Quit", 30002, 0, 0x40010004), 2);
    EXPECT_EQ(file.insertSeparator(1), 1);
    EXPECT_EQ(file.insertItem(0, "&Open...", 101, HMenu::defaultItem, 0x2000004F), 0);
    EXPECT_EQ(file.insertItem(99, "Plain", 102, HMenu::disabled | HMenu::checked, 0), 5);
    EXPECT_EQ(file.itemCount(), 5);
    EXPECT_EQ(actionAt(file, 0)->text(), "&Open...\tCtrl+O");
    EXPECT_EQ(actionAt(file, 1)->text(), "&New\tCtrl+N");
    EXPECT_EQ(actionAt(file, 3)->text(), "&Quit\tAlt+F4");
    EXPECT_EQ(actionAt(file, 4)->text(), "Plain");
    EXPECT_EQ(static_cast<QMenu*>(file.handle())->defaultAction(), actionAt(file, 0));
    EXPECT_FALSE(actionAt(file, 4)->isEnabled());
    EXPECT_TRUE(actionAt(file, 4)->isChecked());
    // Kind 2 is a separator, with command id 0; kind 1 is a submenu, with id -1.
    EXPECT_EQ(file.itemKind(2), 2);
    EXPECT_EQ(file.itemId(2), 0);
    EXPECT_EQ(file.itemId(3), 30002);
    EXPECT_EQ(file.itemAccelerator(3), 0x40010004u);

    HPopupMenu recent;
    recent.create();
    recent.insertItem(-1, "Lead.hsound", 200, 0, 0);
    EXPECT_EQ(file.insertSubmenu(2, "Recent", recent), 2);
    EXPECT_EQ(file.itemKind(2), 1);
    EXPECT_EQ(file.itemId(2), -1);
    EXPECT_EQ(recent.handle()->parent(), file.handle());
    file.deleteItem(2); // the submenu goes with its item
    EXPECT_EQ(file.itemCount(), 5);
    // The separator, pushed to position 3 by the submenu, is back at 2. The widget behind recent
    // is gone, so that handle must not be used from here on.
    EXPECT_EQ(file.itemKind(2), 2);
    // A position past the end is ignored.
    file.deleteItem(42);
    EXPECT_EQ(file.itemCount(), 5);

    // A menu that was never created has no widget; inserting into it returns 0 and adds nothing.
    HMenu none;
    EXPECT_EQ(none.insertItem(-1, "Lost", 1, 0, 0), 0);
    EXPECT_EQ(none.itemCount(), 0);
}

TEST(Menu, EnableAndFindReachIntoSubmenus) {
    HMenuBar bar;
    bar.create();
    // Deleting the bar's widget is enough: inserting a submenu makes it a child of the menu it
    // goes into, and Qt deletes children with their parent.
    std::unique_ptr<QWidget> owner(bar.handle());
    HPopupMenu edit;
    edit.create();
    edit.insertItem(-1, "Undo", 300, 0, 0);
    edit.insertSeparator(-1);
    HPopupMenu deeper;
    deeper.create();
    deeper.insertItem(-1, "Deep", 310, 0, 0);
    edit.insertSubmenu(-1, "More", deeper);
    bar.insertSubmenu(-1, "&Edit", edit);

    QWidget* menu = nullptr;
    int32_t position = -1;
    // The search returns the menu that directly holds the item and the position in that menu, so
    // 310 is found two levels down in deeper at 0.
    ASSERT_TRUE(bar.findItem(310, menu, position));
    EXPECT_EQ(menu, deeper.handle());
    EXPECT_EQ(position, 0);
    ASSERT_TRUE(bar.findItem(300, menu, position));
    EXPECT_EQ(menu, edit.handle());
    EXPECT_FALSE(bar.findItem(999, menu, position));
    bar.enableItem(310, false);
    EXPECT_FALSE(actionAt(deeper, 0)->isEnabled());
    bar.enableItem(310, true);
    EXPECT_TRUE(actionAt(deeper, 0)->isEnabled());
}

// Records the menu events the application gets.
struct MenuApplication : Application {
    std::vector<std::pair<uint32_t, int32_t>> events;
    bool takeOpen = false;
    bool onEvent(uint32_t id, EventData* data) override {
        if (id != EventId::menuOpen && id != EventId::menuItemPrepare) return Application::onEvent(id, data);
        auto* menu = static_cast<MenuEventData*>(data);
        events.emplace_back(id, menu->commandId);
        // The answer decides what follows: false lets an event for each item come after this one,
        // true ends it here.
        if (id == EventId::menuOpen) return takeOpen;
        // Changes the item through the event's data, so the test can check that this reaches the
        // QAction.
        if (menu->commandId == 401) menu->enableItem(false);
        return true;
    }
};

// Does nothing itself; it only gives the application a module to be set in.
struct Module : AppModule {
    bool init() override { return true; }
    void exit(bool) override {}
};

TEST(Menu, SetMenuBarBuildsTheAcceleratorMapAndOpeningSendsMenuEvents) {
    Module module;
    auto* app = new MenuApplication;
    ASSERT_TRUE(module.setApplication(app));

    HMenuBar bar;
    bar.create();
    HPopupMenu file;
    file.create();
    file.insertItem(-1, "New", 100, 0, 0x2000004E);
    file.insertItem(-1, "Save As", 101, HMenu::disabled, 0x30000053);
    file.insertSeparator(-1);
    file.insertItem(-1, "Column", 102, HMenu::menuBreak, 0x20000043);
    file.insertItem(-1, "No key", 103, 0, 0);
    HPopupMenu view;
    view.create();
    view.insertItem(-1, "Zoom", 30301, 0, 0x20000035);
    view.insertItem(-1, "Toolbar", 401, 0, 0);
    file.insertSubmenu(-1, "View", view);
    bar.insertSubmenu(-1, "File", file);
    app->setMenuBar(bar);
    EXPECT_EQ(app->menuBar().handle(), bar.handle());

    // Three of the file and view items count: New, the disabled Save As and Zoom from the submenu.
    // Column is left out for its menu break, No key and Toolbar because their accelerator is 0.
    EXPECT_EQ(app->accelerators().size(), 3u);
    EXPECT_EQ(app->accelerators().find(0x2000004E), 100);
    EXPECT_EQ(app->accelerators().find(0x30000053), 101);
    EXPECT_EQ(app->accelerators().find(0x20000043), 0); // the menu-break item stays out
    // Ctrl with keypad 5 falls back to the Ctrl+5 entry, which came from the nested View menu.
    EXPECT_EQ(app->accelerators().find(0x20800035), 30301);

    // A new bar replaces the old map.
    HMenuBar other;
    other.create();
    app->setMenuBar(other);
    EXPECT_EQ(app->accelerators().size(), 0u);
    app->setMenuBar(bar);

    auto* viewMenu = static_cast<QMenu*>(view.handle());
    // Emitting the signal by hand stands for opening the menu, without showing a window. The open
    // event carries -1 as its command, then each item is announced in menu order.
    emit viewMenu->aboutToShow();
    EXPECT_EQ(app->events, (std::vector<std::pair<uint32_t, int32_t>>{{EventId::menuOpen, -1},
                                                                      {EventId::menuItemPrepare, 30301},
                                                                      {EventId::menuItemPrepare, 401}}));
    EXPECT_FALSE(actionAt(view, 1)->isEnabled());
    app->events.clear();
    app->takeOpen = true;
    emit viewMenu->aboutToShow();
    EXPECT_EQ(app->events, (std::vector<std::pair<uint32_t, int32_t>>{{EventId::menuOpen, -1}}));

    // The application is released while the bar it was last given still exists; the bars are
    // deleted after it.
    module.releaseApplication();
    delete other.handle();
    delete bar.handle();
}

} // namespace
