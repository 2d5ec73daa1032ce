// Crossing between the program's UTF-8 text and the DOM's UTF-16 characters.
#include "ovxml/v1/XmlText_OVXML.h"

#include <cstring>

#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

namespace OV::OVXML::DETAIL {

std::u16string toXmlText(const char* utf8) {
    if (!utf8 || !*utf8) return {};
    try {
        xercesc::TranscodeFromStr t(reinterpret_cast<const XMLByte*>(utf8), std::strlen(utf8), "UTF-8");
        return std::u16string(t.str(), t.length());
    } catch (...) {
        return {};
    }
}

std::u16string toXmlText(const std::string& utf8) {
    return toXmlText(utf8.c_str());
}

std::string fromXmlText(const XMLCh* text) {
    if (!text || !*text) return {};
    try {
        xercesc::TranscodeToStr t(text, "UTF-8");
        return std::string(reinterpret_cast<const char*>(t.str()), t.length());
    } catch (...) {
        return {};
    }
}

} // namespace OV::OVXML::DETAIL
