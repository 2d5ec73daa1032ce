// The Qt Quick editor in a framework window on a real X server: sizes between the root item, the editor
// and the window, the red view of a QML file that fails, reloads after file changes, the automation
// parameter under a point and the window events that reach the editor.
#include "abFramework/Editor/EditorQt_AB.h"
#include "abFramework/Editor/EditorWindow_AB.h"
#include "abFramework/Editor/tests/xcb/EditorTestSupport.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/HybridContentManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/LocalQmlModules_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "testing/GuiTestHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace OV;
using EditorTest::QmlFolder;
using EditorTest::TestEditor;
using UiaTest::processFor;
using UiaTest::processUntil;

using HostWindow = AB::EditorWindow<UIA::Window>;

// Fixture shared by the tests. Windows and editors are locals of a test body, so they are gone
// before TearDown runs; the QML folder is a member and outlives both, which keeps the files
// readable for as long as an editor may load or watch them.
class EditorQtXcb : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once and the test body is not run, but googletest still calls
        // TearDown. It then finds a null timer manager, and resetting that does nothing.
        if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
        ASSERT_TRUE(UIA::Init_UIA());
        timers = std::make_unique<UIA::EventTimerManager>();
    }
    // What the application's loop would delete later goes now: engines, roots and views.
    void TearDown() override {
        // A null receiver means the pending deletions of all objects. Without this call they would
        // wait for an event loop that the tests don't run at this point, and would spill into the
        // next test. It comes before the reset so that the timer manager still exists while those
        // objects go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        timers.reset();
    }
    // The window's editor timer needs one.
    std::unique_ptr<UIA::EventTimerManager> timers;
    QmlFolder qml;
};

// The scale makes the two sizes differ: 400 x 1.5 = 600 and 300 x 1.5 = 450. A test that mixes up
// the item's own size and its shown size therefore fails.
const QByteArray scaledRoot = "import QtQuick\nItem { width: 400; height: 300; scale: 1.5 }\n";

TEST_F(EditorQtXcb, TheRootItemsScaledSizeIsTheEditorsAndTheWindowsSize) {
    auto* editor = new TestEditor(qml.write("Root.qml", scaledRoot));
    HostWindow window(editor);
    // The record carries a position and an empty rectangle without a size flag, so the 600 x 450
    // checked below can only come from the editor.
    ASSERT_TRUE(window.createImpl(EditorTest::positionOnly(10, 10)));
    window.show(true);
    EXPECT_EQ(editor->size(), (UIA::Size{600, 450}));
    ASSERT_NE(editor->quickWindow(), nullptr);
    EXPECT_EQ(editor->quickWindow()->size(), QSize(600, 450));
    // The X server applies a resize asynchronously. The editor and its view can be checked at
    // once, the window's size only after events have been processed.
    ASSERT_TRUE(processUntil([&] { return window.getSize(true) == UIA::Size{600, 450}; }));
    // The root keeps its own size; only the window follows it.
    EXPECT_EQ(editor->rootItem()->size(), QSizeF(400, 300));
    // The view is a native child of the window's own Qt window.
    EXPECT_EQ(editor->quickWindow()->parent(), window.implementation()->nativeHandle());
    EXPECT_FALSE(window.embedder().parentIsForeign());
    window.implementation()->destroyWindow();
}

