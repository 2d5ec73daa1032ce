// The clipboard and drags on a real X server: what our formats put on the clipboard is what xclip reads,
// what xclip offers is what our formats read, and a drag that xdotool drives from one framework window
// to another reaches both ends. The Qt loop keeps running while the tools talk to the server, since the
// selection owner must answer them.
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/DropSource_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/TransferData_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace OV::UIA;
using UiaTest::processFor;
using UiaTest::processUntil;
using UiaTest::RecordingWindow;

// Runs a tool to its end while the loop runs; answers its standard output.
QByteArray runWhileSpinning(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    EXPECT_TRUE(processUntil([&] { return process.state() == QProcess::NotRunning; }, 20000))
        << program.toStdString() << " " << arguments.join(' ').toStdString();
    return process.readAllStandardOutput();
}

// xclip owning the clipboard with the given bytes under a target, until it is stopped (it stays in the
// foreground with -quiet, so it is ours to end).
class XclipOffer {
public:
    XclipOffer(const QString& target, const QByteArray& bytes) {
        process_.start("xclip", {"-quiet", "-i", "-selection", "clipboard", "-t", target});
        EXPECT_TRUE(process_.waitForStarted(10000));
        process_.write(bytes);
        process_.closeWriteChannel();
    }
    ~XclipOffer() {
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

class ClipboardXcb : public testing::Test {
protected:
    void SetUp() override {
        markQtInput();
        setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    }
};

TEST_F(ClipboardXcb, TextGoesToXclipAndBack) {
    const std::string text = "Halvion \xE2\x80\x94 Pad \xE2\x9C\x93 \xF0\x9D\x84\x9E";
    TextClipBoardFormat(text).writeToClipBoard();
    EXPECT_EQ(runWhileSpinning("xclip", {"-o", "-selection", "clipboard"}).toStdString(), text);
    EXPECT_EQ(runWhileSpinning("xclip", {"-o", "-selection", "clipboard", "-t", "text/plain"}).toStdString(),
              text);

    const std::string offered = "from xclip \xC3\xBC";
    XclipOffer offer("UTF8_STRING", QByteArray::fromStdString(offered));
    TextClipBoardFormat read;
    EXPECT_TRUE(processUntil([&] { return read.readFromClipBoard() && read.text() == offered; }, 10000))
        << read.text();
}

TEST_F(ClipboardXcb, AFileListGoesThroughTheUriList) {
    FileListClipBoardFormat({"/srv/sounds/pad one.wav", "/srv/\xC3\xBC.wav"}).writeToClipBoard();
    const QByteArray uriList =
        runWhileSpinning("xclip", {"-o", "-selection", "clipboard", "-t", "text/uri-list"});
    QList<QUrl> urls;
    for (const QByteArray& line : uriList.split('\n'))
        if (!line.trimmed().isEmpty()) urls.append(QUrl(QString::fromUtf8(line.trimmed())));
    ASSERT_EQ(urls.size(), 2) << uriList.toStdString();
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), "/srv/sounds/pad one.wav");
    EXPECT_EQ(urls[1].toLocalFile().toStdString(), "/srv/\xC3\xBC.wav");

    XclipOffer offer("text/uri-list", "https://example.org/sound.wav\r\nfile:///srv/other%20sound.wav\r\n");
    FileListClipBoardFormat read;
    EXPECT_TRUE(processUntil([&] { return read.readFromClipBoard() && read.paths().size() == 1; }, 10000));
    EXPECT_EQ(read.paths(), std::vector<std::filesystem::path>{"/srv/other sound.wav"});
}

struct Row : DragDropData {
    Row() { typeId = dragDropTypeId("xcb test row"); }
};

