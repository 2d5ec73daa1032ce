// Controller metadata: what kind of control each parameter is and how the parameters are laid out
// in pages for a hardware controller, with the validators that check it before it is encoded for the
// host. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qbx::metadata::v1 {

namespace parameter_descriptive_info {

enum class Type : uint8_t { Continuous = 0, Bipolar = 1, Toggle = 2, Discrete = 3, BipolarDiscrete = 4 };

enum class Style : uint8_t {
    Default = 0,
    Knob = 1,
    Value = 2,
    Power = 3,
    Temposync = 4,
    Menu = 5,
    Waveform = 6,
    FilterType = 7
};

struct Attributes {
    Type type = Type::Continuous;
    Style style = Style::Default;
    uint32_t value_count = 0;
    std::vector<std::string> display_values;
};

// Keyed by parameter id; its iteration order is what the validators call table order.
using Table = std::unordered_map<uint32_t, Attributes>;

} // namespace parameter_descriptive_info

namespace parameter_navigation {

struct Parameter {
    uint32_t id = 0;
    std::string name;
};

// Leaves its position on the controller page free.
constexpr uint32_t kEmptySlotId = 4294967295u;
inline const Parameter emptyParameter{kEmptySlotId, {}};

struct Section {
    std::string name;
    std::vector<Parameter> parameters;
};

struct Group {
    std::string name;
    std::vector<Section> sections;
};

struct Data {
    std::vector<Section> performance_mode;
    std::vector<Group> groups;
};

} // namespace parameter_navigation

struct Metadata {
    parameter_descriptive_info::Table descriptive_info;
    parameter_navigation::Data navigation;
};

struct Result {
    int32_t code = 0;
    std::string message;
};

// Names a controller host knows; nothing here reads them, they are for the instrument to fill in.
extern const std::vector<std::string> waveformNames;
extern const std::vector<std::string> filterTypeNames;

// Empty for a value outside the enumeration.
std::string typeName(parameter_descriptive_info::Type type);
std::string styleName(parameter_descriptive_info::Style style);

// Faults in the data come back as a code and message, never as an exception; only "Formatting error"
// and allocation failure can leave them. Code 8 is a warning: the caller still encodes.
Result validateParameterDescriptiveInfo(const parameter_descriptive_info::Table& table);
Result validateParameterNavigation(const parameter_navigation::Data& data);

} // namespace qbx::metadata::v1
