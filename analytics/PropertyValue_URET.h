// The value of an analytics property: nothing, a signed or unsigned 64-bit integer, a double, a UTF-8 text,
// a list of values or a map of named values, to any depth. Plain data without locks.
#pragma once

#include <boost/blank.hpp>
#include <boost/variant.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ov::uret {

// The alternatives keep this order: code tests the index, and the JSON conversion dispatches on it. The list
// and the map are held through a pointer (boost's recursive wrapper), so every value has the same size.
using PropertyValue = boost::make_recursive_variant<boost::blank,                                     // 0
                                                    int64_t,                                          // 1
                                                    uint64_t,                                         // 2
                                                    double,                                           // 3
                                                    std::string,                                      // 4
                                                    std::vector<boost::recursive_variant_>,           // 5
                                                    std::map<std::string, boost::recursive_variant_>> // 6
    ::type;

using PropertyList = std::vector<PropertyValue>;
// Keys compare byte by byte as unsigned characters (std::char_traits<char> compares that way).
using PropertyMap = std::map<std::string, PropertyValue>;

enum PropertyKind : int {
    kNothing = 0,
    kSigned = 1,
    kUnsigned = 2,
    kDouble = 3,
    kText = 4,
    kList = 5,
    kMap = 6,
};

// A property computed each time an event is queued; the context is the pointer given when tracking.
using PropertyProvider = std::function<PropertyValue(void* context)>;

} // namespace ov::uret
