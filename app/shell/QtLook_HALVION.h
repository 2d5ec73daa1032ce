// The look of the program's Qt widgets (the menu bar and its menus, file dialogs, message boxes and
// tooltips): the art's palette and type as one application style sheet, sized for the editor's view
// size. Main thread.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace OV::HALVION {

class QtLook {
public:
    // A colour of the art's palette as "#rrggbb" (a key naming another key takes that one's colour); empty
    // for an unknown key.
    static QString colour(std::string_view key);
    // The same colour as an opaque 32-bit ARGB value, for the pictures the editor draws; 0 for an unknown
    // key.
    static uint32_t argb(std::string_view key);
    // A measure of the art's style (a type size, a radius); 0 for an unknown key.
    static double measure(std::string_view key);
    // The style sheet at a view size in percent: type sizes, paddings and edges scaled with it.
    static QString styleSheet(int32_t percent);
    // Gives the widget application the style sheet of that view size; nothing without a widget
    // application or when that view size's sheet is in place already. True when the sheet changed.
    static bool apply(int32_t percent);

private:
    static inline int32_t appliedPercent_ = 0;
};

} // namespace OV::HALVION
