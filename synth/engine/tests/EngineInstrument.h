// An instrument double for engine tests: the modules' recording instrument plus a controller map,
// a receive channel and program changes, and (when bound) the parameter path into the engine the
// way the instrument stores a value and then dispatches it.
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <map>
#include <vector>

namespace OV::HALVION::TEST {

class EngineInstrument : public FakeInstrument {
public:
    int32_t midiReceiveChannel() const override { return channel; }
    void setMidiReceiveChannel(int32_t c) override { channel = c; }
    int32_t parameterForController(int32_t controller) override {
        seenControllers.push_back(controller);
        const auto it = controllers.find(controller);
        return it == controllers.end() ? -1 : it->second;
    }
    int32_t controllerBindings(ControllerBinding* out, int32_t capacity) const override {
        int32_t n = 0;
        for (const auto& [c, id] : controllers)
            if (n < capacity) out[n++] = {static_cast<uint8_t>(c), static_cast<uint16_t>(id)};
        return n;
    }
    void replaceControllerBindings(const ControllerBinding* bindings, int32_t count) override {
        controllers.clear();
        if (bindings == nullptr) fellBackToDefault = true;
        for (int32_t i = 0; i < count; ++i)
            controllers[bindings[i].controller] = bindings[i].parameter;
    }
    void selectProgram(int32_t index, int32_t origin) override { programs.push_back({index, origin}); }
    void notifyHostParameterChanged(int32_t id) override { hostParameterChanges.push_back(id); }
    void setParameter(int32_t id, float value, int32_t origin) override {
        FakeInstrument::setParameter(id, value, origin);
        if (engine && id >= 0 && id < HalvionAudio::parameterCount)
            engine->dispatchParameter(id, value, origin);
    }

    HalvionAudio* engine = nullptr;
    int32_t channel = -1;
    std::map<int32_t, int32_t> controllers;
    std::vector<int32_t> seenControllers;
    bool fellBackToDefault = false;
    std::vector<std::pair<int32_t, int32_t>> programs;
    std::vector<int32_t> hostParameterChanges;
};

} // namespace OV::HALVION::TEST
