// The four-state lifecycle of engine objects and the order in which a default publisher's three
// parts move through it.
#include "ImporterTestSupport.h"
#include "importer/framework/DefaultPublisher_V2IMPORT.h"
#include "importer/framework/FlagOwner_V2IMPORT.h"

#include <gtest/gtest.h>

namespace OV::V2IMPORT {
namespace {

// The object notes the states of its publisher, parameter and property parts each time a
// registration hook runs, and a subscriber notes them again at each message. Together these
// snapshots show the order inside init and deinit, which the end states alone could not. The
// remaining tests take the state word of a single lifecycle object and the bit operations of
// FlagOwner by themselves.
class TestObject : public DESC::DefaultPublisher {
public:
    void getDefaultName(std::string& text) const override { text = "Test Module"; }
    DESC::Engine* engine() override { return nullptr; }
    DESC::TreePathSection* pathSection() override { return nullptr; }

    struct States {
        int publisher, parameters, properties;
        bool operator==(const States&) const = default;
    };
    States states() const {
        // The casts pick the base whose state is wanted, since each of the three parts keeps its
        // own.
        return {static_cast<const Publisher&>(*this).state(),
                static_cast<const ParameterOwner&>(*this).state(),
                static_cast<const PropertyOwner&>(*this).state()};
    }

    std::vector<std::pair<std::string, States>> registrations;

protected:
    void registerParameters() override { registrations.emplace_back("parameters", states()); }
    void registerProperties() override { registrations.emplace_back("properties", states()); }
};

std::ostream& operator<<(std::ostream& out, const TestObject::States& s) {
    return out << s.publisher << '/' << s.parameters << '/' << s.properties;
}

TEST(ObjectLifetime, DefaultPublisherMovesItsThreePartsInOrder) {
    TESTING::OwnerThreadScope owner;
    TestObject object;
    EXPECT_EQ(object.states(), (TestObject::States{1, 1, 1}));
    TESTING::RecordingSubscriber subscriber;
    std::vector<std::pair<int, TestObject::States>> seen;
    subscriber.onReceive = [&](std::uint64_t, int message, const MessageData*) {
        seen.emplace_back(message, object.states());
    };
    // Subscribing has to come before init, or the message sent during init would be missed.
    object.subscribe(&subscriber, 1);

    object.init();
    EXPECT_EQ(object.states(), (TestObject::States{2, 2, 2}));
    ASSERT_EQ(object.registrations.size(), 2u);
    // Parameters are registered once their owner has reached 2 and while the property owner is
    // still at 1, so this hook must not count on the properties being ready.
    EXPECT_EQ(object.registrations[0],
              std::make_pair(std::string("parameters"), TestObject::States{2, 2, 1}));
    EXPECT_EQ(object.registrations[1],
              std::make_pair(std::string("properties"), TestObject::States{2, 2, 2}));

    object.deinit();
    EXPECT_EQ(object.states(), (TestObject::States{3, 3, 3}));
    // Message 2 went out before the owners were initialised; message 3 after both were detached.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(2, TestObject::States{2, 1, 1}));
    // The publisher is still at 2 when it announces the end and moves to 3 afterwards, so a
    // subscriber hears from a publisher that is still initialised.
    EXPECT_EQ(seen[1], std::make_pair(3, TestObject::States{2, 3, 3}));
}

TEST(ObjectLifetime, EachLayerKeepsItsOwnStateWord) {
    struct Owner : TOOLS::InitDeInitObject<Owner> {};
    Owner owner;
    EXPECT_EQ(owner.state(), TOOLS::InitDeInitObjectBase::StateNew);
    owner.init();
    EXPECT_EQ(owner.state(), TOOLS::InitDeInitObjectBase::StateInitialised);
    // Marking the object released leaves the state word alone. A direct deinit then stops at
    // StateDeinitialising.
    owner.markReleased();
    EXPECT_EQ(owner.state(), TOOLS::InitDeInitObjectBase::StateInitialised);
    owner.deinit();
    EXPECT_EQ(owner.state(), TOOLS::InitDeInitObjectBase::StateDeinitialising);
}

TEST(ObjectLifetime, FlagOwnerSetsAndClearsSingleBits) {
    enum Bits : std::uint32_t { A = 1, B = 4, C = 0x400 };
    TOOLS::FlagOwner<Bits> flags(B);
    flags.setFlag(C);
    flags.setFlag(A, true);
    flags.clearFlag(B);
    // Starting from 4, adding 0x400 and 1 gives 0x405, and clearing 4 leaves 0x401.
    EXPECT_EQ(flags.flags(), 0x401u);
    EXPECT_TRUE(flags.hasFlag(C));
    EXPECT_FALSE(flags.hasFlag(B));
    // With false as second argument setFlag clears the bit, so 0x401 becomes 1.
    flags.setFlag(C, false);
    EXPECT_EQ(flags.flags(), 1u);
}

} // namespace
} // namespace OV::V2IMPORT
