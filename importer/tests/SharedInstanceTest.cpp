// Shared descriptor instances: one object per accessor, built once even when eight threads ask
// first, tried again after a constructor threw; the values of the shared rows that differ from
// their families.
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/descriptors/SharedInstance_V2IMPORT.h"
#include "importer/descriptors/SpecialValueNames_V2IMPORT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace OV::V2IMPORT::DESC {
namespace {

std::atomic<int> slowConstructions{0};
struct SlowToBuild {
    SlowToBuild() {
        slowConstructions.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        names.assign(100, "x");
    }
    std::vector<std::string> names;
};

std::atomic<int> throwingAttempts{0};
struct FailsFirst {
    FailsFirst() {
        if (throwingAttempts.fetch_add(1) == 0) throw std::bad_alloc();
    }
    int value = 7;
};

template <class F> std::vector<const void*> fromEightThreads(F first) {
    std::vector<const void*> seen(8);
    std::barrier start(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = first();
        });
    }
    for (auto& t : threads)
        t.join();
    return seen;
}

TEST(SharedInstanceThreads, EightFirstCallersGetOneObjectBuiltOnce) {
    const auto seen =
        fromEightThreads([] { return static_cast<const void*>(&sharedInstance<SlowToBuild>()); });
    for (const void* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(slowConstructions.load(), 1);
    EXPECT_EQ(sharedInstance<SlowToBuild>().names.size(), 100u);

    // A generated accessor nobody in this process has called yet.
    const auto pitch = fromEightThreads(
        [] { return static_cast<const void*>(&DETAIL::RepeatPitchVariableProperties::instance()); });
    for (const void* p : pitch)
        EXPECT_EQ(p, pitch[0]);
    EXPECT_EQ(DETAIL::RepeatPitchVariableProperties::instance().defaultValue, 3);
}

TEST(SharedInstance, ConstructionIsTriedAgainAfterAThrow) {
    EXPECT_THROW(sharedInstance<FailsFirst>(), std::bad_alloc);
    EXPECT_EQ(sharedInstance<FailsFirst>().value, 7);
    EXPECT_EQ(&sharedInstance<FailsFirst>(), &sharedInstance<FailsFirst>());
    EXPECT_EQ(throwingAttempts.load(), 2);
}

TEST(SharedInstance, OneObjectPerAccessor) {
    EXPECT_EQ(&PanVariableProperties::instance(), &PanVariableProperties::instance());
    EXPECT_NE(static_cast<const void*>(&PanVariableProperties::instance()),
              static_cast<const void*>(&BalanceVariableProperties::instance()));
    EXPECT_EQ(&IndexSelectingSpecialNames::instance(), &IndexSelectingSpecialNames::instance());
    EXPECT_EQ(IndexSelectingSpecialNames::instance().none, "None");
    EXPECT_EQ(IndexSelectingSpecialNames::instance().unknown, "????");
    EXPECT_EQ(TrackStateTexts::instance()[TrackStateTexts::eInvalid], "Invalid");
}

TEST(SharedInstance, ValuesThatDifferFromTheirFamilies) {
    EXPECT_EQ(LofiDitherVariableProperties::instance().defaultValue, 0.0f);
    EXPECT_EQ(LofiJitterVariableProperties::instance().defaultValue, 0.0f);
    EXPECT_EQ(EreStereoVariableProperties::instance().defaultValue, 50.0f);
    EXPECT_EQ(DETAIL::SelectingNoteVariableProperties::instance().defaultValue, -1);
    EXPECT_EQ(DETAIL::SelectingNoteVariableProperties::instance().min, -1);

    const auto& generic = SLOT_DETAIL::GenericPropVariableProperties::instance();
    for (std::size_t length : {0u, 1u, 5u, 1000u}) {
        std::string name = "x";
        EXPECT_TRUE(generic.getName(length, name, true));
        EXPECT_EQ(name, "");
    }
    EXPECT_EQ(generic.fullName(), "");

    EXPECT_EQ(MIXER_MODULE_DETAIL::DebugVariableProperties::instance().steps, -2147483648);
    EXPECT_EQ(MIXER_MODULE_DETAIL::PageViewVariableProperties::instance().steps, -1);
    EXPECT_EQ(DETAIL::TrackNameVariableProperties::instance().defaultValue, "----");
    EXPECT_EQ(DETAIL::LongNameVariableProperties::instance().defaultValue, "");
    EXPECT_EQ(DETAIL::ShortNameVariableProperties::instance().defaultValue, "");

    const auto& bandwidth = PEQMid2BWVariableProperties::instance();
    EXPECT_EQ(bandwidth.min, 0.1f);
    EXPECT_EQ(bandwidth.max, 4.0f);
    EXPECT_EQ(bandwidth.unit, "Oct");
    std::string name;
    EXPECT_TRUE(bandwidth.getName(15, name, false));
    EXPECT_EQ(name, "Mid 2 Bandwidth");
}

} // namespace
} // namespace OV::V2IMPORT::DESC
