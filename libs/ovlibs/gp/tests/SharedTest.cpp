#include "gp/Shared_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

using OV::GP::Shared;

namespace {

enum class Mode : uint8_t { off, on, held };

// What owners hold: a struct of shared settings that is copied as a whole.
struct Settings {
    Shared<float> gain = 0.5f;
    Shared<int32_t> source[3] = {-1, -1, -1};
    Shared<uint8_t> mute = 0;
    Shared<Mode> mode = Mode::on;
};

// The field is exactly as large as the value, so arrays of shared fields keep their layout.
static_assert(sizeof(Shared<float>) == sizeof(float) && alignof(Shared<float>) == alignof(float));
static_assert(sizeof(Shared<int32_t>) == sizeof(int32_t));
static_assert(sizeof(Shared<uint8_t>) == 1 && sizeof(Shared<bool>) == 1);
static_assert(sizeof(Shared<double>) == sizeof(double));
// Every access is spelled out: no way back to T, no plain assignment, no arithmetic.
static_assert(!std::is_convertible_v<Shared<float>, float>);
static_assert(!std::is_convertible_v<Shared<int32_t>, int32_t>);
static_assert(!std::is_convertible_v<Shared<bool>, bool>);
static_assert(!std::is_assignable_v<Shared<float>&, float>);
static_assert(!std::is_assignable_v<Shared<Mode>&, Mode>);
static_assert(std::is_nothrow_copy_constructible_v<Settings> && std::is_nothrow_copy_assignable_v<Settings>);

} // namespace

TEST(Shared, StartsZeroOrFromItsValueAndStoresWhatItLoads) {
    const Shared<float> zero;
    EXPECT_EQ(zero.load(), 0.0f);
    const Shared<bool> no;
    EXPECT_FALSE(no.load());

    Shared<float> f = -0.25f;
    EXPECT_EQ(f.load(), -0.25f);
    f.store(3.5f);
    EXPECT_EQ(f.load(), 3.5f);

    Shared<int32_t> i{-7};
    i.store(INT32_MIN);
    EXPECT_EQ(i.load(), INT32_MIN);

    Shared<Mode> m = Mode::held;
    EXPECT_EQ(m.load(), Mode::held);
    m.store(Mode::off);
    EXPECT_EQ(m.load(), Mode::off);
}

TEST(Shared, CopiesCarryTheValueAndStayIndependent) {
    Settings a;
    a.gain.store(0.75f);
    a.source[1].store(12);
    a.mute.store(1);
    a.mode.store(Mode::held);

    Settings b = a;
    EXPECT_EQ(b.gain.load(), 0.75f);
    EXPECT_EQ(b.source[0].load(), -1);
    EXPECT_EQ(b.source[1].load(), 12);
    EXPECT_EQ(b.mute.load(), 1);
    EXPECT_EQ(b.mode.load(), Mode::held);

    b.gain.store(0.0f);
    EXPECT_EQ(a.gain.load(), 0.75f) << "a copy shares no storage with its source";

    Settings c;
    c = a;
    EXPECT_EQ(c.source[1].load(), 12);
    EXPECT_EQ(c.mode.load(), Mode::held);

    std::vector<Shared<float>> values(4, Shared<float>(2.0f));
    values.resize(64);
    EXPECT_EQ(values[3].load(), 2.0f);
    EXPECT_EQ(values[63].load(), 0.0f);
}

// One thread stores while another loads, as the editor and the audio thread do; every value the
// reader sees is one the writer stored, and the last store is seen after the join. Runs under
// ThreadSanitizer, which must report no race.
TEST(Shared, OneThreadStoresWhileAnotherLoads) {
    constexpr int32_t stores = 200000;
    Shared<int32_t> counter = 0;
    Shared<float> level = 0.0f;

    std::thread writer([&] {
        for (int32_t n = 1; n <= stores; ++n) {
            level.store(static_cast<float>(n & 0xffff));
            counter.store(n);
        }
    });
    int32_t seen = 0;
    bool inRange = true;
    while (seen < stores) {
        const int32_t n = counter.load();
        inRange = inRange && n >= seen && n <= stores;
        const float l = level.load();
        inRange = inRange && l >= 0.0f && l <= 65535.0f;
        seen = n;
    }
    writer.join();
    EXPECT_TRUE(inRange) << "a relaxed load sees only stored values, never an older one than before";
    EXPECT_EQ(counter.load(), stores);
    EXPECT_EQ(level.load(), static_cast<float>(stores & 0xffff));
}
