// What the program tests find on the screen: the program's windows by their titles, and the places of
// the forms (their records in resources/gui/forms) in the main window at a view size.
#pragma once

#include "ProgramRun.h"

#include <QPoint>
#include <QSize>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// The header's File button and, in the forms' pixels, the entries of the menu it opens: the last one
// (Exit), "View Size..." and that one's "100%" and "200%".
inline constexpr QPoint headerFileButton{156, 20};
inline constexpr QPoint headerExitEntry{146, 183};
inline constexpr QPoint headerViewSizeEntry{148, 147};
inline constexpr QPoint viewSize100Entry{283, 162};
inline constexpr QPoint viewSize200Entry{283, 207};

// The header's File > "View Size..." opened at a view size, as a user goes, each step once the menu
// before it shows, and the pointer on the sub-menu's entry: where to click to choose it.
inline QPoint pointToViewSizeEntry(const WindowInfo& window, QPoint entry, int percent) {
    using namespace std::chrono_literals;
    const QPoint file = editorPoint(window, headerFileButton, percent);
    ProgramRun::click(window, file.x(), file.y());
    std::this_thread::sleep_for(1s);
    const QPoint viewSize = editorPoint(window, headerViewSizeEntry, percent);
    ProgramRun::moveTo(window, viewSize.x(), viewSize.y());
    std::this_thread::sleep_for(800ms);
    ProgramRun::moveTo(window, editorPoint(window, entry, percent).x(), viewSize.y());
    std::this_thread::sleep_for(500ms);
    const QPoint chosen = editorPoint(window, entry, percent);
    ProgramRun::moveTo(window, chosen.x(), chosen.y());
    std::this_thread::sleep_for(500ms);
    return chosen;
}

} // namespace OV::APPTEST
