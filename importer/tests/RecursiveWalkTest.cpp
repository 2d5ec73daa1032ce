// The recursive walk over the signal graph: cycles, shared upstream objects, early stop, flagged
// wires, and the walk bits left behind, also after a hook threw.
#include "SignalGraphTestSupport.h"
#include "importer/framework/RecursiveWalk_V2IMPORT.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using TESTING::PinCounts;
using TESTING::TestModule;

class CountingWalk : public RecursiveWalk {
public:
    std::map<ThroughputLayer*, int> entered;
    int pinCycles = 0;
    int completions = 0;
    ThroughputLayer* throwAt = nullptr;

protected:
    void enterLayer(ThroughputLayer* layer, RecursableObject*) override {
        ++entered[layer];
        if (layer == throwAt) throw std::runtime_error("hook failed");
    }
    void onCycleAtPin(PinBase*, ThroughputLayer*) override { ++pinCycles; }
    void complete() override { ++completions; }
};

class CountingFinder : public FeedbackFinder {
public:
    using FeedbackFinder::FeedbackFinder;
    std::map<ThroughputLayer*, int> entered;

protected:
    void enterLayer(ThroughputLayer* layer, RecursableObject*) override { ++entered[layer]; }
};

constexpr WalkOptions plain{0, 0, 0, 0, 0};

class RecursiveWalkFixture : public ::testing::Test {
protected:
    void TearDown() override {
        for (TestModule* m : modules) {
            m->deinit();
            delete m;
        }
    }
    TestModule* make(PinCounts counts = {1, 1, 0, 0}) {
        auto* m = new TestModule(counts);
        m->attach(nullptr);
        modules.push_back(m);
        return m;
    }
    static OutputPin* out(TestModule* m, std::size_t i = 0) { return m->outside().audioOutput(i); }
    static InputPin* in(TestModule* m, std::size_t i = 0) { return m->outside().audioInput(i); }

    // No walk bit on any module or pin.
    void expectNoBits() const {
        for (TestModule* m : modules) {
            EXPECT_EQ(m->flags(), 0u);
            for (PinListBase* list :
                 {&m->audioInputs(), &m->audioOutputs(), &m->midiInputs(), &m->midiOutputs()})
                for (std::size_t i = 0; i < list->count(); ++i) {
                    EXPECT_EQ(list->inputAt(i)->flags(), 0u);
                    EXPECT_EQ(list->outputAt(i)->flags(), 0u);
                }
        }
    }

    TESTING::OwnerThreadScope owner;
    std::vector<TestModule*> modules;
};

TEST_F(RecursiveWalkFixture, ACycleIsReportedOnce) {
    TestModule* a = make();
    TestModule* b = make();
    ASSERT_TRUE(in(a)->connect(out(b)));
    ASSERT_TRUE(in(b)->connect(out(a)));
    CountingWalk walk;
    walk.walkFromPin(out(a), plain, 0);
    EXPECT_TRUE(walk.cycleFound());
    EXPECT_EQ(walk.pinCycles, 1);
    EXPECT_EQ(walk.entered[a], 1);
    EXPECT_EQ(walk.entered[b], 1);
    EXPECT_EQ(walk.completions, 1);
    expectNoBits();
}

TEST_F(RecursiveWalkFixture, ASharedUpstreamObjectIsEnteredOnce) {
    // a feeds b and c, both feed d.
    TestModule* a = make();
    TestModule* b = make();
    TestModule* c = make();
    TestModule* d = make({2, 1, 0, 0});
    ASSERT_TRUE(in(b)->connect(out(a)));
    ASSERT_TRUE(in(c)->connect(out(a)));
    ASSERT_TRUE(in(d, 0)->connect(out(b)));
    ASSERT_TRUE(in(d, 1)->connect(out(c)));
    CountingWalk walk;
    walk.walkFromPin(out(d), plain, 0);
    EXPECT_FALSE(walk.cycleFound());
    for (TestModule* m : {a, b, c, d})
        EXPECT_EQ(walk.entered[m], 1);
    expectNoBits();

    // A second walk with the same object starts afresh.
    walk.walkFromLayer(d, plain);
    EXPECT_EQ(walk.entered[a], 2);
    expectNoBits();
}

TEST_F(RecursiveWalkFixture, TheFinderStopsAtTheTargetOnlyWhenAskedTo) {
    TestModule* b = make();
    TestModule* c = make();
    TestModule* d = make();
    ASSERT_TRUE(in(d)->connect(out(b)));
    ASSERT_TRUE(in(d)->connect(out(c)));
    {
        CountingFinder finder(in(b));
        finder.walkFromPin(out(d), WalkOptions{0, 1, 0, 0, 0}, 0);
        EXPECT_TRUE(finder.found());
        EXPECT_EQ(finder.entered.count(c), 0u);
    }
    {
        CountingFinder finder(in(b));
        finder.walkFromPin(out(d), plain, 0);
        EXPECT_TRUE(finder.found());
        EXPECT_EQ(finder.entered[c], 1);
    }
    expectNoBits();
}

TEST_F(RecursiveWalkFixture, FlaggedWiresAreFollowedOnlyWhenAsked) {
    TestModule* a = make();
    TestModule* b = make();
    ASSERT_TRUE(in(b)->connect(out(a)));
    in(b)->wires().front()->setFlag(eWireFollowOnRequest);
    CountingWalk without;
    without.walkFromPin(out(b), plain, 0);
    EXPECT_EQ(without.entered.count(a), 0u);
    CountingWalk with;
    with.walkFromPin(out(b), WalkOptions{0, 0, 0, 0, 1}, 0);
    EXPECT_EQ(with.entered[a], 1);
}

TEST_F(RecursiveWalkFixture, RecordedSuccessorsAreWalkedUnlessOption3) {
    TestModule* a = make();
    TestModule* side = make();
    // The successor map lives for one walk, so the layer records it when the walk reaches it.
    class RegisteringModule : public TestModule {
    public:
        ThroughputLayer* next = nullptr;
        void linkRegistration(RecursiveWalk& walk) override { walk.recordSuccessor(this, next); }
    };
    auto* r = new RegisteringModule;
    r->attach(nullptr);
    r->next = side;
    ASSERT_TRUE(in(a)->connect(r->outside().audioOutput(0)));
    CountingWalk walk;
    walk.walkFromPin(out(a), plain, 0);
    EXPECT_EQ(walk.entered[side], 1);
    CountingWalk skipping;
    skipping.walkFromPin(out(a), WalkOptions{0, 0, 0, 1, 0}, 0);
    EXPECT_EQ(skipping.entered.count(side), 0u);
    r->deinit();
    delete r;
}

TEST_F(RecursiveWalkFixture, NoBitsRemainAfterAHookThrew) {
    TestModule* a = make();
    TestModule* b = make();
    TestModule* c = make();
    ASSERT_TRUE(in(b)->connect(out(a)));
    ASSERT_TRUE(in(c)->connect(out(b)));
    CountingWalk walk;
    walk.throwAt = a;
    EXPECT_THROW(walk.walkFromPin(out(c), plain, 0), std::runtime_error);
    EXPECT_EQ(walk.entered[b], 1);
    expectNoBits();
    // The graph can be walked again in full.
    walk.throwAt = nullptr;
    walk.walkFromPin(out(c), plain, 0);
    EXPECT_EQ(walk.entered[a], 2);
}

} // namespace
} // namespace OV::V2IMPORT
