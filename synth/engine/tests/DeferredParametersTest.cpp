// The hand-over of structural parameter changes from the audio thread to the main thread: each id
// taken once with its newest value, in id order; ids outside the table ignored; nothing lost or
// reordered per id while a writer thread defers during the takes.
#include "synth/engine/DeferredParameters_HALVION.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace OV::HALVION {
namespace {

using Taken = std::vector<std::pair<int32_t, float>>;

Taken takeAll(DeferredParameters& deferred) {
    Taken taken;
    deferred.take([&](int32_t id, float value) { taken.emplace_back(id, value); });
    return taken;
}

TEST(DeferredParameters, EachIdIsTakenOnceWithItsNewestValueInIdOrder) {
    DeferredParameters deferred;
    const std::pair<int32_t, float> writes[] = {{201, 0.1f}, {64, 0.2f}, {0, 0.3f},   {63, 0.4f},
                                                {64, 0.5f},  {-1, 0.6f}, {202, 0.7f}, {177, 0.8f},
                                                {201, 0.9f}, {128, 1.0f}};
    for (const auto& [id, value] : writes)
        deferred.defer(id, value);
    const Taken expected = {{0, 0.3f}, {63, 0.4f}, {64, 0.5f}, {128, 1.0f}, {177, 0.8f}, {201, 0.9f}};
    EXPECT_EQ(takeAll(deferred), expected);
    EXPECT_TRUE(takeAll(deferred).empty()) << "a take empties the hand-over";
    deferred.defer(5, 0.25f);
    EXPECT_EQ(takeAll(deferred), (Taken{{5, 0.25f}}));
}

TEST(DeferredParameters, AWriterThreadLosesNothingWhileTheMainThreadTakes) {
    DeferredParameters deferred;
    constexpr int32_t rounds = 2000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int32_t round = 1; round <= rounds; ++round)
            for (int32_t id = 0; id < DeferredParameters::idCount; id += 7)
                deferred.defer(id, static_cast<float>(round));
        done.store(true, std::memory_order_release);
    });
    std::vector<float> last(DeferredParameters::idCount, 0.0f);
    bool ordered = true;
    const auto apply = [&](int32_t id, float value) {
        ordered = ordered && value >= last[id] && id % 7 == 0;
        last[id] = value;
    };
    while (!done.load(std::memory_order_acquire))
        deferred.take(apply);
    writer.join();
    deferred.take(apply);
    EXPECT_TRUE(ordered) << "an id's values arrive in the order they were deferred";
    for (int32_t id = 0; id < DeferredParameters::idCount; id += 7)
        EXPECT_EQ(last[id], static_cast<float>(rounds)) << "the newest value of " << id << " arrives";
}

} // namespace
} // namespace OV::HALVION
