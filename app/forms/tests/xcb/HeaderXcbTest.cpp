// The header strip and the about dialog on a real X server, clicked through XTEST: the File button opens
// its menu with its entries in order and "Options..." reaches the application as command 30001; the about
// dialog shows the program's display name and closes on its switch.
#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/dialogs/OptionsGeneralSubform_HALVION.h"
#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "app/forms/HalvionAboutDialog_HALVION.h"
#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/forms/HalvionHeaderSubform_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "gp/Registry_GP.h"
#include "testing/GuiTestHarness.h"
#include "testing/TempFolder.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Window_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

using UiaTest::processUntil;

// Records the commands that reach the application.
class RecordingApplication : public UIA::Application {
public:
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        // The cast is valid only for command events, so the id is tested first. The event goes on
        // to the base class in either case, and recording changes nothing in how it is handled.
        if (id == UIA::EventId::command && data != nullptr)
            commands.push_back(static_cast<UIA::CommandEventData*>(data)->commandId);
        return UIA::Application::onEvent(id, data);
    }
    std::vector<int32_t> commands;
};

// The least a module needs: init succeeds and exit has nothing to release. It exists so that an
// application can be set on it.
struct Module : UIA::AppModule {
    bool init() override { return true; }
    void exit(bool) override {}
};

// A dialog that runs `during` once its window exists.
template <typename Base> class Running : public Base {
public:
    using Base::Base;
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        // The base handles the event first, so its own work for the new window is done before
        // anything is scheduled.
        const bool answer = Base::onEvent(id, data);
        // The zero timer puts `during` off until the event loop runs. Called directly, it would
        // run its waits and clicks inside the creation event, before the dialog is ready. An empty
        // `during` schedules nothing.
        if (id == UIA::EventId::windowCreated && during) QTimer::singleShot(0, [this] { during(); });
        return answer;
    }
    std::function<void()> during;
};

// The header alone in a dialog, as the editor's form manager holds it.
class HeaderDialog : public Running<ZGL::Dialog> {
public:
    explicit HeaderDialog(ZGL::ResourceManager* resources) : Running<ZGL::Dialog>(nullptr, nullptr, true) {
        setResourceManager(resources);
        header.setResourceManager(resources);
        // The result is kept in a member for the test to check, because a fatal gtest assertion
        // cannot be used in a constructor.
        loaded = formManager->loadAndAddFormBelow(&header, HalvionHeaderSubform::formId, true);
        header.open();
        // Room below the strip for the menus that drop from it, as the editor's main form gives.
        below.setBackgroundKind(1);
        below.setBackgroundColour(0xFF1D2025);
        below.setResizable(true, {958, 420});
        formManager->addFormBelow(&below, true);
        below.open();
    }
    ~HeaderDialog() override {
        // Both forms are members of this class and die before the base class does. They are taken
        // out of the form manager first, so it does not keep pointers to destroyed forms.
        formManager->removeForm(&below);
        formManager->removeForm(&header);
        below.close();
        header.close();
    }
    HalvionHeaderSubform header;
    ZGL::Form below;
    bool loaded = false;
};

