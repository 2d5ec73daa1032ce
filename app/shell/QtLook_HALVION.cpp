// The Qt widgets' style sheet from the art's palette and type.
#include "app/shell/QtLook_HALVION.h"

#include "app/shell/StyleSheetRows_HALVION.h"

#include <QApplication>

#include <cmath>
#include <string>

namespace OV::HALVION {

namespace {

// A linear scan over the rows in which the first match wins, so a key that appeared twice would
// take its earlier row. Null is the only sign of an unknown key, and colour() and measure() each
// turn it into their own empty result.
const char* valueOf(std::string_view key) {
    for (const STYLE::Row& row : STYLE::rows)
        if (key == row.key) return row.value;
    return nullptr;
}

// The sheet's text with each "%key%" replaced: colours by their value, "%n%" (a number) by n pixels at
// the view size, "%type-...%" by that type size at the view size.
QString expand(const char* pattern, int32_t percent) {
    // Rounds to whole pixels, halves away from zero, and never goes below 1px, so thin borders
    // survive small view sizes. At 150 percent, 3 gives 4.5 and becomes "5px"; at 25 percent, 1
    // gives 0.25, rounds to 0 and is raised to "1px".
    const auto scaled = [percent](double pixels) {
        return QString::number(std::max(1L, std::lround(pixels * percent / 100.0))) + "px";
    };
    QString out;
    const std::string_view text(pattern);
    size_t at = 0;
    // Each pass copies the plain text up to the next placeholder, appends its replacement and
    // moves past the closing mark. At 150 percent "padding: %3% %8%;" becomes "padding: 5px
    // 12px;". Percent signs are taken strictly in pairs, so one stray sign in the sheet would
    // shift the pairing of all that follow.
    while (at < text.size()) {
        const size_t open = text.find('%', at);
        if (open == std::string_view::npos) {
            out += QString::fromUtf8(text.data() + at, qsizetype(text.size() - at));
            break;
        }
        out += QString::fromUtf8(text.data() + at, qsizetype(open - at));
        const size_t close = text.find('%', open + 1);
        // An opening mark without a partner ends the expansion: the text before it is already in
        // the output, the rest is dropped.
        if (close == std::string_view::npos) break;
        const std::string_view key = text.substr(open + 1, close - open - 1);
        // The first character decides: a leading digit means a pixel count, so a palette key must
        // not begin with one. Of the "type-" keys only "type-face" is text and stays unscaled;
        // whatever matches no other case is looked up as a colour, and an unknown one leaves an
        // empty string in the sheet.
        if (!key.empty() && key.front() >= '0' && key.front() <= '9')
            out += scaled(std::stod(std::string(key)));
        else if (key.rfind("type-", 0) == 0 && key != "type-face")
            out += scaled(QtLook::measure(key));
        else if (key == "type-face")
            out += QString::fromUtf8(valueOf(key) != nullptr ? valueOf(key) : "DejaVu Sans");
        else
            out += QtLook::colour(key);
        at = close + 1;
    }
    return out;
}

// Bold as the panels' labels; the dialogs' own rows in the value size, their buttons in the label size.
constexpr const char* sheet = R"(
QMenuBar { background: %panel-dark%; color: %text%; border-bottom: %1% solid %bevel-dark%;
  font-family: "%type-face%"; font-weight: bold; font-size: %type-size%; }
QMenuBar::item { background: transparent; padding: %3% %8%; }
QMenuBar::item:selected, QMenuBar::item:pressed { background: %panel-light%; color: %text%; }
QMenu { background: %panel%; color: %text%; border: %1% solid %bevel-dark%; padding: %3% 0;
  font-family: "%type-face%"; font-weight: bold; font-size: %type-size%; }
QMenu::item { padding: %4% %24% %4% %12%; background: transparent; }
QMenu::item:selected { background: %accent-face%; color: %text%; }
QMenu::item:disabled { color: %text-disabled%; }
QMenu::separator { height: %1%; background: %bevel-light%; margin: %3% %8%; }
QDialog, QMessageBox, QFileDialog { background: %panel%; color: %text%;
  font-family: "%type-face%"; font-size: %type-size%; }
QLabel, QCheckBox, QRadioButton { color: %text%; background: transparent; font-size: %type-size%; }
QLabel:disabled, QCheckBox:disabled { color: %text-disabled%; }
QPushButton { background: %knob%; color: %text%; border: %1% solid %bevel-dark%; border-radius: %3%;
  padding: %4% %12%; min-width: %64%; font-weight: bold; font-size: %type-size%; }
QPushButton:hover { background: %knob-light%; }
QPushButton:pressed { background: %knob-dark%; }
QPushButton:default { border-color: %accent%; }
QPushButton:disabled { background: %face-disabled%; color: %text-disabled%; }
QToolButton { background: transparent; color: %text%; border: %1% solid transparent; border-radius: %3%;
  padding: %2%; font-size: %type-size%; }
QToolButton:hover { background: %knob-light%; border-color: %bevel-dark%; }
QLineEdit, QComboBox, QAbstractSpinBox, QAbstractItemView { background: %slot%; color: %text%;
  border: %1% solid %bevel-dark%; border-radius: %2%; selection-background-color: %accent-face%;
  selection-color: %text%; font-size: %type-size%; }
QLineEdit, QComboBox, QAbstractSpinBox { padding: %2% %4%; }
QLineEdit:disabled, QComboBox:disabled, QAbstractItemView:disabled { color: %text-disabled%; }
QComboBox QAbstractItemView { background: %panel%; border: %1% solid %bevel-dark%; }
QAbstractItemView { alternate-background-color: %panel-dark%; }
QHeaderView::section { background: %panel-dark%; color: %text-dim%; border: 0;
  border-right: %1% solid %bevel-dark%; border-bottom: %1% solid %bevel-dark%; padding: %2% %6%;
  font-size: %type-size%; }
QScrollBar:vertical { background: %slot%; width: %12%; margin: 0; }
QScrollBar:horizontal { background: %slot%; height: %12%; margin: 0; }
QScrollBar::handle { background: %knob%; border: %1% solid %bevel-dark%; border-radius: %3%; }
QScrollBar::handle:vertical { min-height: %24%; }
QScrollBar::handle:horizontal { min-width: %24%; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QSplitter::handle { background: %panel-dark%; }
QToolTip { background: %panel-light%; color: %text%; border: %1% solid %bevel-dark%; padding: %3%;
  font-family: "%type-face%"; font-size: %type-size%; }
)";

} // namespace

QString QtLook::colour(std::string_view key) {
    // A key may name another; a few steps at most, so that a loop in the sheet ends.
    for (int step = 0; step < 4; ++step) {
        const char* value = valueOf(key);
        if (value == nullptr) return {};
        // Only a value that starts with '#' ends the search; any other is taken as the next key.
        // Four lookups are made at most, so a colour may sit behind up to three names.
        if (value[0] == '#') return QString::fromLatin1(value);
        key = value;
    }
    return {};
}

uint32_t QtLook::argb(std::string_view key) {
    const QString text = colour(key);
    bool read = false;
    // Only the seven-character "#rrggbb" form is parsed; for any other length `read` stays false
    // and the result is 0. "#102030" gives 0xFF102030, and black gives 0xFF000000, which keeps it
    // distinct from the 0 of a failed lookup.
    const uint32_t rgb = text.size() == 7 ? text.mid(1).toUInt(&read, 16) : 0;
    return read ? 0xFF000000u | rgb : 0;
}

double QtLook::measure(std::string_view key) {
    const char* value = valueOf(key);
    if (value == nullptr) return 0.0;
    try {
        // Reads the leading number and ignores text after it; a value with no number at its start,
        // such as a colour, throws and ends as 0.0.
        return std::stod(value);
    } catch (...) {
        return 0.0;
    }
}

QString QtLook::styleSheet(int32_t percent) {
    // A percent of zero or less falls back to 100, whereas apply() refuses such a value outright.
    return expand(sheet, percent > 0 ? percent : 100);
}

bool QtLook::apply(int32_t percent) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The unchanged-percent test also ends the window's refit cycle: keepOnWorkArea() resizes the
    // editor and returns whenever this gives true, and goes on to place the frame only once it
    // gives false. The stored percent starts at 0, so the first positive one is applied.
    if (application == nullptr || percent <= 0 || percent == appliedPercent_) return false;
    // Recorded before the sheet is set, so a call with the same percent that arrives while the
    // widgets are being restyled returns false instead of setting the sheet again.
    appliedPercent_ = percent;
    application->setStyleSheet(styleSheet(percent));
    return true;
}

} // namespace OV::HALVION
