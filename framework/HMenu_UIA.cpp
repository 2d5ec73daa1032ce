// Menus over QMenuBar, QMenu and QAction, and the events of a menu about to open.
#include "framework/HMenu_UIA.h"

#include "framework/Application_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/Window_UIA.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <string>

namespace OV::UIA {

namespace {

// Represents menu items as Qt actions and reads them back from there: command id and flags live in
// these two properties, the accelerator in the action's data. Opening a pop-up sends the open
// event and then one prepare event per plain item; triggering an item sends a command event along
// the same route. Positions count separators and submenus too. HMenu wraps just a widget pointer
// here, so submenus are walked through short-lived wrappers.
constexpr const char* commandProperty = "ovCommandId";
constexpr const char* flagsProperty = "ovItemFlags";

// A null menu counts as empty, so the queries below work before create has been called.
QList<QAction*> actionsOf(QWidget* menu) {
    return menu != nullptr ? menu->actions() : QList<QAction*>{};
}

QAction* actionAt(QWidget* menu, int32_t position) {
    const QList<QAction*> actions = actionsOf(menu);
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

// The action to insert before (null appends) and the result insert answers.
QAction* insertionPoint(QWidget* menu, int32_t position) {
    return position < 0 ? nullptr : actionAt(menu, position);
}

// Called after the insertion. An appended item answers the new count, not its index: appending to
// three items gives 4, inserting before item 1 gives 1.
int32_t insertResult(QWidget* menu, int32_t position, QAction* before) {
    return before == nullptr ? static_cast<int32_t>(actionsOf(menu).size()) : position;
}

// The main window that shows the menus, when it has a native window.
DETAIL::WindowImpl* menuWindow(Application* app) {
    MainWindow* window = app->mainWindow();
    return window != nullptr ? window->implementation() : nullptr;
}

// A menu's events go to the main window first, then to the application, as window commands do.
bool sendMenuEvent(Application* app, uint32_t id, EventData* data) {
    if (DETAIL::WindowImpl* impl = menuWindow(app)) return impl->sendEvent(id, data, true);
    return app->handleEvent(id, data, 0);
}

// Tells the window and the application that the menu opens, then asks them to prepare every plain item;
// the zoom item nobody prepares is enabled only while the main window is neither maximised nor minimised.
void sendMenuEvents(QMenu* menu) {
    Application* app = Application::instance();
    if (app == nullptr) return;
    // Lives on the stack, so a handler may use the menu pointer in the event data only until it
    // returns.
    HPopupMenu wrapper(menu);
    MenuEventData open;
    open.commandId = -1;
    open.menu = &wrapper;
    // A handler that answers true here takes over the whole opening, and no item is prepared.
    if (sendMenuEvent(app, EventId::menuOpen, &open)) return;
    // Fetched after the open event, so items that its handler adds are prepared as well.
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        // A submenu made by create sends its own events when it opens, so its items are not
        // prepared from here.
        if (action->isSeparator() || action->menu() != nullptr) continue;
        MenuEventData prepare;
        prepare.commandId = action->property(commandProperty).toInt();
        prepare.menu = &wrapper;
        const bool taken = sendMenuEvent(app, EventId::menuItemPrepare, &prepare);
        if (!taken && prepare.commandId == CommandId::zoomWindow) {
            if (DETAIL::WindowImpl* impl = menuWindow(app)) action->setEnabled(impl->isNormal());
        }
    }
}

QMenu* newPopupMenu() {
    auto* menu = new QMenu;
    // With the menu as context object the connection disappears together with it, and the captured
    // pointer cannot be used afterwards.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { sendMenuEvents(menu); });
    return menu;
}

} // namespace

void HMenu::create() {
    handle_ = newPopupMenu();
}

void HMenuBar::create() {
    // The bar itself sends no open event; the menus inserted into it do so as each one opens.
    handle_ = new QMenuBar;
}

int32_t HMenu::insertItem(int32_t position, const char* label, int32_t commandId, uint32_t flags,
                          uint32_t accelerator) {
    if (handle_ == nullptr) return 0;
    QString text = QString::fromUtf8(label != nullptr ? label : "");
    // Qt shows the text after a tab in the shortcut column. No shortcut is set on the action, so
    // this only displays the key and does not bind it.
    if ((accelerator & KeyCode::keyPartMask) != 0)
        text += QLatin1Char('\t') + QString::fromStdString(acceleratorText(accelerator));
    // The menu as parent is what later lets deleteItem recognise the action as its own to delete.
    auto* action = new QAction(text, handle_);
    action->setData(accelerator);
    action->setProperty(commandProperty, commandId);
    action->setProperty(flagsProperty, flags);
    action->setEnabled((flags & disabled) == 0);
    // An item inserted without this flag is not checkable at all.
    if ((flags & checked) != 0) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    // Must be looked up before inserting; afterwards the same position would name the new action.
    QAction* before = insertionPoint(handle_, position);
    handle_->insertAction(before, action);
    if ((flags & defaultItem) != 0) {
        // Only a QMenu has a default action, so on a menu bar the flag is stored but has no other
        // effect.
        if (auto* menu = qobject_cast<QMenu*>(handle_)) menu->setDefaultAction(action);
    }
    // The command reaches the main window, then the application, like any other command.
    QObject::connect(action, &QAction::triggered, action, [commandId] {
        // The application is looked up at the time of the trigger, so an item triggered without
        // one does nothing.
        if (Application* app = Application::instance()) {
            CommandEventData command;
            command.commandId = commandId;
            sendMenuEvent(app, EventId::command, &command);
        }
    });
    return insertResult(handle_, position, before);
}

int32_t HMenu::insertSubmenu(int32_t position, const char* label, HMenu& submenu) {
    // A handle that is null or a menu bar fails this cast, and nothing is inserted.
    auto* menu = qobject_cast<QMenu*>(submenu.handle());
    if (handle_ == nullptr || menu == nullptr) return 0;
    menu->setTitle(QString::fromUtf8(label != nullptr ? label : ""));
    // Owned by the menu it opens from; a QMenu keeps its pop-up window flags.
    menu->setParent(handle_, menu->windowFlags());
    QAction* before = insertionPoint(handle_, position);
    QAction* action = nullptr;
    // The bar and the pop-up each have their own insertMenu, with no common base to call it
    // through. The returned action belongs to the submenu, not to this menu.
    if (auto* bar = qobject_cast<QMenuBar*>(handle_))
        action = bar->insertMenu(before, menu);
    else if (auto* popup = qobject_cast<QMenu*>(handle_))
        action = popup->insertMenu(before, menu);
    if (action == nullptr) return 0;
    action->setProperty(commandProperty, -1);
    return insertResult(handle_, position, before);
}

int32_t HMenu::insertSeparator(int32_t position) {
    if (handle_ == nullptr) return 0;
    auto* action = new QAction(handle_);
    action->setSeparator(true);
    QAction* before = insertionPoint(handle_, position);
    handle_->insertAction(before, action);
    return insertResult(handle_, position, before);
}

void HMenu::deleteItem(int32_t position) {
    QAction* action = actionAt(handle_, position);
    if (action == nullptr) return;
    // Read before the action may be deleted below.
    QMenu* submenu = action->menu();
    handle_->removeAction(action);
    // Plain items and separators were created with this menu as parent. A submenu's action has the
    // submenu as parent and goes when that is deleted on the next line.
    if (action->parent() == handle_) delete action;
    if (submenu != nullptr && submenu->parent() == handle_) delete submenu;
}

int32_t HMenu::itemCount() const {
    return static_cast<int32_t>(actionsOf(handle_).size());
}

// Answers 0 for a separator or a position outside the menu and -1 for a submenu.
int32_t HMenu::itemId(int32_t position) const {
    QAction* action = actionAt(handle_, position);
    if (action == nullptr || action->isSeparator()) return 0;
    if (action->menu() != nullptr) return -1;
    return action->property(commandProperty).toInt();
}

// 0 is a plain item, 1 a submenu and 2 a separator; a position outside the menu also gives 0, so
// check itemCount first where that matters.
int32_t HMenu::itemKind(int32_t position) const {
    QAction* action = actionAt(handle_, position);
    if (action == nullptr) return 0;
    if (action->menu() != nullptr) return 1;
    return action->isSeparator() ? 2 : 0;
}

uint32_t HMenu::itemAccelerator(int32_t position) const {
    QAction* action = actionAt(handle_, position);
    return action != nullptr ? action->data().toUInt() : 0;
}

// These are the flags given at insertion. enableItem changes only the action, so the disabled bit
// here may no longer match what the menu shows.
uint32_t HMenu::itemFlags(int32_t position) const {
    QAction* action = actionAt(handle_, position);
    return action != nullptr ? action->property(flagsProperty).toUInt() : 0;
}

QWidget* HMenu::itemSubmenu(int32_t position) const {
    QAction* action = actionAt(handle_, position);
    return action != nullptr ? action->menu() : nullptr;
}

// Goes through all submenus and does not stop at the first match, so every item sharing the id
// changes. The entries that open submenus are never changed themselves.
void HMenu::enableItem(int32_t commandId, bool enable) {
    for (QAction* action : actionsOf(handle_)) {
        if (action->isSeparator()) continue;
        if (QMenu* submenu = action->menu()) {
            HMenu(submenu).enableItem(commandId, enable);
        } else if (action->property(commandProperty).toInt() == commandId) {
            action->setEnabled(enable);
        }
    }
}

// Searches depth first in menu order. The position counts within the menu returned beside it,
// which may be a nested submenu; when nothing is found both outputs keep their old values.
bool HMenu::findItem(int32_t commandId, QWidget*& menu, int32_t& position) const {
    const QList<QAction*> actions = actionsOf(handle_);
    for (int32_t i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        if (action->isSeparator()) continue;
        if (QMenu* submenu = action->menu()) {
            if (HMenu(submenu).findItem(commandId, menu, position)) return true;
        } else if (action->property(commandProperty).toInt() == commandId) {
            menu = handle_;
            position = i;
            return true;
        }
    }
    return false;
}

void MenuEventData::enableItem(bool enable) {
    // Works by command id, so during a prepare event it reaches every item of the opening menu and
    // its submenus that has this id.
    if (menu != nullptr) menu->enableItem(commandId, enable);
}

} // namespace OV::UIA