// The header in the editor's own form manager, in a child window over a top-level one, as the program
// shows it (the program's frame is the Qt Quick item's; the manager is the same).
class HeaderWindow : public ZGL::Window<UIA::ChildWindow> {
public:
    explicit HeaderWindow(ZGL::ResourceManager* resources) : ZGL::Window<UIA::ChildWindow>(nullptr, nullptr) {
        // The window uses its own member as form manager. It has to be set before the header is
        // loaded into it, and it is detached again in the destructor.
        setFormManager(&forms, false);
        setResourceManager(resources);
        forms.header.setResourceManager(resources);
        loaded = forms.loadAndAddFormBelow(&forms.header, HalvionHeaderSubform::formId, true);
    }
    ~HeaderWindow() override {
        // The native window goes first, so that no event can reach the forms while they are taken
        // apart. Without a successful open there may be no implementation, hence the test for
        // null.
        if (UIA::DETAIL::WindowImpl* impl = implementation()) impl->destroyWindow();
        forms.removeForm(&forms.header);
        forms.header.close();
        forms.clear();
        // The manager is a member and is destroyed before the base class, so the base has to let
        // go of it here.
        setFormManager(nullptr, false);
    }
    // The host's client area: the strip and `below` pixels under it.
    bool open(int32_t x, int32_t y, int32_t below) {
        UIA::WindowCreationInfo info;
        info.contentFlags =
            UIA::ContentFlag::size | UIA::ContentFlag::position | UIA::ContentFlag::clientSize;
        const ZGL::Size size = forms.getShownFormsSize();
        // The size comes from the forms already loaded, so the window has to be constructed, with
        // its header loaded, before this is called. For a strip of width w and height h at (60,
        // 60) with 60 below, the client area runs to (60 + w, 120 + h).
        info.rect = {x, y, x + size.width, y + size.height + below};
        // The host has to exist before the child, which names it as owner.
        if (!host.createImpl(info)) return false;
        UIA::WindowCreationInfo child;
        child.owner = &host;
        if (!createImpl(child)) return false;
        show(true);
        host.show(true);
        QWindow* surface = implementation()->nativeHandle();
        // The answer is false if the surface is not exposed in time. Until then there is nothing
        // on the screen to point at.
        return processUntil([&] { return surface->isExposed(); });
    }
    // The point is in the child window's coordinates. The native handle exists only after a
    // successful open.
    QPoint onScreen(ZGL::Point p) { return implementation()->nativeHandle()->mapToGlobal(QPoint(p.x, p.y)); }

    UIA::Window host;
    HalvionFormManager forms;
    bool loaded = false;
};

// WCAG's relative luminance and contrast ratio of two colours.
double luminance(QColor c) {
    // The sRGB value from 0 to 1 is turned into linear light: a straight line near black, a power
    // curve above it.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1.0 and black 0.0.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top whichever argument it is, so the order does not matter. Black
    // and white give 1.05 / 0.05 = 21; two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The tooltip's own window while Qt shows one.
QWidget* shownTooltip() {
    // The label class is private to Qt and can be recognised only by its name. Qt may delete the
    // widget when the tooltip goes, so callers ask again each time and do not keep the pointer.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
}

// Tells whether its close switch ended it.
class AboutUnderTest : public Running<HalvionAboutDialog> {
public:
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override {
        // The dialog's own handler decides; this class only notes its answer. The test waits on
        // the flag to tell an end by the switch from its own fallback.
        const bool handled = HalvionAboutDialog::onControlEvent(controlId, eventId, data);
        if (handled) endedBySwitch = true;
        return handled;
    }
    bool endedBySwitch = false;
};

class FormsXcb : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a usable display the test is skipped with the reason, before any of the set-up
        // below.
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ::setenv("OV_REGISTRY_USER", (folder.path() / "registry.db").c_str(), 1);
        ::setenv("OV_REGISTRY_MACHINE", (folder.path() / "machine.db").c_str(), 1);
        // The two variables above name database files in the temporary folder. They have to be set
        // before the registry starts, so that the test works on those files and not on the user's
        // settings.
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        ASSERT_TRUE(UIA::Init_UIA());
        ASSERT_TRUE(ZGL::registerAllResourceSets());
        // The registration lasts for the whole process, so the later tests of this program find
        // the types already there.
        if (!ZGL::controlTypesRegistered()) {
            ASSERT_TRUE(ZGL::registerControlTypes());
        }
        ASSERT_TRUE(input.isOpen());
        // The fixture keeps a plain pointer to read the recorded commands and does not delete the
        // object itself.
        app = new RecordingApplication;
        ASSERT_TRUE(module.setApplication(app));
    }
    void TearDown() override {
        // The registry is shut down while the variables still name its files, and only then are
        // they removed.
        GP::Registry::terminate();
        ::unsetenv("OV_REGISTRY_USER");
        ::unsetenv("OV_REGISTRY_MACHINE");
    }

    void clickScreen(QPoint at) {
        input.moveTo(at.x(), at.y());
        input.button(1, true);
        // The sync makes sure that the X server has the request before the wait begins.
        input.sync();
        // A condition that is never true makes processUntil a plain pause of the given
        // milliseconds during which events are still handled. Here the program sees the press
        // before the release follows.
        processUntil([] { return false; }, 150);
        input.button(1, false);
        input.sync();
        processUntil([] { return false; }, 150);
    }
    // A point of a form shown in the dialog's window, on the screen.
    static QPoint onScreen(ZGL::Dialog& dialog, ZGL::Point p) {
        // The forms are drawn in the dialog's inner frame window, so its handle does the mapping
        // and not that of the outer window.
        return dialog.frame.implementation()->nativeHandle()->mapToGlobal(QPoint(p.x, p.y));
    }
    static void waitForWindow(ZGL::Dialog& dialog) {
        QWindow* child = dialog.frame.implementation()->nativeHandle();
        // An exposed window may still be blank. The back buffer has pixels once something was
        // prepared for drawing, and the further pause lets the first picture settle.
        processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels != nullptr; });
        processUntil([] { return false; }, 300);
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives everything
    // below that may still use its files.
    TESTING::TempFolder folder{"app-forms-xcb"};
    Module module;
    RecordingApplication* app = nullptr;
    TESTING::XTestInput input;
    UIA::EventTimerManager timers;
};

