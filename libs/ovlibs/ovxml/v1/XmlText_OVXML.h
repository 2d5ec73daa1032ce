// Crossing between the program's UTF-8 text and the DOM's UTF-16 characters.
// Malformed input is dropped, never thrown.
#pragma once

#include <string>

#include <xercesc/util/XercesDefs.hpp>

namespace OV::OVXML::DETAIL {

std::u16string toXmlText(const char* utf8);
std::u16string toXmlText(const std::string& utf8);
std::string fromXmlText(const XMLCh* text);

} // namespace OV::OVXML::DETAIL
