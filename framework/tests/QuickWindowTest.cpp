// The Quick window (focus tracking and key rules), the native parent binding, the compiled-in QML root,
// local QML modules and the idle flush of deferred deletions, on Qt Quick's software renderer
// (offscreen).
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DeferredDeletes_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/LocalQmlModules_UIA.h"
#include "framework/NativeParentBinding_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/HybridTestSupport.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace OV::UIA;
using UiaTest::TestHybridItem;

// Counts the requests for the system's keyboard focus.
class CountingQuickWindow : public ov::qt::QuickWindow {
public:
    int nativeFocusRequests = 0;
    using QuickWindow::keyPressEvent;
    using QuickWindow::keyReleaseEvent;

protected:
    void takeNativeFocus() override {
        ++nativeFocusRequests;
        QuickWindow::takeNativeFocus();
    }
};

std::unique_ptr<QQuickItem> makeTextInput(QQmlEngine& engine, QQuickItem* parent) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nTextInput { width: 50; height: 20 }", QUrl());
    auto* item = qobject_cast<QQuickItem*>(component.create());
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (item != nullptr) item->setParentItem(parent);
    return std::unique_ptr<QQuickItem>(item);
}

// The modifiers as X gives them: the state before the event (Qt's event adds or drops a modifier key's
// own bit).
QKeyEvent key(QEvent::Type type, int qtKey, quint32 scanCode, quint32 keysym, const QString& text = {},
              Qt::KeyboardModifiers before = Qt::NoModifier) {
    return QKeyEvent(type, qtKey, before, scanCode, keysym, 0, text);
}

class QuickWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(UiaTest::processUntil([&] { return window.isExposed(); }));
        first = new TestHybridItem(window.contentItem());
        second = new TestHybridItem(window.contentItem());
        text = makeTextInput(engine, window.contentItem());
        ASSERT_NE(text, nullptr);
        window.contentItem()->forceActiveFocus();
        // From here on as if no Qt item had had the focus.
        window.setItemFocus(false, false);
        window.nativeFocusRequests = 0;
        first->events.clear();
        second->events.clear();
    }
    void TearDown() override {
        text.reset();
        delete first;
        delete second;
    }

    CountingQuickWindow window;
    QQmlEngine engine;
    TestHybridItem* first = nullptr;
    TestHybridItem* second = nullptr;
    std::unique_ptr<QQuickItem> text;
};

TEST_F(QuickWindowFixture, HybridItemsTakeTheSystemFocusOnlyWhenNoQtItemHadItOtherItemsEveryTime) {
    struct Step {
        const char* to;
        int requests;
    };
    const Step steps[] = {{"first", 1}, {"second", 1}, {"text", 2}, {"first", 2}, {"text", 3}, {"second", 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to);
        QQuickItem* target = std::string(step.to) == "first"    ? static_cast<QQuickItem*>(first)
                             : std::string(step.to) == "second" ? static_cast<QQuickItem*>(second)
                                                                : text.get();
        target->forceActiveFocus();
        EXPECT_EQ(window.activeFocusItem(), target);
        EXPECT_EQ(window.nativeFocusRequests, step.requests);
        EXPECT_TRUE(window.itemFocus());
    }
    // The hybrid items' class chain names them.
    EXPECT_NE(std::string(first->metaObject()->className()).find("HybridItem"), std::string::npos);
    // No focus item: the flag drops.
    window.contentItem()->setFocus(false);
    second->setFocus(false);
    if (window.activeFocusItem() == nullptr) {
        EXPECT_FALSE(window.itemFocus());
    }
    window.setItemFocus(false, false);
    EXPECT_FALSE(window.itemFocus());
    // Without a platform window there is no system focus to take.
    CountingQuickWindow bare;
    bare.setItemFocus(true, true);
    EXPECT_EQ(bare.nativeFocusRequests, 0);
    EXPECT_TRUE(bare.itemFocus());
}

