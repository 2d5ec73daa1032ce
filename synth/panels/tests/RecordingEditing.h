// An instrument double for the tests of the panels' bindings: it stores the values it is given and
// records each call as text ("begin 25", "set 25 0.75", "end 25"). Test main thread only.
#pragma once

#include "synth/instrument/ParameterEditing_HALVION.h"

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {

class RecordingEditing : public ParameterEditing {
public:
    float editedValue(ParameterId id) const override {
        const auto it = values.find(id);
        return it == values.end() ? 0.0f : it->second;
    }
    void beginEdit(ParameterId id) override { calls.push_back(fmt::format("begin {}", idNumber(id))); }
    void editValue(ParameterId id, float value) override {
        values[id] = value;
        calls.push_back(fmt::format("set {} {}", idNumber(id), value));
    }
    void endEdit(ParameterId id) override { calls.push_back(fmt::format("end {}", idNumber(id))); }
    std::string editedValueText(ParameterId id, float value) override {
        return fmt::format("{} at {}", idNumber(id), value);
    }

    std::map<ParameterId, float> values;
    std::vector<std::string> calls;
};

} // namespace OV::HALVION::TESTS
