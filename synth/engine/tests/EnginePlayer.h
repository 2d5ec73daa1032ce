// An engine as a host plays it, for tests that compare what engines play and keep: the initial
// sound on the saw table, notes through a host event list, the engine state as bytes.
#pragma once

#include "synth/engine/tests/EngineInstrument.h"
#include "synth/engine/tests/RenderPatch.h"

#include "gp/AtomicRegularAllocator_GP.h"
#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace OV::HALVION::TEST {

using Bytes = std::vector<uint8_t>;

// The instrument's state tag is the version of the read under way.
class PlayerInstrument : public EngineInstrument {
public:
    int32_t currentStateTag() const override { return holder ? *holder : -1; }
    const int32_t* holder = nullptr;
};

// An engine as a host plays it: the initial sound, three oscillators on the saw table, phase
// reset on, and a host event list for notes.
class Player {
public:
    explicit Player(const Wavetable& table) {
        instrument.engine = &engine;
        instrument.holder = &readVersion;
        startEngine(engine, 44100.0f, 2);
        engine.initEffectDefaults();
        engine.initRoutingDefaults();
        engine.initMotionDefaults();
        engine.initSourceDefaults();
        engine.bindEvents(&list, &cursor);
        for (int32_t n = 0; n < 3; ++n) {
            engine.wavetableOscillators().oscillators[n].table = table.header();
            engine.wavetableOscillators().writeShape(n);
        }
        const std::pair<int32_t, float> settings[] = {
            {158, 1.0f}, {161, 1.0f}, {164, 1.0f}, {167, 0.0f}, {172, 0.0f}, {174, 0.0f},
            {8, 0.5f},   {13, 0.5f},  {18, 0.5f},  {11, 1.0f},  {16, 1.0f},  {21, 1.0f},
            {12, 1.0f},  {17, 1.0f},  {22, 1.0f},  {24, 0.0f},  {26, 0.0f},  {52, 1.0f},
            {53, 0.0f},  {54, 1.0f},  {56, 0.5f},  {57, 1.0f},  {149, 1.0f}, {151, 0.0f}};
        for (const auto& [id, value] : settings)
            instrument.setParameter(id, value, originUserInterface);
        engine.setPhaseReset(true);
        engine.controlUpdate();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() {
        engine.bindEvents(nullptr, nullptr);
        list.clear();
    }

    Bytes state() {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
        EXPECT_TRUE(engine.engineState().write(stream));
        return Bytes(stream.memoryStorage.data(),
                     stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    }
    bool read(const Bytes& bytes, int32_t origin) {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
        return engine.engineState().read(readVersion, stream, origin);
    }
    // A note held over a few blocks: the samples, left and right in turn.
    std::vector<float> renderNote() {
        std::vector<float> left(256), right(256), samples;
        EXPECT_NE(list.insertCopy(0, OV::AB::MidiEvent::midiMessage(0x90, 60, 100)), nullptr);
        for (int32_t block = 0; block < 12; ++block) {
            engine.render(left.data(), right.data(), 256);
            if (block == 0) {
                list.clear();
                cursor = nullptr;
            }
            for (size_t i = 0; i < left.size(); ++i) {
                samples.push_back(left[i]);
                samples.push_back(right[i]);
            }
        }
        return samples;
    }
    // The loudest sample of the note, or NaN when a sample is not finite.
    float playNote() {
        float peak = 0.0f;
        for (float s : renderNote()) {
            if (!std::isfinite(s)) return std::numeric_limits<float>::quiet_NaN();
            peak = std::max(peak, std::fabs(s));
        }
        return peak;
    }

    OV::GP::Atomic::RegularAllocator pool{HalvionAudio::MidiEventList::nodeSize, 64, 64, 0};
    HalvionAudio::MidiEventList list{pool};
    HalvionAudio::MidiEventList::Node* cursor = nullptr;
    PlayerInstrument instrument;
    HalvionAudio engine{&instrument};
    int32_t readVersion = -1;
};

} // namespace OV::HALVION::TEST
