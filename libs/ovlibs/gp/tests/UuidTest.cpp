#include "gp/Uuid_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

using OV::GP::newUuid;
using OV::GP::Uuid;

TEST(Uuid, CarriesTheVersionFourAndVariantBits) {
    for (int i = 0; i < 1000; ++i) {
        const Uuid id = newUuid();
        EXPECT_EQ(id[6] >> 4, 4);
        EXPECT_EQ(id[8] >> 6, 2);
    }
}

TEST(Uuid, TheRandomBitsVary) {
    // Every one of the 122 random bits takes both values over a few hundred draws; a generator that
    // is re-seeded with a constant, or a mask that clears a byte, shows up here.
    Uuid seenOne{};
    Uuid seenZero{};
    for (int i = 0; i < 500; ++i) {
        const Uuid id = newUuid();
        for (size_t b = 0; b < id.size(); ++b) {
            seenOne[b] |= id[b];
            seenZero[b] |= static_cast<uint8_t>(~id[b]);
        }
    }
    for (size_t b = 0; b < 16; ++b) {
        const uint8_t fixedOne = b == 6 ? 0x40 : b == 8 ? 0x80 : 0;
        const uint8_t fixedZero = b == 6 ? 0xB0 : b == 8 ? 0x40 : 0;
        EXPECT_EQ(seenOne[b], static_cast<uint8_t>(0xFF & ~fixedZero)) << "byte " << b;
        EXPECT_EQ(seenZero[b], static_cast<uint8_t>(0xFF & ~fixedOne)) << "byte " << b;
    }
}

TEST(Uuid, NoRepeatsAcrossEightThreads) {
    constexpr int threads = 8;
    constexpr int perThread = 20000;
    std::vector<std::vector<Uuid>> drawn(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&drawn, t] {
            drawn[t].reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                drawn[t].push_back(newUuid());
        });
    }
    for (auto& worker : workers)
        worker.join();
    std::set<Uuid> all;
    for (const auto& list : drawn)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(threads * perThread));
}