TEST_F(QuickWindowFixture, KeysReachQtItemsOnlyWhileOneHasTheFocusAndModifierKeysStayIgnored) {
    // Only the content item has the focus: ignored without delivery.
    QKeyEvent letter = key(QEvent::KeyPress, Qt::Key_A, 38, 0x61, "a");
    window.setItemFocus(false, false);
    window.keyPressEvent(&letter);
    EXPECT_FALSE(letter.isAccepted());
    EXPECT_TRUE(first->events.empty());
    EXPECT_TRUE(isQtInputActive());

    first->forceActiveFocus();
    first->events.clear();
    first->handled = [](uint32_t) { return true; };
    QKeyEvent taken = key(QEvent::KeyPress, Qt::Key_A, 38, 0x61, "a");
    window.keyPressEvent(&taken);
    EXPECT_TRUE(taken.isAccepted());
    ASSERT_EQ(first->ids(), std::vector<uint32_t>{1100});

    // Shift reaches the item and is handled there, yet the window marks it ignored.
    QKeyEvent shift = key(QEvent::KeyPress, Qt::Key_Shift, 50, 0xffe1);
    window.keyPressEvent(&shift);
    EXPECT_EQ(first->ids(), (std::vector<uint32_t>{1100, 1103}));
    EXPECT_FALSE(shift.isAccepted());
    // The release of a modifier key keeps Qt's answer.
    QKeyEvent shiftUp = key(QEvent::KeyRelease, Qt::Key_Shift, 50, 0xffe1, {}, Qt::ShiftModifier);
    window.keyReleaseEvent(&shiftUp);
    EXPECT_TRUE(shiftUp.isAccepted());
    EXPECT_EQ(first->ids().back(), 1101u);
    // Qt keeps the modifiers of the last key press it delivered as the application's state: a plain key
    // leaves it clear for the tests that follow.
    QKeyEvent plain = key(QEvent::KeyPress, Qt::Key_A, 38, 0x61, "a");
    window.keyPressEvent(&plain);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}

TEST(QmlRoot, TheCompiledInMainQmlIs136BytesWithCrLfAndLoads) {
    QFile file(":/Halvion/qml/Main.qml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 136);
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    EXPECT_EQ(bytes.count('\r'), bytes.count('\n'));
    EXPECT_TRUE(bytes.startsWith("import QtQuick\r\n"));
    EXPECT_TRUE(bytes.contains("hybrid item replaces the root item of the scene"));

    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl("qrc:///Halvion/qml/Main.qml"));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    EXPECT_NE(qobject_cast<QQuickItem*>(root.get()), nullptr);
    // The document's own type, directly over Qt Quick's plain item.
    ASSERT_NE(root->metaObject()->superClass(), nullptr);
    EXPECT_STREQ(root->metaObject()->superClass()->className(), "QQuickItem");
    EXPECT_EQ(qmlContext(root.get())->nameForObject(root.get()), "root");
    EXPECT_TRUE(root->children().isEmpty());
}

// A folder for OV_QML_MODULES_DIR with the metadata file, the file lists and a module's local folder.
class LocalModulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        local = root + "/F";
        QDir().mkpath(local + "/views");
        QDir().mkpath(root + "/qml_files");
        previousDir = qgetenv(ov::qt::qmlModulesDirVariable);
        qputenv(ov::qt::qmlModulesDirVariable, root.toLocal8Bit());
    }
    void TearDown() override {
        if (previousDir.isEmpty())
            qunsetenv(ov::qt::qmlModulesDirVariable);
        else
            qputenv(ov::qt::qmlModulesDirVariable, previousDir);
    }
    void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir dir;
    QString root, local;
    QByteArray previousDir;
};

