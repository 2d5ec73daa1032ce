// The sound commands' file dialogs on a real X server: the main window shows the editor, the user opens
// "Open Sound..." from the header's File menu, and the X server has Qt's file dialog transient for the
// main window (WM_TRANSIENT_FOR, read with xprop). Escape closes the dialog; the editor's end leaves the
// instrument without a dialog parent.
// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/tests/InstrumentFixture.h"

#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/forms/tests/FormsFixture.h"
#include "app/shell/HalvionWindow_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/FileDialog_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/StandaloneWindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <optional>
#include <string>

namespace OV::HALVION::TESTS {
namespace {

using UiaTest::processUntil;

constexpr int32_t openSoundCommand = 40004;

// The program's application hands the menus' commands to the editor's form manager; so does this one.
class ForwardingApplication : public UIA::Application {
public:
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        if (id == UIA::EventId::command && data != nullptr && forms != nullptr) {
            const int32_t command = static_cast<UIA::CommandEventData*>(data)->commandId;
            if (forms->onCommand(static_cast<uint32_t>(command)) != 0) return true;
        }
        return UIA::Application::onEvent(id, data);
    }
    HalvionFormManager* forms = nullptr;
};

struct Module : UIA::AppModule {
    bool init() override { return true; }
    void exit(bool) override {}
};

// WM_TRANSIENT_FOR of an X window as the server holds it; none when it has none.
std::optional<unsigned long> transientFor(unsigned long windowId) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(windowId), "WM_TRANSIENT_FOR"});
    if (!xprop.waitForFinished(10000)) return std::nullopt;
    const QString text = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const auto match = QRegularExpression("window id # (0x[0-9a-fA-F]+)").match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const unsigned long id = match.captured(1).toULong(&ok, 16);
    return ok ? std::optional<unsigned long>(id) : std::nullopt;
}

QFileDialog* shownFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

class DialogParentXcb : public OV::SND::TESTS::InstrumentFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(loadStaticTables(buildShareFolder() / "Orvalis" / "Halvion"));
    }

    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        InstrumentFixture::SetUp();
        // The editor's window paints on the framework's timer: a running manager in place of the silent one.
        timers.reset();
        timers = std::make_unique<UIA::EventTimerManager>();
        // The real dialog, not the fixture's recording one.
        UIA::setFileDialogHook(nullptr);
        ASSERT_TRUE(UIA::Init_UIA());
        TESTS::registerEditorResources();
        ASSERT_TRUE(resources.open(1, 1));
        ASSERT_TRUE(resources.loadTables(6000, 6000));
        ASSERT_TRUE(resources.loadTables(20000, 20000));
        installFormManagerMaker(&resources);
        app = new ForwardingApplication;
        ASSERT_TRUE(module.setApplication(app));
        instrument = std::make_unique<HalvionInstrument>(&parameterHost);
        ASSERT_TRUE(instrument->init());
        ASSERT_TRUE(input.isOpen());
    }
    void TearDown() override {
        // A skipped test set nothing up.
        if (!TESTING::guiSkipReason().empty()) return;
        if (instrument) instrument->exit();
        instrument.reset();
        module.releaseApplication();
        HalvionEditor::setFormManagerMaker({});
        resources.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstrumentFixture::TearDown();
    }

    static QWidget* frameOf(HalvionWindow& window) {
        auto* impl = dynamic_cast<UIA::DETAIL::StandaloneWindowImpl*>(window.implementation());
        return impl != nullptr ? impl->frame() : nullptr;
    }
    void clickScreen(QPoint at) {
        input.moveTo(at.x(), at.y());
        input.button(1, true);
        input.sync();
        processUntil([] { return false; }, 100);
        input.button(1, false);
        input.sync();
        processUntil([] { return false; }, 100);
    }

    ParameterHost parameterHost;
    std::unique_ptr<HalvionInstrument> instrument;
    ZGL::ResourceManager resources;
    Module module;
    ForwardingApplication* app = nullptr;
    TESTING::XTestInput input;
};