TEST_F(FormsXcb, TheFileButtonShowsItsMenuAndOptionsReachesTheApplication) {
    ZGL::ResourceManager resources;
    ASSERT_TRUE(resources.open(1, 1));
    {
        // The inner block destroys the dialog before the resources it was loaded from are closed.
        HeaderDialog dialog(&resources);
        ASSERT_TRUE(dialog.loaded);
        ZGL::ButtonMenuControl* file = dialog.header.file;
        ASSERT_NE(file, nullptr);
        // These are filled while the dialog runs and checked after it has ended. A fatal assertion
        // inside the lambda would leave only the lambda, skip the end() call and keep the dialog
        // open.
        std::vector<std::string> shown;
        bool opened = false;
        QImage shot;
        dialog.during = [&] {
            waitForWindow(dialog);
            const GP::Rect r = file->rect;
            clickScreen(onScreen(dialog, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
            ZGL::PopupMenu& menu = file->menu();
            processUntil([&] { return menu.isOpen(); }, 3000);
            opened = menu.isOpen();
            // A separator is written as a dash, so the comparison below covers the groups of the
            // menu as well as the order of its entries.
            for (int32_t i = 0; i < menu.itemCount(); ++i)
                shown.push_back(menu.item(i)->separator ? "-" : menu.item(i)->text);
            processUntil([] { return false; }, 300);
            shot = TESTING::grabWindow(dialog.frame.implementation()->nativeHandle()->winId());
            if (opened) {
                // The entry's middle, in the header's coordinates as the open menu keeps them.
                const int32_t options = menu.indexOfValue(30001);
                // The entry's middle is the top of the contents, plus the height of the entries
                // above, plus half its own height. Entries may differ in height, so row times
                // height would not do.
                const int32_t y =
                    menu.contentRect.top + menu.heightAbove(options) + menu.entryHeight(options) / 2;
                clickScreen(onScreen(dialog, {menu.contentRect.left + 12, y}));
            }
            processUntil([&] { return !app->commands.empty(); }, 3000);
            // The dialog is ended whether or not a command came; otherwise runModal would not
            // return and the test would hang instead of failing.
            dialog.end();
        };
        UIA::WindowCreationInfo record;
        // This call blocks until the dialog ends, and `during` runs inside it. It therefore has to
        // be assigned before this line.
        dialog.runModal(record);
        EXPECT_TRUE(opened);
        const QByteArray base = qgetenv("OV_TEST_TMP");
        const QString shots =
            (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/app-forms";
        QDir().mkpath(shots);
        if (!shot.isNull()) shot.save(shots + "/file-menu.png");
        const std::vector<std::string> expected = {"New Sound",
                                                   "Open Sound...",
                                                   "Recent Files",
                                                   "-",
                                                   "Save",
                                                   "Save As...",
                                                   "-",
                                                   "Import VSD Sound...",
                                                   "-",
                                                   "Options...",
                                                   "Audio and MIDI Settings...",
                                                   "View Size...",
                                                   "-",
                                                   "Help",
                                                   "-",
                                                   "Exit"};
        EXPECT_EQ(shown, expected);
        // The whole list is compared, so a second command from the same click would fail the test
        // as well.
        EXPECT_EQ(app->commands, std::vector<int32_t>{30001});
    }
    resources.close();
}

// The pointer resting on a header switch shows the switch's hint from the form as a tooltip; moving on
// to a place without a hint takes it away.
TEST_F(FormsXcb, ThePointerOnAHeaderSwitchShowsItsHintAsATooltip) {
    ZGL::ResourceManager resources;
    ASSERT_TRUE(resources.open(1, 1));
    {
        HeaderWindow window(&resources);
        ASSERT_TRUE(window.loaded);
        // The 60 pixels under the strip are needed at the end of the test, as a place inside the
        // window that has no hint.
        ASSERT_TRUE(window.open(60, 60, 60));
        processUntil([] { return false; }, 300);
        const struct {
            int32_t control;
            const char* hint;
        } cases[] = {{HalvionHeaderSubform::saveSwitch, "Save"},
                     {HalvionHeaderSubform::nextSwitch, "Next sound"},
                     {HalvionHeaderSubform::saveAsSwitch, "Save as"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.hint);
            ZGL::Control* control = window.forms.header.findControl(c.control);
            ASSERT_NE(control, nullptr);
            const GP::Rect r = control->rect;
            // Onto the switch in two steps, as a hand moves, then rest there.
            const QPoint at = window.onScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            // The first stop lies 6 pixels left of and 3 below the middle, so the second move is a
            // real motion on the way to the switch and not a single jump.
            input.moveTo(at.x() - 6, at.y() + 3);
            input.sync();
            processUntil([] { return false; }, 50);
            input.moveTo(at.x(), at.y());
            input.sync();
            // Both the window and its text are asked for. From the second switch on, the tooltip
            // of the one before may still be visible, and only the text tells them apart.
            const bool shown = processUntil(
                [&] { return shownTooltip() != nullptr && QToolTip::text() == QString(c.hint); }, 5000);
            ASSERT_TRUE(shown) << "tooltip text: " << QToolTip::text().toStdString();
            QWidget* tip = shownTooltip();
            ASSERT_NE(tip, nullptr);
            // Near the pointer, whole on the screen.
            const QRect place = tip->frameGeometry();
            // The limit of 40 pixels leaves room for the offset from the pointer, but not for a
            // tooltip placed in wrong coordinates.
            EXPECT_LT(std::abs(place.left() - at.x()), 40) << place.left();
            EXPECT_LT(std::abs(place.top() - at.y()), 40) << place.top();
            // The screen's pixels where the tooltip is, as the X server holds them.
            processUntil([] { return false; }, 200);
            // The picture is taken from the screen and not from the widget, so it shows what a
            // user would see, including anything lying on top.
            const QImage shot = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                    .toImage();
            ASSERT_FALSE(shot.isNull());
            // The ratio 4.5 is the WCAG minimum for text of normal size. It is measured on the
            // palette's colours, because smoothed glyph edges would give lower values.
            EXPECT_GE(contrast(tip->palette().color(QPalette::ToolTipText),
                               tip->palette().color(QPalette::ToolTipBase)),
                      4.5);
            // The text is drawn: pixels that stand out from the tooltip's ground.
            int inked = 0;
            // A pixel counts as ink when its contrast to the ground is above 3, lower than the
            // limit for the text so that partly smoothed strokes count too. The comparison adds 1
            // or 0.
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    inked +=
                        contrast(QColor(shot.pixel(x, y)), tip->palette().color(QPalette::ToolTipBase)) > 3.0;
            EXPECT_GT(inked, 10) << "no text on the tooltip";
            const QByteArray base = qgetenv("OV_TEST_TMP");
            const QString shots =
                (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/app-forms";
            QDir().mkpath(shots);
            shot.save(shots + "/tooltip-" + QString::number(c.control) + ".png");
        }
        // A click takes the tooltip away, and it stays away while the pointer rests there (the hint is asked
        // again every few ticks).
        ZGL::Control* voices = window.forms.header.findControl(HalvionHeaderSubform::voiceCountLabel);
        ASSERT_NE(voices, nullptr);
        const GP::Rect v = voices->rect;
        const QPoint onVoices = window.onScreen({(v.left + v.right) / 2, (v.top + v.bottom) / 2});
        input.moveTo(onVoices.x(), onVoices.y());
        input.sync();
        ASSERT_TRUE(processUntil(
            [] { return shownTooltip() != nullptr && QToolTip::text() == "Voices playing"; }, 5000));
        clickScreen(onVoices);
        EXPECT_TRUE(processUntil([] { return shownTooltip() == nullptr; }, 3000));
        // The pause is far longer than a few ticks, so the hint is asked again several times
        // before the check that no tooltip came back.
        processUntil([] { return false; }, 1500);
        EXPECT_EQ(shownTooltip(), nullptr) << "shown again after the click";
        // Below the strip nothing has a hint: the tooltip goes.
        const QPoint away = window.onScreen({20, window.forms.header.getSize().height + 30});
        input.moveTo(away.x(), away.y());
        input.sync();
        EXPECT_TRUE(processUntil([] { return shownTooltip() == nullptr; }, 3000));
    }
    resources.close();
}

// "Options..." opens the dialog centred on the main window, whatever the window's size and place.
TEST_F(FormsXcb, TheOptionsDialogOpensCentredOnTheMainWindow) {
    // A static initialiser runs once per process, so the three forms are not registered again if
    // the test is repeated. The comma expression ends in true only to give the variable a value.
    static const bool registered = (registerOptionsGeneralSubform(), registerOptionsMidiSubform(),
                                    registerOptionsBrowserSubform(), true);
    (void)registered;
    ASSERT_TRUE(createDialogResourceManager());
    ZGL::ResourceManager resources;
    ASSERT_TRUE(resources.open(1, 1));
    // Two places with different heights tell true centring from a fixed position, which could fit
    // one of them by chance.
    const struct { int32_t x, y, below; } places[] = {{60, 60, 540}, {200, 300, 200}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.x);
        HeaderWindow window(&resources);
        ASSERT_TRUE(window.loaded);
        ASSERT_TRUE(window.open(place.x, place.y, place.below));
        QRect dialogFrame, ownerFrame;
        QImage shot;
        // openOptionsDialog does not return while the dialog is open, so the work on the dialog is
        // queued beforehand and runs in its event loop. The captured variables outlive the timer's
        // call because they belong to the loop body.
        QTimer::singleShot(0, [&] {
            QWindow* dialog = nullptr;
            processUntil(
                [&] {
                    dialog = QGuiApplication::modalWindow();
                    return dialog != nullptr && dialog->isExposed();
                },
                5000);
            processUntil([] { return false; }, 300);
            // Without a dialog the rectangles stay empty, and the first assertion after the call
            // reports it.
            if (dialog == nullptr) return;
            dialogFrame = dialog->frameGeometry();
            // The owner's frame is read while the dialog is open, so both rectangles describe the
            // same moment.
            ownerFrame = window.host.implementation()->nativeHandle()->frameGeometry();
            shot = TESTING::grabWindow(dialog->winId());
            input.key(input.keycodeOf(XK_Escape), true);
            input.key(input.keycodeOf(XK_Escape), false);
            input.sync();
            // If Escape does not end the dialog within three seconds, it is closed directly, so
            // that the test can go on to its checks and does not hang.
            if (!processUntil([] { return QGuiApplication::modalWindow() == nullptr; }, 3000))
                dialog->close();
        });
        window.forms.openOptionsDialog();
        ASSERT_FALSE(dialogFrame.isEmpty()) << "no dialog was shown";
        EXPECT_EQ(dialogFrame.size(), QSize(242, 258)) << "no window manager: no frame";
        // QRect::center works in whole pixels, so an odd difference in size leaves the two centres
        // up to one pixel apart.
        EXPECT_LE(std::abs(dialogFrame.center().x() - ownerFrame.center().x()), 1)
            << dialogFrame.center().x() << " vs " << ownerFrame.center().x();
        EXPECT_LE(std::abs(dialogFrame.center().y() - ownerFrame.center().y()), 1)
            << dialogFrame.center().y() << " vs " << ownerFrame.center().y();
        ASSERT_FALSE(shot.isNull());
    }
    resources.close();
    // This undoes the creation at the top of the test, after the windows that opened dialogs are
    // gone.
    destroyDialogResourceManager();
}

TEST_F(FormsXcb, TheAboutDialogShowsTheDisplayNameAndClosesOnItsSwitch) {
    ZGL::ResourceManager resources;
    // Only the about form's own id is given as first and last, so the dialog has to manage with
    // that one resource.
    ASSERT_TRUE(resources.open(HalvionAboutDialog::formId, HalvionAboutDialog::formId));
    {
        // The name is stored before setUp, so that it is there when the labels get their texts.
        ASSERT_TRUE(GP::Registry::writeString("UserName", "Ada Lovelace", 0));
        AboutUnderTest dialog;
        dialog.setUp(&resources);
        ZGL::LabelControl* user = nullptr;
        ASSERT_TRUE(dialog.aboutForm.findControlOfType(user, HalvionAboutDialog::userNameLabel));
        EXPECT_EQ(user->item.text, "Ada Lovelace");
        ZGL::LabelControl* name = nullptr;
        ASSERT_TRUE(dialog.aboutForm.findControlOfType(name, HalvionAboutDialog::displayNameLabel));
        EXPECT_EQ(name->item.text, "Halvion - Orvalis");
        ZGL::LabelControl* host = nullptr;
        ASSERT_TRUE(dialog.aboutForm.findControlOfType(host, HalvionAboutDialog::hostKindLabel));
        EXPECT_EQ(host->item.text, "Standalone");
        ZGL::SwitchControl* close = nullptr;
        ASSERT_TRUE(dialog.aboutForm.findControlOfType(close, HalvionAboutDialog::closeSwitch));
        dialog.during = [&] {
            waitForWindow(dialog);
            const GP::Rect r = close->rect;
            clickScreen(onScreen(dialog, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
            processUntil([&] { return dialog.endedBySwitch; }, 3000);
            // If the click did not end the dialog, it is ended here. The flag stays false, so the
            // test fails with a message instead of waiting forever.
            if (!dialog.endedBySwitch) dialog.end();
        };
        UIA::WindowCreationInfo record;
        record.styleFlags = UIA::StyleFlag::frameless | UIA::StyleFlag::noCaption;
        dialog.runModal(record);
        EXPECT_TRUE(dialog.endedBySwitch) << "the switch ended the dialog";
    }
    resources.close();
    // Without an owner window nothing is shown.
    EXPECT_NO_THROW(showAboutDialog(nullptr));
}

} // namespace
} // namespace OV::HALVION
