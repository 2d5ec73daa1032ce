// Dialog templates and dialog base units.
#include "framework/DialogTemplate_UIA.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <limits>

namespace OV::UIA {

namespace {

// Turns a window creation record into a dialog template measured in dialog units, and writes that
// template out as bytes. Pixel sizes and positions go through toUnits, which scales them by base
// units measured from a font, and then through toShort, which clamps them to the 16 bits a
// template field holds. buildDialogTemplate takes the base units as an argument, so they have to
// be measured before it runs. The finished fields are then serialised by bytes, low byte first.
int16_t toShort(int64_t v) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Dialog units of a pixel count along one axis: count x per-unit over the base unit, whole units.
int64_t toUnits(int64_t pixels, int32_t unitsPerBase, int32_t base) {
    // Multiplying before dividing means only the final quotient loses its fraction, towards zero:
    // 401 pixels at 4 units over base 8 give 1604 / 8 = 200. A base of zero or less yields 0
    // instead of a division by zero.
    return base > 0 ? pixels * unitsPerBase / base : 0;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

std::u16string cutTitle(const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    std::u16string out(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    if (out.size() <= DialogTemplate::maxTitle) return out;
    // When index 255 holds the first half of a pair, the title ends at 255 units instead of 256.
    size_t length = DialogTemplate::maxTitle;
    // A pair cut in two would leave half a character.
    if (QChar::isHighSurrogate(out[length - 1])) --length;
    out.resize(length);
    return out;
}

} // namespace

DialogBaseUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int advance =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits units;
    // An advance of 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8. The lower bound of 1 keeps the
    // width usable as a divisor in toUnits.
    units.width = std::max(1, (advance / 26 + 1) / 2);
    units.height = std::max(1, metrics.height());
    return units;
}

DialogBaseUnits dialogBaseUnits() {
    // Font metrics need a GUI application, so without one the default units of 8 by 16 are
    // returned unmeasured.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return DialogBaseUnits{};
    return dialogBaseUnits(QGuiApplication::font());
}

std::vector<uint8_t> DialogTemplate::bytes() const {
    std::vector<uint8_t> out;
    // The fixed part takes 22 bytes, two 32-bit styles and seven 16-bit fields; the title adds two
    // bytes per unit plus its terminator.
    out.reserve(22 + 2 * (title.size() + 1));
    put32(out, style);
    put32(out, extendedStyle);
    put16(out, 0); // no controls
    // The cast keeps the bit pattern of a negative coordinate: -1 is written as FF FF.
    put16(out, static_cast<uint16_t>(x));
    put16(out, static_cast<uint16_t>(y));
    put16(out, static_cast<uint16_t>(cx));
    put16(out, static_cast<uint16_t>(cy));
    put16(out, 0); // no menu
    put16(out, 0); // the dialog manager's own class
    for (const char16_t c : title)
        put16(out, static_cast<uint16_t>(c));
    put16(out, 0);
    return out;
}

std::string DialogTemplate::titleUtf8() const {
    return QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())).toStdString();
}

DialogTemplate buildDialogTemplate(const WindowCreationInfo& copy, DialogBaseUnits units,
                                   Point ownerClientOrigin, const GP::Rect& frame) {
    DialogTemplate t;
    const uint32_t style = copy.styleFlags;
    t.style = ((style & StyleFlag::noCaption) != 0 ? DialogStyle::popup : DialogStyle::caption) |
              DialogStyle::centre;
    // A frameless record gets neither frame bit, whatever its resizable flag says.
    if ((style & StyleFlag::frameless) == 0)
        t.style |= (style & StyleFlag::resizable) != 0 ? DialogStyle::thickFrame : DialogStyle::modalFrame;
    if ((style & StyleFlag::systemMenu) != 0) t.style |= DialogStyle::systemMenu;

    // Without a size the template keeps its default 100 by 100. The edges are widened before the
    // subtraction so that extreme rectangles cannot overflow 32 bits. At base units 8 by 16, a
    // client size of 400 by 300 pixels becomes 200 by 150 units.
    if ((copy.contentFlags & ContentFlag::size) != 0) {
        int64_t cx = toUnits(int64_t(copy.rect.right) - copy.rect.left, 4, units.width);
        int64_t cy = toUnits(int64_t(copy.rect.bottom) - copy.rect.top, 8, units.height);
        // A size of the whole window: the frame's edges come on top, as the window rectangle of that size.
        if ((copy.contentFlags & ContentFlag::clientSize) == 0) {
            cx += int64_t(frame.left) + frame.right;
            cy += int64_t(frame.top) + frame.bottom;
        }
        t.cx = toShort(cx);
        t.cy = toShort(cy);
    }
    if ((copy.contentFlags & ContentFlag::position) != 0) {
        int64_t x = copy.rect.left, y = copy.rect.top;
        // With an owner the position becomes relative to its client area: x 500 with an origin at
        // 300 leaves 200 pixels, which is 100 units at base width 8.
        if ((copy.contentFlags & ContentFlag::owner) != 0) {
            x -= ownerClientOrigin.x;
            y -= ownerClientOrigin.y;
        }
        t.x = toShort(toUnits(x, 4, units.width));
        t.y = toShort(toUnits(y, 8, units.height));
        // Centring was set at the start for every template and has to go once a position is given.
        t.style &= ~DialogStyle::centre;
    }
    if ((copy.contentFlags & ContentFlag::title) != 0) t.title = cutTitle(copy.titleText());
    return t;
}

} // namespace OV::UIA