TEST_F(DialogParentXcb, OpenSoundFromTheHeaderShowsTheFileDialogTransientForTheMainWindow) {
#if defined(__SANITIZE_ADDRESS__)
    // Qt's file dialog on xcb leaves D-Bus buffers, from its own threads too, that the leak checker can
    // only trace to a plug-in unloaded at exit, so the suppression of libdbus never matches them (a full
    // stack walk on every allocation makes the dialog take minutes). The normal tree runs this test.
    GTEST_SKIP() << "the file dialog's D-Bus buffers cannot be told from a leak under the leak checker";
#endif
    auto window = std::make_unique<HalvionWindow>(instrument.get());
    auto* forms = dynamic_cast<HalvionFormManager*>(window->formManager());
    ASSERT_NE(forms, nullptr);
    app->forms = forms;
    UIA::WindowCreationInfo info;
    info.setTitle("Halvion");
    ASSERT_TRUE(window->create(info));
    window->show(true);
    QWidget* frame = nullptr;
    ASSERT_TRUE(processUntil([&] {
        frame = frameOf(*window);
        HalvionEditor* editor = window->halvionEditor();
        return frame != nullptr && frame->isVisible() && editor != nullptr &&
               editor->quickWindow() != nullptr && editor->quickWindow()->isExposed();
    }));
    processUntil([] { return false; }, 300);
    // The editor opened: its window is the parent of the instrument's file dialogs.
    EXPECT_EQ(instrument->editorHost(), forms);
    ASSERT_NE(instrument->getEditorWindow(), nullptr);

    // While the dialog runs: read what the server holds, then press Escape as the user would. Should the
    // dialog outlast every wait, it is rejected, so the test never blocks.
    std::optional<unsigned long> dialogWindow, transient;
    QPixmap shot;
    bool escaped = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QFileDialog* dialog = shownFileDialog();
        if (dialog == nullptr || dialogWindow.has_value()) return;
        dialogWindow = dialog->winId();
        processUntil(
            [&] { return dialog->windowHandle() != nullptr && dialog->windowHandle()->isExposed(); });
        processUntil([] { return false; }, 300);
        transient = transientFor(*dialogWindow);
        shot = QGuiApplication::primaryScreen()->grabWindow(0);
        // The dialog takes the keyboard as it opens.
        processUntil([&] { return dialog->isActiveWindow(); }, 3000);
        input.key(input.keycodeOf(XK_Escape), true);
        input.key(input.keycodeOf(XK_Escape), false);
        input.sync();
        escaped = processUntil([] { return shownFileDialog() == nullptr; }, 5000);
        if (QFileDialog* still = shownFileDialog()) still->reject();
    });
    watch.start();

    // The header's File menu, "Open Sound...".
    ZGL::ButtonMenuControl* file = forms->header.file;
    ASSERT_NE(file, nullptr);
    const double scale = double(forms->currentViewSize()) / 100.0;
    const auto onScreen = [&](ZGL::Point p) {
        return window->halvionEditor()->quickWindow()->mapToGlobal(
            QPoint(int(p.x * scale), int(p.y * scale)));
    };
    const GP::Rect r = file->rect;
    clickScreen(onScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    ZGL::PopupMenu& menu = file->menu();
    ASSERT_TRUE(processUntil([&] { return menu.isOpen(); }, 3000));
    const int32_t open = menu.indexOfValue(openSoundCommand);
    ASSERT_GE(open, 0);
    EXPECT_EQ(menu.item(open)->text, "Open Sound...");
    const int32_t y = menu.contentRect.top + menu.heightAbove(open) + menu.entryHeight(open) / 2;
    clickScreen(onScreen({menu.contentRect.left + 12, y}));
    processUntil([&] { return dialogWindow.has_value() && shownFileDialog() == nullptr; }, 15000);
    watch.stop();

    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString shots = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/app-forms";
    QDir().mkpath(shots);
    if (!shot.isNull()) shot.save(shots + "/open-sound-dialog.png");
    ASSERT_TRUE(dialogWindow.has_value()) << "no file dialog was shown";
    ASSERT_TRUE(transient.has_value()) << "the dialog is transient for no window";
    EXPECT_EQ(*transient, frame->winId()) << "the dialog is transient for another window than the main one";
    EXPECT_TRUE(escaped) << "Escape did not close the dialog";

    // The editor ends with the window: the instrument keeps no parent from a window that has gone.
    app->forms = nullptr;
    window->implementation()->destroyWindow();
    processUntil([] { return false; }, 50);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(instrument->getEditorWindow(), nullptr);
    EXPECT_EQ(instrument->editorHost(), nullptr);
}

} // namespace
} // namespace OV::HALVION::TESTS
