// Pixels of the editor's windows for the GUI tests: a grab once the window has stopped changing, how
// many pixels two pictures differ in, a picture with every pixel doubled, and a grab kept beside the
// test's temporary files to look at. Test main thread only.
#pragma once

#include <QImage>
#include <QRect>

#include <string>

namespace OV::TESTING {

// Kept for a look: $OV_TEST_TMP/<name>.png (the name may hold sub-folders, made as needed); the
// system's temporary folder without OV_TEST_TMP.
void keep(const QImage& image, const std::string& name);
// The window's pixels once two grabs 100 ms apart are the same and the window holds the area (at most
// five seconds of waiting), cut to the area.
QImage settledGrab(unsigned long windowId, QRect area);
// Pixels whose colours differ, alpha ignored; -1 for pictures of different sizes.
int differing(const QImage& a, const QImage& b);
// Twice as wide and high, each pixel a 2 x 2 square: what 200 % must show of a 100 % picture.
QImage doubled(const QImage& image);

} // namespace OV::TESTING
