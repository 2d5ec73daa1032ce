// Pixels of the editor's windows for the GUI tests.
#include "testing/editor/EditorScreen.h"

#include "framework/tests/UiaTestSupport.h"
#include "testing/GuiTestHarness.h"

#include <QDir>
#include <QFileInfo>

namespace OV::TESTING {

// Takes pictures of a window for the GUI tests and works on them as plain QImages. The functions
// share no state, so a picture from settledGrab can go to the others in any order.
void keep(const QImage& image, const std::string& name) {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base);
    const QString file = folder + "/" + QString::fromStdString(name) + ".png";
    QDir().mkpath(QFileInfo(file).path());
    image.save(file);
}

QImage settledGrab(unsigned long windowId, QRect area) {
    // Null until the first grab, so a picture counts as settled after two grabs at the earliest.
    QImage last;
    UiaTest::processUntil(
        [&] {
            const QImage now = grabWindow(windowId);
            // QRect's right() is the last column inside: an area 100 wide from x = 0 has right()
            // 99 and needs a grab 100 wide.
            const bool same = !last.isNull() && now == last && now.width() >= area.right() + 1 &&
                              now.height() >= area.bottom() + 1;
            last = now;
            UiaTest::processFor(100);
            return same;
        },
        5000);
    // After a timeout this is cut from the latest grab, settled or not.
    return last.copy(area);
}

int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
    return count;
}

QImage doubled(const QImage& image) {
    QImage out(image.width() * 2, image.height() * 2, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, image.pixel(x / 2, y / 2));
    return out;
}

} // namespace OV::TESTING
