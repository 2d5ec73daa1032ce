// Crossing between the program's UTF-8 text and the DOM's UTF-16 characters.
#include "ovxml/v1/XmlText_OVXML.h"

#include "gp/TextConversion_GP.h"

#include <type_traits>

static_assert(std::is_same_v<XMLCh, char16_t>, "Xerces characters are UTF-16 code units");

namespace OV::OVXML::DETAIL {

std::u16string toXmlText(const char* utf8) {
    return GP::toWideFromCString(utf8);
}

std::u16string toXmlText(const std::string& utf8) {
    return GP::toWide(utf8);
}

std::string fromXmlText(const XMLCh* text) {
    return GP::toUtf8(text);
}

} // namespace OV::OVXML::DETAIL
