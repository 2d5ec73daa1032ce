// The Qt widgets' style sheet: it parses, its type follows the view size, and a menu painted with it
// shows the art's palette.
#include "app/shell/QtLook_HALVION.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace OV::HALVION {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "app_shell_tests";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept for the whole run, as the program keeps its own: Qt's font caches outlive a destroyed one.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::string warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) warnings += text.toStdString() + "\n";
}

TEST(QtLookTest, TheSheetParsesAndAMenuTakesThePalettesColoursAndTheViewSizesType) {
    QApplication& app = application();
    struct Case {
        int32_t percent;
        int pixelSize;
    };
    // The label size of the art (11 pixels) at each view size, rounded.
    for (const Case c : {Case{100, 11}, Case{125, 14}, Case{200, 22}}) {
        const QString sheet = QtLook::styleSheet(c.percent);
        EXPECT_FALSE(sheet.contains('%')) << c.percent << ": a placeholder is left";
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QtLook::apply(c.percent);
        QMenu menu;
        menu.addAction("New Sound");
        menu.addSeparator();
        menu.addAction("Exit")->setEnabled(false);
        menu.ensurePolished();
        menu.adjustSize();
        const QImage shot = menu.grab().toImage();
        qInstallMessageHandler(previous);
        EXPECT_EQ(warnings, "") << c.percent;
        EXPECT_EQ(app.styleSheet(), sheet);
        EXPECT_EQ(menu.font().pixelSize(), c.pixelSize) << c.percent;
        ASSERT_FALSE(shot.isNull());
        // Beside the entries' text: the panel colour.
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() / 2)).name(), QtLook::colour("panel"))
            << c.percent;
    }
}

TEST(QtLookTest, ColoursFollowTheirKeysAndUnknownKeysAreEmpty) {
    EXPECT_EQ(QtLook::colour("panel"), "#2b2f36");
    EXPECT_EQ(QtLook::colour("text-on"), QtLook::colour("panel-dark")) << "a key naming another";
    EXPECT_EQ(QtLook::colour("no-such-key"), "");
    EXPECT_EQ(QtLook::measure("type-size"), 11.0);
    EXPECT_EQ(QtLook::measure("no-such-key"), 0.0);
}

} // namespace
} // namespace OV::HALVION
