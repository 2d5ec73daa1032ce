// Test doubles of the modulation sources: an engine context that records finished envelopes and
// sets voice counts consistently, installable shape lists, and stream helpers for records.
#pragma once

#include "FakeInstrument.h"
#include "gp/MemoryStream_GP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"
#include "synth/modules/tests/ReadStreamTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace OV::HALVION::TEST {

class TestEngine : public EngineContext {
public:
    explicit TestEngine(InstrumentServices* owner) : EngineContext(owner) { setVoices(0, 64); }

    void envelopeDone(int32_t envelope, int32_t voice) override { done.emplace_back(envelope, voice); }

    void setVoices(int32_t count, int32_t maximum = 64) {
        voiceCount.store(count);
        voiceGroupCount = (count + 3) / 4;
        fullVoiceGroups = count / 4;
        lastGroupVoices = count % 4;
        maxVoices.store(maximum);
    }

    std::vector<std::pair<int32_t, int32_t>> done;
};

using Shape = std::array<float, 512>;

inline Shape shapeOf(const std::function<float(int)>& f) {
    Shape s{};
    for (int i = 0; i < 512; ++i)
        s[static_cast<size_t>(i)] = f(i);
    return s;
}
// Point i is i / 512: a shape read at phase p gives p / 512, which shows the phase.
inline Shape rampShape() {
    return shapeOf([](int i) { return static_cast<float>(i) / 512.0f; });
}
inline Shape constantShape(float v) {
    return shapeOf([v](int) { return v; });
}

// Installs itself as the process's shape source for its lifetime.
class FakeShapes : public MotionShapeSource {
public:
    FakeShapes() { MotionShapeSource::setCurrent(this); }
    ~FakeShapes() override { MotionShapeSource::setCurrent(nullptr); }

    int32_t shapeCount(List list) const override { return static_cast<int32_t>(lists[index(list)].size()); }
    const float* points(List list, int32_t i) const override {
        const auto& l = lists[index(list)];
        return i >= 0 && i < static_cast<int32_t>(l.size()) ? l[static_cast<size_t>(i)].data() : nullptr;
    }
    const float* vibratoSine() const override { return hasSine ? sine.data() : nullptr; }

    std::vector<Shape>& list(List l) { return lists[index(l)]; }

    Shape sine = shapeOf([](int i) { return static_cast<float>(std::sin(i * 2.0 * M_PI / 511.0)); });
    bool hasSine = true;

private:
    static size_t index(List l) { return static_cast<size_t>(l); }
    std::vector<Shape> lists[3];
};

// A record's bytes, written through a memory stream.
template <class T> std::vector<uint8_t> recordOf(T& object) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 1);
    EXPECT_TRUE(object.writeState(stream));
    const auto size = static_cast<size_t>(stream.memoryStorage.getPosition());
    return {stream.memoryStorage.data(), stream.memoryStorage.data() + size};
}

// Little-endian record bytes built independently of the stream code.
struct Bytes {
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& s32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Bytes& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> data;
};

// Hz of a pitch in semitones, from the definition rather than the table.
inline double hzOfNote(double x) {
    return 440.0 * std::pow(2.0, (x - 69.0) / 12.0);
}

} // namespace OV::HALVION::TEST