TEST_F(LocalModulesFixture, TheInterceptorMapsResourceFilesToLocalFiles) {
    write(root + "/ov_local_qml_module_metadata", ("Short qml/short\n\nEditor qml/editor " + local +
                                                   " extra\r\n   \nOther /qml/other/ " + local + "\n")
                                                      .toUtf8());
    write(root + "/qml_files/Editor", "Main.qml\n  \nviews/A.qml A.qml\n");
    write(root + "/qml_files/Other", "Main.qml\n");
    ov::qt::LocalQmlModules modules;
    // The two-field line is skipped.
    EXPECT_EQ(modules.keys(), (QStringList{"Editor", "Other"}));
    QQmlAbstractUrlInterceptor* editor = modules.value("Editor")->interceptor();
    ASSERT_NE(editor, nullptr);
    using T = QQmlAbstractUrlInterceptor;
    struct Case {
        QUrl in;
        T::DataType type;
        QUrl out;
    };
    const Case cases[] = {
        {QUrl("qrc:/qml/editor/Main.qml"), T::QmlFile, QUrl::fromLocalFile(local + "/Main.qml")},
        {QUrl("qrc:///qml/editor/Main.qml"), T::QmlFile, QUrl::fromLocalFile(local + "/Main.qml")},
        {QUrl("qrc:/qml/editor/A.qml"), T::QmlFile, QUrl::fromLocalFile(local + "/views/A.qml")},
        {QUrl("qrc:/qml/editor/views/A.qml"), T::QmlFile, QUrl("qrc:/qml/editor/views/A.qml")},
        {QUrl("qrc:/qml/editor/Main.qml"), T::JavaScriptFile, QUrl("qrc:/qml/editor/Main.qml")},
        {QUrl("qrc:/qml/editor/Main.qml"), T::QmldirFile, QUrl("qrc:/qml/editor/Main.qml")},
        {QUrl("qrc:/qml/other/Main.qml"), T::QmlFile, QUrl("qrc:/qml/other/Main.qml")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor->intercept(c.in, c.type), c.out) << c.in.toString().toStdString() << " " << c.type;
    EXPECT_EQ(modules.value("Other")->interceptor()->intercept(QUrl("qrc:/qml/other/Main.qml"), T::QmlFile),
              QUrl::fromLocalFile(local + "/Main.qml"));
    EXPECT_EQ(modules.value("Editor")->parent(), &modules);
}

TEST_F(LocalModulesFixture, ASecondLineOfTheSameNameReplacesTheFirst) {
    write(root + "/ov_local_qml_module_metadata",
          ("Editor qml/first " + local + "\nEditor qml/second " + local + "\n").toUtf8());
    write(root + "/qml_files/Editor", "Main.qml\n");
    ov::qt::LocalQmlModules modules;
    ASSERT_EQ(modules.size(), 1);
    QQmlAbstractUrlInterceptor* editor = modules.value("Editor")->interceptor();
    EXPECT_EQ(editor->intercept(QUrl("qrc:/qml/second/Main.qml"), QQmlAbstractUrlInterceptor::QmlFile),
              QUrl::fromLocalFile(local + "/Main.qml"));
    EXPECT_EQ(editor->intercept(QUrl("qrc:/qml/first/Main.qml"), QQmlAbstractUrlInterceptor::QmlFile),
              QUrl("qrc:/qml/first/Main.qml"));
    // The older module stays a child.
    EXPECT_EQ(modules.findChildren<ov::qt::LocalQmlModule*>().size(), 2);
}

TEST_F(LocalModulesFixture, TheEngineLoadsTheLocalFileAndAChangeIsReported) {
    write(root + "/ov_local_qml_module_metadata", ("Editor qml/editor " + local + "\n").toUtf8());
    write(root + "/qml_files/Editor", "Main.qml\n");
    write(local + "/Main.qml", "import QtQuick\nItem { objectName: \"local\" }\n");
    ov::qt::LocalQmlModules modules;
    ASSERT_TRUE(modules.contains("Editor"));
    QQmlEngine engine;
    engine.addUrlInterceptor(modules.value("Editor")->interceptor());
    QQmlComponent component(&engine, QUrl("qrc:/qml/editor/Main.qml"));
    std::unique_ptr<QObject> item(component.create());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(item->objectName(), "local");
    engine.removeUrlInterceptor(modules.value("Editor")->interceptor());

    QSignalSpy all(&modules, &ov::qt::LocalQmlModules::sourceChanged);
    QSignalSpy one(modules.value("Editor"), &ov::qt::LocalQmlModule::sourceChanged);
    write(local + "/Main.qml", "import QtQuick\nItem { objectName: \"changed\" }\n");
    EXPECT_TRUE(UiaTest::processUntil([&] { return all.count() > 0 && one.count() > 0; }));
}

TEST_F(LocalModulesFixture, NothingIsReadWithoutTheSwitchNotEvenFromTheCurrentFolder) {
    write(root + "/ov_local_qml_module_metadata", ("Editor qml/editor " + local + "\n").toUtf8());
    write(root + "/qml_files/Editor", "Main.qml\n");
    qunsetenv(ov::qt::qmlModulesDirVariable);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    ov::qt::LocalQmlModules modules;
    QDir::setCurrent(previous);
    EXPECT_TRUE(modules.isEmpty());
    EXPECT_TRUE(ov::qt::resolveLocalPath("ov_local_qml_module_metadata").isEmpty());
    // A missing file reads as no lines.
    EXPECT_TRUE(ov::qt::readTextLines(root + "/missing").isEmpty());
    EXPECT_EQ(ov::qt::readTextLines(root + "/qml_files/Editor"), QStringList{"Main.qml"});
}

// Qt deletes deferred objects only from its own loop; the idle flush does it while tests (or the program
// before its loop) drive the events themselves. In a process of its own: the flush stays connected.
TEST(DeferredDeletes, DISABLED_FlushedWhenIdle) {
    QPointer<QObject> early = new QObject;
    early->deleteLater();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(early.isNull()) << "Qt deleted it without the flush";
    // The framework's start connects it; a second call adds nothing.
    ASSERT_TRUE(Init_UIA());
    ov::qt::flushDeferredDeletesWhenIdle();
    // The flush runs when the thread is about to wait: a timer wakes it again.
    QTimer::singleShot(20, [] {});
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(early.isNull());
}

TEST(DeferredDeletes, FlushedWhenIdleInAProcessOfItsOwn) {
    UiaTest::runInOwnProcess("DeferredDeletes.DISABLED_FlushedWhenIdle", {});
}

// The binding needs a density other than 1: a process of its own at QT_SCALE_FACTOR=1.5.
TEST(NativeParentBinding, DISABLED_TheParentFollowsTheChildInPixels) {
    ASSERT_TRUE(Init_UIA());
    UiaTest::RecordingWindow<Window> parent;
    ASSERT_TRUE(parent.createImpl(UiaTest::clientWindow(0, 0, 100, 100)));
    parent.show(true);
    QWindow* surface = parent.implementation()->nativeHandle();
    ASSERT_NE(surface, nullptr);
    ASSERT_DOUBLE_EQ(surface->devicePixelRatio(), 1.5);

    QPointer<ov::qt::QuickWindow> child = new ov::qt::QuickWindow;
    ov::qt::NativeParentBinding binding;
    binding.attach(surface->winId(), child, true);
    // One of this program's windows: no foreign wrapper.
    EXPECT_FALSE(binding.parentIsForeign());
    EXPECT_EQ(child->parent(), surface);
    EXPECT_TRUE(child->isVisible());
    // Qt reports the child's new size through its event queue.
    auto parentSize = [&] { return parent.implementation()->getSizePhysical(true); };
    child->resize(400, 300);
    EXPECT_TRUE(UiaTest::processUntil([&] { return parentSize() == Size{600, 450}; }, 2000));
    child->resize(200, 100);
    EXPECT_TRUE(UiaTest::processUntil([&] { return parentSize() == Size{300, 150}; }, 2000));

    // Out again: the child lives on in a placeholder, and no longer drives the parent.
    binding.detach();
    ASSERT_FALSE(child.isNull());
    EXPECT_NE(child->parent(), surface);
    EXPECT_NE(child->parent(), nullptr);
    child->resize(50, 50);
    UiaTest::processUntil([&] { return child->width() == 50; }, 2000);
    UiaTest::processFor(50);
    EXPECT_EQ(parentSize(), (Size{300, 150}));

    // A plain Qt window as parent is resized in its own units.
    QWindow plain;
    plain.resize(10, 10);
    plain.create();
    binding.attach(plain.winId(), child, true);
    child->resize(400, 300);
    EXPECT_TRUE(UiaTest::processUntil([&] { return plain.size() == QSize(400, 300); }, 2000));
    binding.detach();
    delete child;
}

TEST(NativeParentBinding, TheParentFollowsTheChildInPixelsAtScale1_5) {
    UiaTest::runInOwnProcess("NativeParentBinding.DISABLED_TheParentFollowsTheChildInPixels",
                             {{"QT_SCALE_FACTOR", "1.5"}});
}

} // namespace