// The root would ask for 600 x 450, so the 500 x 400 set here shows whose size counts. The manager
// is declared before the window and is therefore destroyed after it, since locals go in reverse
// order.
TEST_F(EditorQtXcb, WithAHybridContentManagerTheManagersSizeCountsAndTheRootsIsIgnored) {
    auto* editor = new TestEditor(qml.write("Root.qml", scaledRoot));
    UIA::HybridContentManager manager;
    // Grants each requested size unchanged, so the sizes checked below are those that were asked
    // for.
    manager.sizeRequestHandler = [](const QSizeF& size) { return size; };
    editor->contentHost().setManager(&manager);
    // A size set before the view exists waits for it.
    QSignalSpy sizes(editor, &AB::EditorQt::sizeChanged);
    editor->setSize(QSize(500, 400));
    // The signal comes with the call itself, although there is no view yet that could take the
    // size.
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(editor->quickWindow(), nullptr);

    HostWindow window(editor);
    ASSERT_TRUE(window.createImpl(EditorTest::positionOnly(10, 10)));
    window.show(true);
    EXPECT_EQ(editor->size(), (UIA::Size{500, 400}));
    ASSERT_NE(editor->quickWindow(), nullptr);
    EXPECT_EQ(editor->quickWindow()->size(), QSize(500, 400));
    EXPECT_EQ(editor->rootItem()->size(), QSizeF(400, 300));
    ASSERT_TRUE(processUntil([&] { return window.getSize(true) == UIA::Size{500, 400}; }));
    // The manager publishes itself on the view for the QML side.
    EXPECT_EQ(editor->quickWindow()
                  ->property(UIA::hybridContentManagerProperty)
                  .value<UIA::HybridContentManager*>(),
              &manager);

    // The manager's logical size, rounded, becomes the editor's.
    EXPECT_TRUE(manager.setSize(QSizeF(320.4, 199.5)));
    // 320.4 goes down to 320 and 199.5 goes up to 200. Plain truncation would give a height of 199
    // and fail here.
    EXPECT_EQ(editor->size(), (UIA::Size{320, 200}));
    EXPECT_EQ(editor->quickWindow()->size(), QSize(320, 200));
    ASSERT_TRUE(processUntil([&] { return window.getSize(true) == UIA::Size{320, 200}; }));
    window.implementation()->destroyWindow();
    editor = nullptr;
}

TEST_F(EditorQtXcb, SettingTheCurrentSizeEmitsNothing) {
    auto* editor = new TestEditor(qml.write("Root.qml", scaledRoot));
    HostWindow window(editor);
    ASSERT_TRUE(window.createImpl(EditorTest::positionOnly(10, 10)));
    // The spy starts after createImpl, so the first sizing to 600 x 450 is not counted. Setting
    // that same size again must then stay silent, while ten more pixels of width must emit once.
    QSignalSpy sizes(editor, &AB::EditorQt::sizeChanged);
    editor->setSize(QSize(600, 450));
    EXPECT_EQ(sizes.count(), 0);
    editor->setSize(QSize(610, 450));
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes.front().front().toSize(), QSize(610, 450));
    EXPECT_EQ(editor->quickWindow()->size(), QSize(610, 450));
    // The root item follows at its scale.
    EXPECT_NEAR(editor->rootItem()->width(), 610 / 1.5, 1e-9);
    window.implementation()->destroyWindow();
}

TEST_F(EditorQtXcb, TheEngineImportsFromQtsModuleFolderAndTheLocalModulesFolderOnly) {
    // Asked from Qt at run time, because the folder depends on the installation.
    const QString qtModules = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    // The engine keeps only folders that exist.
    QmlFolder local;
    const QString localModules = QDir(local.path("")).absolutePath();
    const struct {
        QString localModules; // OV_QML_MODULES_DIR, or empty for unset
        QStringList paths;
    } cases[] = {
        {{}, {qtModules}},
        {localModules, {qtModules, localModules}},
    };
    // Each case builds a new editor after the variable is set, because the engine gets its import
    // paths when the editor opens. The joined lists are compared as text, so an extra folder or
    // another order fails too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localModules.toStdString());
        if (!c.localModules.isEmpty())
            qputenv(ov::qt::qmlModulesDirVariable, c.localModules.toUtf8());
        else
            qunsetenv(ov::qt::qmlModulesDirVariable);
        TestEditor editor(qml.write("Plain.qml", "import QtQuick\nItem { width: 10; height: 10 }\n"));
        editor.open();
        ASSERT_NE(editor.engine(), nullptr);
        EXPECT_EQ(editor.engine()->importPathList().join(':').toStdString(), c.paths.join(':').toStdString());
        editor.close();
    }
    qunsetenv(ov::qt::qmlModulesDirVariable);
}