TEST_F(ClipboardXcb, InternalBytesFromAnotherProgramNameNoObject) {
    const QString name = DETAIL::internalFormatHandle(true).name();
    auto row = std::make_shared<Row>();
    const uint64_t type = row->typeId;
    const uint64_t address = reinterpret_cast<uintptr_t>(row.get());
    { const InternalClipBoardFormat drag(row, 0x7000); }

    const auto bigEndian = [](uint64_t object, uint64_t window) {
        QByteArray bytes(16, '\0');
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<char>(object >> (56 - 8 * i));
            bytes[8 + i] = static_cast<char>(window >> (56 - 8 * i));
        }
        return bytes;
    };
    // Small numbers, the live object's address from another drag's window, and the bytes of nothing.
    const QByteArray offers[] = {bigEndian(1, 2), bigEndian(address, 0), bigEndian(address + 16, 0x7000),
                                 QByteArray(16, '\xFF')};
    for (const QByteArray& bytes : offers) {
        XclipOffer offer(name, bytes);
        InternalClipBoardFormat read;
        ASSERT_TRUE(processUntil(
            [&] {
                return read.readFromClipBoard() &&
                       QGuiApplication::clipboard()->mimeData()->data(name) == bytes;
            },
            10000));
        TransferData transfer(QGuiApplication::clipboard()->mimeData());
        DragOverEventData event;
        event.data = &transfer;
        EXPECT_EQ(getDragObject(&event, &type), nullptr) << bytes.toHex().toStdString();
        EXPECT_FALSE(hasDragObject(&event, &type));
    }
    DETAIL::setCurrentDragObject(nullptr);
}

class DragXcb : public testing::Test {
protected:
    void SetUp() override { setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>()); }
    // The two windows shown side by side, taking drops; start and end are their middles on the screen.
    static bool showSideBySide(RecordingWindow<Window>& source, RecordingWindow<Window>& target,
                               QPoint& start, QPoint& end) {
        if (!source.createImpl(UiaTest::clientWindow(100, 100, 200, 150, StyleFlag::acceptsDrops)) ||
            !target.createImpl(UiaTest::clientWindow(500, 100, 200, 150, StyleFlag::acceptsDrops)))
            return false;
        source.show(true);
        target.show(true);
        QWindow* from = source.implementation()->nativeHandle();
        QWindow* to = target.implementation()->nativeHandle();
        if (!processUntil([&] { return from->isExposed() && to->isExposed(); })) return false;
        processFor(200);
        start = from->mapToGlobal(QPoint(100, 75));
        end = to->mapToGlobal(QPoint(100, 75));
        return true;
    }
};

