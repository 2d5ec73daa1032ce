// Per-platform properties of a product information: a named list of alternatives, each guarded by a
// platform condition, read from the elements of that name in a product-information document; and the
// text property that resolves itself for the standalone program when it is read. Held by value by their
// product information and used by the thread that owns it.
#pragma once

#include "product-administration/productinfo/PlatformCondition_RD3.h"
#include "product-administration/productinfo/UIntTextGrammar_RD3.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace OV::RD3 {

// An opaque enumeration of product information ("AuthSystem"): only its number is kept.
enum class AuthSystem : int32_t {};

// Element text to property value; false drops the alternative.
inline bool convertPropertyText(const std::string& text, std::string& out) {
    out = text;
    return true;
}

inline bool convertPropertyText(const std::string& text, unsigned int& out) {
    uint32_t value = 0;
    if (!parseUIntText(text, value)) return false;
    out = value;
    return true;
}

// A decimal count that fits in 31 bits is its number; any other text is no value.
inline bool convertPropertyText(const std::string& text, AuthSystem& out) {
    if (text.empty() || text.size() > 10) return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return false;
    out = static_cast<AuthSystem>(static_cast<int32_t>(value));
    return true;
}

// What a property answers when no alternative applies and the caller gives no fallback: all ones.
template <typename T> T noPlatformValue() {
    if constexpr (std::is_same_v<T, std::string>)
        return std::string();
    else
        return static_cast<T>(-1);
}

template <typename T> class Property {
public:
    using Pair = std::pair<PlatformCondition, T>;

    explicit Property(std::string elementName) : name(std::move(elementName)) {}
    virtual ~Property() = default;
    Property(const Property&) = default;
    Property& operator=(const Property&) = default;

    // Appends the alternatives under the parent in document order; earlier ones stay.
    virtual bool readValues(const pugi::xml_node& parent) {
        for (const pugi::xml_node& element : parent.children(name.c_str())) {
            PlatformCondition condition;
            condition.readXml(element);
            T value{};
            if (!convertPropertyText(element.text().get(), value)) continue;
            values.emplace_back(std::move(condition), std::move(value));
        }
        return true;
    }

    // The value of the last of the most specific matching alternatives, or the fallback.
    T valueFor(uint32_t targets, const GP::Version& productVersion,
               const T& fallback = noPlatformValue<T>()) const {
        const Pair* chosen = selectPlatformValue(values, targets, productVersion);
        return chosen ? chosen->second : fallback;
    }

    // The pair at the index, or a shared default pair (reader's defaults, an empty or zero value).
    const Pair& valueAt(std::size_t index) const {
        static const Pair none{PlatformCondition(), T{}};
        return index < values.size() ? values[index] : none;
    }

    std::string name;
    std::vector<Pair> values;
};

template <typename T> class PlatformProperty;

template <> class PlatformProperty<std::string> : public Property<std::string> {
public:
    PlatformProperty(std::string elementName, std::string defaultText)
        : Property<std::string>(std::move(elementName)), resolvedValue(std::move(defaultText)) {}

    // Reads the alternatives, then resolves the value for the standalone program and the empty product
    // version when one of them applies there.
    bool readValues(const pugi::xml_node& parent) override {
        Property<std::string>::readValues(parent);
        constexpr uint32_t standalone = 1;
        const GP::Version none;
        if (selectPlatformValue(values, standalone, none) != nullptr) {
            resolvedValue = valueFor(standalone, none, resolvedValue);
            present = true;
        }
        return true;
    }

    const std::string& value() const { return resolvedValue; }
    bool isPresent() const { return present; }
    void setValue(const std::string& text) {
        resolvedValue = text;
        present = true;
    }

private:
    bool present = false;
    std::string resolvedValue;
};

} // namespace OV::RD3
