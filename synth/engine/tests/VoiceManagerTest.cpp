// The voice manager's reset to its construction state.
#include "synth/engine/VoiceManager_HALVION.h"

#include <gtest/gtest.h>

namespace OV::HALVION {
namespace {

// Checks a voice manager field by field against its freshly constructed state, once after
// construction and again after allVoicesOff has cleared a manager filled with other values. The
// managers are built without an engine, so only their own data is involved.
void expectFreshState(const VoiceManager& m) {
    for (int32_t v = 0; v < VoiceManager::voiceCount; ++v) {
        const VoiceRecord& r = m.voices[v];
        EXPECT_EQ(r.channel, 0xFF) << v;
        EXPECT_EQ(r.key, 0xFF) << v;
        EXPECT_EQ(r.unisonIndex, -1) << v;
        EXPECT_EQ(r.age, 0) << v;
        EXPECT_EQ(r.active, 0) << v;
        EXPECT_EQ(r.sustained, 0) << v;
        EXPECT_EQ(r.sostenutoHeld, 0) << v;
    }
    for (int32_t c = 0; c < VoiceManager::channelCount; ++c) {
        for (int32_t k = 0; k < VoiceManager::keyCount; ++k) {
            EXPECT_EQ(m.velocities[c][k], 0);
            EXPECT_EQ(m.heldOrder[c][k], 0);
        }
    }
    EXPECT_TRUE(m.heldKeys.empty());
    EXPECT_GE(m.heldKeys.capacity(), static_cast<size_t>(VoiceManager::heldKeyCapacity));
    EXPECT_EQ(m.sustainPedal, 0);
}

TEST(VoiceManager, ConstructionState) {
    VoiceManager m(nullptr);
    expectFreshState(m);
    // Checked here and not in the shared helper, because allVoicesOff leaves this byte alone.
    EXPECT_EQ(m.voices[0].spare, 0);
}

TEST(VoiceManager, AllVoicesOffRestoresTheConstructionState) {
    VoiceManager m(nullptr);
    for (int32_t v = 0; v < VoiceManager::voiceCount; ++v) {
        m.voices[v] = VoiceRecord{3, static_cast<uint8_t>(40 + v), 2, static_cast<int16_t>(v), 1, 1, 1, 9};
    }
    m.velocities[3][60] = 100;
    m.heldOrder[3][60] = 4;
    m.heldKeys.push_back({3, 60});
    m.sustainPedal = 1;
    // An unchanged address shows that the list was emptied without giving up its storage, so later
    // keys can use the reserved room without allocating.
    const HeldKey* room = m.heldKeys.data();
    m.allVoicesOff();
    expectFreshState(m);
    EXPECT_EQ(m.heldKeys.data(), room) << "the reserved room stays";
    EXPECT_EQ(m.voices[10].spare, 9) << "the spare byte is left as it was";
    // A second call on an already cleared manager must change nothing.
    m.allVoicesOff();
    expectFreshState(m);
}

} // namespace
} // namespace OV::HALVION
