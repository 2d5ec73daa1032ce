// JSON conversion of property values and the JSON-level event operations.
#include "analytics/EventJson_URET.h"

#include "analytics/Names_URET.h"

#include <cmath>

namespace ov::uret {

namespace {

// Length of the well-formed UTF-8 sequence starting at text[i], or 0.
size_t sequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below U+0800
        else if (lead == 0xED)
            high = 0x9F; // surrogates U+D800..U+DFFF
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below U+10000
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

const web::json::value* propertiesOf(const web::json::value& json) {
    if (!isEventJson(json)) return nullptr;
    return &json.as_object().find(kJsonProperties)->second;
}

class ToJson : public boost::static_visitor<web::json::value> {
public:
    web::json::value operator()(boost::blank) const { return web::json::value::null(); }
    web::json::value operator()(int64_t v) const { return web::json::value::number(v); }
    web::json::value operator()(uint64_t v) const { return web::json::value::number(v); }
    web::json::value operator()(double v) const {
        return std::isfinite(v) ? web::json::value::number(v) : web::json::value::null();
    }
    web::json::value operator()(const std::string& v) const {
        return web::json::value::string(stripInvalidUtf8(v));
    }
    web::json::value operator()(const PropertyList& list) const {
        web::json::value array = web::json::value::array(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            array[i] = toJson(list[i]);
        return array;
    }
    web::json::value operator()(const PropertyMap& map) const {
        // The default object mode keeps members sorted by name; keys that become equal once their invalid
        // bytes are gone end up as one member holding the later entry's value.
        web::json::value object = web::json::value::object();
        for (const auto& [key, entry] : map)
            object[stripInvalidUtf8(key)] = toJson(entry);
        return object;
    }
};

} // namespace

std::string stripInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

web::json::value toJson(const PropertyValue& value) {
    return boost::apply_visitor(ToJson(), value);
}

bool isEventJson(const web::json::value& json) {
    if (!json.is_object()) return false;
    const web::json::object& object = json.as_object();
    const auto event = object.find(kJsonEvent);
    if (event == object.end() || !event->second.is_string() || event->second.as_string().empty())
        return false;
    const auto properties = object.find(kJsonProperties);
    return properties != object.end() && properties->second.is_object();
}

bool setEventJsonProperty(web::json::value& json, const std::string& key, const PropertyValue& value) {
    if (!isEventJson(json)) return false;
    json.at(kJsonProperties)[stripInvalidUtf8(key)] = toJson(value);
    return true;
}

void removeEventJsonProperty(web::json::value& json, const std::string& key) {
    if (!isEventJson(json)) return;
    web::json::value& properties = json.at(kJsonProperties);
    const std::string name = stripInvalidUtf8(key);
    if (properties.has_field(name)) properties.erase(name);
}

bool getEventJsonProperty(const web::json::value& json, const std::string& key, web::json::value& out) {
    const web::json::value* properties = propertiesOf(json);
    if (properties == nullptr) return false;
    const auto it = properties->as_object().find(stripInvalidUtf8(key));
    if (it == properties->as_object().end()) return false;
    out = it->second;
    return true;
}

int32_t eventJsonIntProperty(const web::json::value& json, const std::string& key) {
    web::json::value member;
    if (!getEventJsonProperty(json, key, member) || !member.is_integer()) return 0;
    const web::json::number& number = member.as_number();
    const uint64_t bits = number.is_int64() ? static_cast<uint64_t>(number.to_int64()) : number.to_uint64();
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

} // namespace ov::uret
