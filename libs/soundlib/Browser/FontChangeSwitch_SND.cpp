/*
 * Swaps the font's text colour for the one that fits the switch's state, lets the base class
 * paint, then puts back the colour read beforehand.
 */
#include "soundlib/Browser/FontChangeSwitch_SND.h"

#include "zgl/Resource/src/Fonts/Font_ZGL.h"

namespace OV::SND {

bool FontChangeSwitch::paint(UIA::Picture& picture, const GP::Region& region) {
    ZGL::Font* font = textFont();
    if (font == nullptr) return false;
    const uint32_t kept = font->textColour;
    font->textColour = value != 0 || pressedCount > 0 || mousePressed ? onColour : offColour;
    const bool answer = SwitchControl::paint(picture, region);
    font->textColour = kept;
    return answer;
}

} // namespace OV::SND