TEST_F(EditorQtXcb, AModulePlacedBesideTheProgramOrOnTheImportVariableIsNotRead) {
    // A module of a unique name in the program's own folder, and one in a folder QML_IMPORT_PATH names.
    const QString name = QStringLiteral("OvPlanted%1").arg(QCoreApplication::applicationPid());
    // The program's folder is a default import path of a QML engine, so a module placed there
    // would normally be found.
    const QDir programFolder(QCoreApplication::applicationDirPath());
    QmlFolder variableFolder;
    const QString planted[] = {programFolder.filePath(name + "A"), variableFolder.path(name + "B")};
    // The folder bears the module's name because QML looks for a qmldir file in a folder named
    // like the module below each import path. With both files in place the module is complete, so
    // a failed import can only mean that its folder was not searched.
    for (const QString& folder : planted) {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString module = QDir(folder).dirName();
        QFile qmldir(folder + "/qmldir");
        ASSERT_TRUE(qmldir.open(QIODevice::WriteOnly));
        qmldir.write(("module " + module + "\nPlanted 1.0 Planted.qml\n").toUtf8());
        qmldir.close();
        QFile type(folder + "/Planted.qml");
        ASSERT_TRUE(type.open(QIODevice::WriteOnly));
        type.write("import QtQuick\nItem { width: 10; height: 10 }\n");
    }
    // Qt reads this variable when an engine is constructed, so it has to be set before the editors
    // below open.
    qputenv("QML_IMPORT_PATH", variableFolder.path("").toUtf8());
    for (const QString& folder : planted) {
        const QString module = QDir(folder).dirName();
        SCOPED_TRACE(module.toStdString());
        TestEditor editor(qml.write(module + ".qml", ("import " + module + "\nPlanted {}\n").toUtf8()));
        QSignalSpy errors(&editor, &AB::EditorQt::onQMLLoadError);
        QSignalSpy loads(&editor, &AB::EditorQt::onQMLLoadComplete);
        editor.open();
        // The unresolved import fails the whole file: one load error, no completed load and no
        // root item.
        EXPECT_EQ(errors.count(), 1);
        EXPECT_EQ(loads.count(), 0);
        EXPECT_EQ(editor.rootItem(), nullptr);
        editor.close();
    }
    qunsetenv("QML_IMPORT_PATH");
    // The first module lies beside the program, outside a temporary folder, and has to be removed
    // by hand. The second goes with variableFolder.
    QDir(planted[0]).removeRecursively();
}

// The value after "height:" is missing, so the file fails to parse and no root exists to give a
// size. The view then takes 800 x 600.
TEST_F(EditorQtXcb, AFileThatFailsGivesARedViewAndTheLoadError) {
    TestEditor editor(qml.write("Broken.qml", "import QtQuick\nItem { width: 10; height: }\n"));
    QSignalSpy errors(&editor, &AB::EditorQt::onQMLLoadError);
    QSignalSpy loads(&editor, &AB::EditorQt::onQMLLoadComplete);
    editor.open();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(loads.count(), 0);
    ASSERT_NE(editor.quickWindow(), nullptr);
    EXPECT_EQ(editor.rootItem(), nullptr);
    ov::qt::QuickWindow* view = editor.quickWindow();
    EXPECT_EQ(view->size(), QSize(800, 600));
    view->show();
    // Pixels can be read only from a window that is on the screen. Being exposed does not yet mean
    // that a frame has been drawn, so some more time passes before the grab.
    ASSERT_TRUE(processUntil([&] { return view->isExposed(); }));
    processFor(300);
    const QImage pixels = OV::TESTING::grabWindow(view->winId());
    ASSERT_EQ(pixels.size(), QSize(800, 600));
    int notRed = 0;
    // Every seventh pixel in both directions is enough for an even colour: 115 columns by 86 rows,
    // or 9890 samples. The mask drops the alpha byte, so only red, green and blue are compared.
    for (int y = 0; y < pixels.height(); y += 7)
        for (int x = 0; x < pixels.width(); x += 7)
            notRed += (pixels.pixel(x, y) & 0xFFFFFFu) != 0xFF0000u;
    EXPECT_EQ(notRed, 0);

    // In a window the view keeps that size, and the window follows it.
    auto* hosted = new TestEditor(QUrl::fromLocalFile(qml.path("Broken.qml")));
    // The spy is connected before createImpl, because the window opens the editor and a load error
    // emitted earlier would be missed.
    QSignalSpy hostedErrors(hosted, &AB::EditorQt::onQMLLoadError);
    HostWindow window(hosted);
    ASSERT_TRUE(window.createImpl(EditorTest::positionOnly(10, 10)));
    window.show(true);
    EXPECT_EQ(hostedErrors.count(), 1);
    ASSERT_NE(hosted->quickWindow(), nullptr);
    EXPECT_EQ(hosted->quickWindow()->size(), QSize(800, 600));
    EXPECT_TRUE(processUntil([&] { return window.getSize(true) == UIA::Size{800, 600}; }));
    window.implementation()->destroyWindow();
}

