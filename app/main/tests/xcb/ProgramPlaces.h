// What the program tests find on the screen: the program's windows by their titles, and the places of
// the forms (their records in resources/gui/forms) in the main window at a view size.
#pragma once

#include "ProgramRun.h"

#include <QPoint>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace OV::APPTEST {

inline constexpr const char* mainTitle = "Halvion - Orvalis";
inline constexpr const char* dialogTitle = "Audio and MIDI Settings";

inline bool isDialog(const WindowInfo& w) {
    return w.title == dialogTitle;
}
// The program's message boxes carry its name.
inline bool isMessageBox(const WindowInfo& w) {
    return w.title == "Halvion" && w.width > 200 && w.height < 300;
}
inline bool isMainWindow(const WindowInfo& w) {
    return w.title == mainTitle;
}

// The size of a form as its record gives it ("size W H").
inline QSize recordedFormSize(const char* file) {
    std::ifstream in(std::filesystem::path(OV_FORMS_DIR) / file);
    for (std::string line; std::getline(in, line);) {
        int width = 0, height = 0;
        if (std::sscanf(line.c_str(), "size %d %d", &width, &height) == 2) return {width, height};
    }
    return {};
}
// The editor below the menu bar on the synthesizer's page: the header over the main form.
inline QSize synthPageSize() {
    const QSize header = recordedFormSize("IDF_HALVION_HEADER_SUB.txt");
    const QSize main = recordedFormSize("IDF_HALVION_MAIN_FORM.txt");
    return {std::max(header.width(), main.width()), header.height() + main.height()};
}
inline int percentOf(int pixels, int percent) {
    return int(std::lround(pixels * percent / 100.0));
}
// A point of the forms' own pixels in the main window at a view size: the menu bar's height is what
// the window has above the editor.
inline QPoint editorPoint(const WindowInfo& window, QPoint form, int percent) {
    const int bar = window.height - percentOf(synthPageSize().height(), percent);
    return {percentOf(form.x(), percent), bar + percentOf(form.y(), percent)};
}

} // namespace OV::APPTEST