TEST_F(DragXcb, ADragFromOneWindowToAnotherReachesBothEnds) {
    UiaTest::ApplicationScope scope;
    std::vector<std::string> log;
    RecordingWindow<Window> source, target;
    source.onEventHook = [&](uint32_t id, EventData* data) {
        if (id == EventId::dragFinished)
            log.push_back("source 1304 effect " +
                          std::to_string(static_cast<DragFinishedEventData*>(data)->effect));
        return -1;
    };
    target.onEventHook = [&](uint32_t id, EventData* data) {
        if (id == EventId::dragOver) {
            auto* over = static_cast<DragOverEventData*>(data);
            over->chooseDropEffect(&target, DropEffect::copy | DropEffect::move);
            if (log.empty() || log.back() != "target 1300") log.push_back("target 1300");
            return 1;
        }
        if (id == EventId::drop) {
            log.push_back("target 1301");
            return 1;
        }
        if (id == EventId::dragLeave) log.push_back("target 1303");
        return -1;
    };
    QPoint start, end;
    ASSERT_TRUE(showSideBySide(source, target, start, end));

    // A drag without source window, and one that names the source window: the target's window is
    // another, so that drag is refused over it and ends with nothing accepted.
    struct Case {
        uint64_t sourceWindow;
        std::vector<std::string> log;
    } cases[] = {
        {0, {"target 1300", "target 1301", "target 1303", "source 1304 effect 2", "completion"}},
        {reinterpret_cast<uintptr_t>(static_cast<Window*>(&source)),
         {"source 1304 effect 128", "completion"}},
    };
    for (const Case& c : cases) {
        log.clear();
        runWhileSpinning("xdotool", {"mousemove", "--sync", QString::number(start.x()),
                                     QString::number(start.y()), "mousedown", "1"});
        processFor(200);
        // The pointer travels while the drag's own loop runs: out of the source, over the target, released.
        QProcess pointer;
        const QString script =
            QString("sleep 0.5; xdotool mousemove %1 %2; sleep 0.2; xdotool mousemove %3 %4; "
                    "sleep 0.3; xdotool mousemove %5 %6; sleep 0.3; xdotool mouseup 1")
                .arg(start.x() + 20)
                .arg(start.y())
                .arg(end.x())
                .arg(end.y())
                .arg(end.x() + 3)
                .arg(end.y() + 2);
        pointer.start("sh", {"-c", script});
        ASSERT_TRUE(pointer.waitForStarted(10000));
        // Should Qt miss the release, Escape ends the drag instead of the test hanging.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [] {
            QProcess::execute("xdotool", {"mouseup", "1", "key", "Escape"});
        });
        rescue.start(15000);

        Picture image;
        image.resize(24, 24, false);
        image.setHasAlpha(true);
        image.fill(0x80FF8000u);
        auto dragImage = std::make_shared<DragDropSupport::DragImage>();
        dragImage->picture = &image;
        auto row = std::make_shared<Row>();
        std::weak_ptr<DragDropData> watch = row;
        int completions = 0;
        DETAIL::startObjectDragFrom(&source, std::move(row), DropEffect::copy | DropEffect::move,
                                    c.sourceWindow, std::move(dragImage), [&] {
                                        ++completions;
                                        log.push_back("completion");
                                    });
        rescue.stop();
        pointer.waitForFinished(10000);

        EXPECT_EQ(log, c.log) << c.sourceWindow;
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(watch.expired());
        // The source never accepted its own drag: it answered its 1300s with false.
        EXPECT_EQ(source.count(EventId::drop), 0);
        processFor(100);
    }
}

TEST_F(DragXcb, EscapeCallsADragOffAndTheSourceHearsSixtyFour) {
    UiaTest::ApplicationScope scope;
    std::vector<uint32_t> ends;
    RecordingWindow<Window> source, target;
    source.onEventHook = [&](uint32_t id, EventData* data) {
        if (id == EventId::dragFinished) ends.push_back(static_cast<DragFinishedEventData*>(data)->effect);
        return -1;
    };
    // The target would take the data: only Escape keeps it from being dropped.
    target.onEventHook = [&](uint32_t id, EventData* data) {
        if (id != EventId::dragOver) return -1;
        static_cast<DragOverEventData*>(data)->chooseDropEffect(&target, DropEffect::copy | DropEffect::move);
        return 1;
    };
    QPoint start, end;
    ASSERT_TRUE(showSideBySide(source, target, start, end));
    runWhileSpinning("xdotool", {"mousemove", "--sync", QString::number(start.x()),
                                 QString::number(start.y()), "mousedown", "1"});
    processFor(200);
    // Over the target, Escape; the button goes up only after the drag has ended.
    QProcess pointer;
    pointer.start("sh",
                  {"-c", QString("sleep 0.5; xdotool mousemove %1 %2; sleep 0.3; xdotool mousemove %3 %4; "
                                 "sleep 0.4; xdotool key Escape; sleep 0.4; xdotool mouseup 1")
                             .arg(start.x() + 20)
                             .arg(start.y())
                             .arg(end.x())
                             .arg(end.y())});
    ASSERT_TRUE(pointer.waitForStarted(10000));
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] { QProcess::execute("xdotool", {"mouseup", "1"}); });
    rescue.start(15000);
    DETAIL::startObjectDragFrom(&source, std::make_shared<Row>(), DropEffect::copy | DropEffect::move, 0,
                                nullptr, nullptr);
    rescue.stop();
    pointer.waitForFinished(10000);
    EXPECT_EQ(ends, std::vector<uint32_t>{DropEffect::cancelled});
    EXPECT_EQ(target.count(EventId::drop), 0);
    processFor(100);
}

} // namespace