TEST_F(EditorQtXcb, ABurstOfChangesToAWatchedFileReloadsOnce) {
    const QUrl url = qml.write("Watched.qml", "import QtQuick\nItem { width: 100; height: 80 }\n");
    TestEditor editor(url, {url});
    QSignalSpy loads(&editor, &AB::EditorQt::onQMLLoadComplete);
    editor.open();
    ASSERT_EQ(loads.count(), 1);
    // Guarded pointers turn null when their object is deleted. That lets the end of the test see
    // the deletion, and a new engine at a reused address can't be mistaken for the old one.
    QPointer<QQuickItem> firstRoot = editor.rootItem();
    QPointer<QQmlEngine> firstEngine = editor.engine();

    // Two changes 50 ms apart reload once, not before 100 ms after the second. On a loaded machine
    // the gap or the wait can outgrow the 100 ms quiet time, and then two loads are right: such a
    // round is waited out and the burst made again.
    bool timed = false;
    // The first write differs from round to round (width 120 to 124) and the second is the same
    // each time, so the final size is 140 x 90 whichever round counted.
    for (int round = 0; round < 5 && !timed; ++round) {
        const qsizetype before = loads.count();
        QElapsedTimer burst;
        burst.start();
        qml.write("Watched.qml",
                  QString("import QtQuick\nItem { width: %1; height: 80 }\n").arg(120 + round).toUtf8());
        processFor(50);
        qml.write("Watched.qml", "import QtQuick\nItem { width: 140; height: 90 }\n");
        // The clock started before the first write and is read after the second, so the gap is
        // never shorter than the real distance between the two changes.
        const qint64 gap = burst.elapsed();
        QElapsedTimer wait;
        wait.start();
        processFor(60);
        const bool quietSoFar = loads.count() == before;
        // A gap of 55 ms and a wait of 62 ms count: both lie inside the quiet time, so no load may
        // have happened yet. A gap of 75 ms or a wait of 97 ms proves nothing, and the round is
        // repeated.
        const bool inTime = gap < 70 && wait.elapsed() < 95;
        ASSERT_TRUE(processUntil([&] { return loads.count() > before; }, 2000));
        // Leaves time for a wrong second load to show up. It also runs for rounds that don't
        // count, so that a late load can't fall into the next round's count.
        processFor(400);
        if (!inTime) continue;
        timed = true;
        EXPECT_TRUE(quietSoFar);
        EXPECT_EQ(loads.count(), before + 1);
    }
    EXPECT_TRUE(timed) << "no burst could be timed in five rounds";
    EXPECT_EQ(editor.size(), (UIA::Size{140, 90}));
    // Every load has an engine of its own; the old root and engine go through the event loop.
    EXPECT_NE(editor.engine(), nullptr);
    EXPECT_NE(editor.engine(), firstEngine.data());
    EXPECT_TRUE(processUntil([&] { return firstRoot.isNull() && firstEngine.isNull(); }));
}

// Qt takes a plain function pointer as message handler, so the lambda below can't capture anything
// and reaches the test's list through these two variables.
QtMessageHandler previousHandler = nullptr;
QStringList* capturedWarnings = nullptr;

TEST_F(EditorQtXcb, AWatchedUrlThatIsNotALocalFileIsLoggedAndSkipped) {
    const QUrl url = qml.write("Plain.qml", "import QtQuick\nItem { width: 10; height: 10 }\n");
    // Two watched entries that can't be watched, a remote address and an empty URL. Only one
    // warning is expected, so the empty one is passed over silently.
    TestEditor editor(url, {QUrl("http://127.0.0.1:9/Plain.qml"), QUrl()});
    QStringList warnings;
    capturedWarnings = &warnings;
    previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && capturedWarnings != nullptr)
                capturedWarnings->append(QString("%1: %2").arg(context.category, text));
        });
    // The handler is installed for this call alone and put back before the comparison, so later
    // messages neither reach the local list nor get lost.
    editor.open();
    qInstallMessageHandler(previousHandler);
    capturedWarnings = nullptr;
    EXPECT_EQ(warnings, QStringList{"default: reloadOnChange=true specified but Url is not a local file."});
}

