// The JSON form of property values and events (cpprestsdk's web::json, whose strings are UTF-8 here), and
// the operations the queue and the upload apply to an event in that form. Plain functions without state.
#pragma once

#include "analytics/PropertyValue_URET.h"

#include <cpprest/json.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ov::uret {

// The text with every byte that does not belong to a well-formed UTF-8 sequence left out (overlong forms,
// surrogates and code points above U+10FFFF are not well-formed).
std::string stripInvalidUtf8(std::string_view text);

// Nothing is null, a NaN or infinite double is null, texts and map keys lose their invalid UTF-8 bytes;
// object members are sorted by name. Recursive without a depth limit.
web::json::value toJson(const PropertyValue& value);

// An object with a non-empty string "event" and an object "properties".
bool isEventJson(const web::json::value& json);
// "properties"[key] = toJson(value); false, nothing changed, when json is no event.
bool setEventJsonProperty(web::json::value& json, const std::string& key, const PropertyValue& value);
void removeEventJsonProperty(web::json::value& json, const std::string& key);
// Copies "properties"[key] into out; false, out untouched, when json is no event or the member is absent.
bool getEventJsonProperty(const web::json::value& json, const std::string& key, web::json::value& out);
// The low 32 bits of an integer member (signed or unsigned; a double does not count), else 0.
int32_t eventJsonIntProperty(const web::json::value& json, const std::string& key);

} // namespace ov::uret