TEST_F(EditorQtXcb, TheParameterUnderAPointIsTheTopMostVisibleItemsAndHiddenItemsHideTheirChildren) {
    TestEditor editor(qml.write("Parameters.qml", R"(import QtQuick
Item {
    width: 300; height: 200
    Item { x: 0; y: 0; width: 100; height: 100; property int automationParameter: 11 }
    Item { x: 50; y: 50; width: 100; height: 100; property int automationParameter: 12 }
    Item {
        x: 200; y: 0; width: 100; height: 100; visible: false
        Item { width: 100; height: 100; property int automationParameter: 13 }
    }
    Item { x: 200; y: 120; width: 50; height: 50; property string automationParameter: "none" }
    Item {
        x: 0; y: 120; width: 100; height: 80
        Item { x: 10; y: 10; width: 20; height: 20; property int automationParameter: 14 }
    }
}
)"));
    // Without a loaded root there is nothing to search, and -1 stands for no parameter.
    EXPECT_EQ(editor.parameterAt(10, 10), -1);
    editor.open();
    ASSERT_NE(editor.rootItem(), nullptr);
    // Points are in the root's coordinates. The last nested item, for example, covers 10 to 30
    // across and 130 to 150 down, so (15, 135) hits it while (5, 125) meets only its parent.
    const struct {
        double x, y;
        int32_t parameter;
    } cases[] = {
        {10, 10, 11},   // only the first
        {75, 75, 12},   // both: the later sibling is on top
        {160, 160, -1}, // beside both
        {250, 50, -1},  // the invisible item's child is not searched
        {220, 130, -1}, // a value that is no number
        {15, 135, 14},  // a child of an item without the property
        {5, 125, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor.parameterAt(c.x, c.y), c.parameter) << c.x << ", " << c.y;
}

TEST_F(EditorQtXcb, OnlyClientSizeChangesOfMoreThanOnePixelReachTheEditorAndASecondCloseDetachesNothing) {
    auto* editor = new TestEditor(qml.write("Root.qml", scaledRoot));
    HostWindow window(editor);
    ASSERT_TRUE(window.createImpl(EditorTest::positionOnly(10, 10)));
    window.show(true);
    ASSERT_TRUE(processUntil([&] { return window.getSize(true) == UIA::Size{600, 450}; }));
    processFor(100);
    UIA::SizeStateEventData state;
    // Sent by hand to bring the editor up to date with 600 x 450, the size from which the steps
    // below are counted. What it hands on is then cleared.
    window.onEvent(UIA::EventId::sizeState, &state);
    editor->handedSizes.clear();

    // A reported step is more than one pixel away both from the last reported size and from the
    // step before: 603 is 3 from 600 and 2 from 601, and 453 is 3 from 450 and 2 from 451. The
    // other two steps move by a single pixel.
    const struct {
        UIA::Size client;
        bool reported;
    } steps[] = {{{601, 450}, false}, {{603, 450}, true}, {{603, 451}, false}, {{603, 453}, true}};
    for (const auto& step : steps) {
        window.setSize(step.client, true);
        ASSERT_TRUE(processUntil([&] { return window.getSize(true) == step.client; }));
        // Drops whatever was handed over during the wait, so only the event sent on the next line
        // is judged.
        editor->handedSizes.clear();
        window.onEvent(UIA::EventId::sizeState, &state);
        EXPECT_EQ(!editor->handedSizes.empty(), step.reported)
            << step.client.width << " x " << step.client.height;
    }

    EXPECT_TRUE(window.editorIsShown());
    window.onEvent(UIA::EventId::windowDestroyed, &state);
    EXPECT_EQ(editor->closes, 1);
    EXPECT_FALSE(window.editorIsShown());
    // The view goes through the event loop rather than with the close call, so it needs a wait.
    // The outcome is checked on the next line.
    processUntil([&] { return editor->quickWindow() == nullptr; });
    EXPECT_EQ(editor->quickWindow(), nullptr);
    window.onEvent(UIA::EventId::windowDestroyed, &state);
    EXPECT_EQ(editor->closes, 1);
}

TEST_F(EditorQtXcb, TheQmlSideReachesTheEditorThroughItsInitialPropertyAndMetaObject) {
    TestEditor editor(qml.write("Bound.qml", R"(import QtQuick
Item {
    property QtObject editor
    width: 200; height: 100
    property size seen: editor ? editor.size : Qt.size(0, 0)
    property string kind: editor ? editor.toString() : ""
}
)"));
    // TestEditor declares no meta object of its own, so the one of its base class is reported.
    EXPECT_STREQ(editor.metaObject()->className(), "OV::AB::EditorQt");
    // qt_metacast returns an untyped address. The static_cast gives the address of the Editor
    // part, which need not be that of the whole object.
    EXPECT_EQ(editor.qt_metacast("Editor"), static_cast<AB::Editor*>(&editor));
    editor.open();
    ASSERT_NE(editor.rootItem(), nullptr);
    EXPECT_EQ(editor.rootItem()->property("editor").value<QObject*>(), &editor);
    // The binding was evaluated with the initial property in place. After the write below it must
    // follow to 250 x 120, which it does only if the size property notifies.
    EXPECT_EQ(editor.rootItem()->property("seen").toSize(), QSize(200, 100));
    EXPECT_TRUE(editor.rootItem()->property("kind").toString().startsWith("OV::AB::EditorQt"));
    // Writes from the QML side go through setSize.
    QSignalSpy sizes(&editor, &AB::EditorQt::sizeChanged);
    EXPECT_TRUE(editor.setProperty("size", QSize(250, 120)));
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(editor.rootItem()->property("seen").toSize(), QSize(250, 120));
}

// The file itself is valid, so the load completes. With no item to show, there is no root item, no
// parameter to find and nothing below the view's content item.
TEST_F(EditorQtXcb, ARootThatIsNoQuickItemLoadsButShowsNothing) {
    TestEditor editor(qml.write("Object.qml", "import QtQml\nQtObject { property int answer: 42 }\n"));
    QSignalSpy loads(&editor, &AB::EditorQt::onQMLLoadComplete);
    editor.open();
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(editor.rootItem(), nullptr);
    EXPECT_EQ(editor.parameterAt(0, 0), -1);
    ASSERT_NE(editor.quickWindow(), nullptr);
    EXPECT_TRUE(editor.quickWindow()->contentItem()->childItems().isEmpty());
}

TEST_F(EditorQtXcb, SizeQueriesAndTheKeyboardGrabWithAndWithoutAView) {
    auto* editor = new TestEditor(qml.write("Root.qml", scaledRoot));
    HostWindow window(editor);
    // Before the view: the defaults, and no grab to turn on.
    UIA::SizeLimitsEventData limits;
    EXPECT_TRUE(window.onEvent(UIA::EventId::sizeLimits, &limits));
    EXPECT_EQ(limits.flags, UIA::SizeLimitsEventData::hasMinimum | UIA::SizeLimitsEventData::hasMaximum);
    EXPECT_EQ((UIA::Size{limits.minWidth, limits.minHeight}), (UIA::Size{10, 10}));
    EXPECT_EQ((UIA::Size{limits.maxWidth, limits.maxHeight}), (UIA::Size{10000, 10000}));
    QSignalSpy grabs(editor, &AB::EditorQt::keyboardGrabEnabledChanged);
    window.setFocus(true);
    EXPECT_EQ(grabs.count(), 0);
    EXPECT_FALSE(editor->keyboardGrabEnabled());

    ASSERT_TRUE(window.createImpl(EditorTest::positionOnly(10, 10)));
    ASSERT_NE(editor->quickWindow(), nullptr);
    editor->quickWindow()->setMinimumSize(QSize(120, 90));
    editor->quickWindow()->setMaximumSize(QSize(1500, 1200));
    // Clears the defaults from the first query, so the limits checked next must have been filled
    // in anew from the view.
    limits = {};
    EXPECT_TRUE(window.onEvent(UIA::EventId::sizeLimits, &limits));
    EXPECT_EQ((UIA::Size{limits.minWidth, limits.minHeight}), (UIA::Size{120, 90}));
    EXPECT_EQ((UIA::Size{limits.maxWidth, limits.maxHeight}), (UIA::Size{1500, 1200}));
    UIA::SizeEventData preferred;
    EXPECT_TRUE(window.onEvent(UIA::EventId::preferredSize, &preferred));
    EXPECT_EQ((UIA::Size{preferred.width, preferred.height}), (UIA::Size{600, 450}));

    // A focus request of the content turns the grab on; losing the focus leaves it.
    window.setFocus(true);
    ASSERT_EQ(grabs.count(), 1);
    EXPECT_TRUE(grabs.front().front().toBool());
    EXPECT_TRUE(editor->keyboardGrabEnabled());
    EXPECT_TRUE(editor->property("keyboardGrabEnabled").toBool());
    window.setFocus(false);
    EXPECT_EQ(grabs.count(), 1);
    window.implementation()->destroyWindow();
}

} // namespace
