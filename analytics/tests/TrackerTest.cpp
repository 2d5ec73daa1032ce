// Tests of the tracker on its own: how an event's properties are completed, the queue's order, and which
// persistent events the save keeps.
#include "analytics/EventJson_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/Tracker_URET.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace ov::uret;

std::optional<web::json::value> property(const web::json::value& event, const std::string& key) {
    web::json::value out;
    if (!getEventJsonProperty(event, key, out)) return std::nullopt;
    return out;
}

std::vector<web::json::value> drain(Tracker& tracker) {
    std::vector<web::json::value> out;
    for (QueuedEvent& entry : tracker.takeBatch(1000000))
        out.push_back(std::move(entry.event));
    return out;
}

TEST(TrackerProperties, FixedValueAndProviderReplaceEachOther) {
    Tracker tracker;
    int calls = 0;
    tracker.addPropertyProvider("Sample rate", [&](void*) -> PropertyValue {
        ++calls;
        return int64_t{48000};
    });
    tracker.enqueue(Event("a", false), nullptr, {});
    tracker.setProperty("Sample rate", std::string("fixed"));
    tracker.enqueue(Event("b", false), nullptr, {});
    tracker.addPropertyProvider("Sample rate", [&](void*) -> PropertyValue {
        ++calls;
        return int64_t{96000};
    });
    tracker.enqueue(Event("c", false), nullptr, {});

    const auto events = drain(tracker);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(property(events[0], "Sample rate")->as_number().to_int64(), 48000);
    EXPECT_EQ(property(events[1], "Sample rate")->as_string(), "fixed");
    EXPECT_EQ(property(events[2], "Sample rate")->as_number().to_int64(), 96000);
    EXPECT_EQ(calls, 2);
}

TEST(TrackerProperties, EventsOwnValueWinsAndItsProviderIsNotCalled) {
    Tracker tracker;
    int calls = 0;
    void* seenContext = nullptr;
    int context = 0;
    tracker.addPropertyProvider("Sample rate", [&](void* c) -> PropertyValue {
        ++calls;
        seenContext = c;
        return int64_t{48000};
    });
    tracker.setProperty("Host", std::string("Standalone"));
    Event own("own", true);
    own.property("Sample rate") = int64_t{44100};
    own.property("Host") = std::string("mine");
    tracker.enqueue(std::move(own), &context, {});
    EXPECT_EQ(calls, 0);
    tracker.enqueue(Event("other", false), &context, {});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenContext, &context);

    const auto events = drain(tracker);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(property(events[0], "Sample rate")->as_number().to_int64(), 44100);
    EXPECT_EQ(property(events[0], "Host")->as_string(), "mine");
    EXPECT_EQ(property(events[1], "Host")->as_string(), "Standalone");
}

TEST(TrackerProperties, BareEventCarriesOnlyWasCachedZero) {
    Tracker tracker;
    tracker.enqueue(Event("bare", false), nullptr, {});
    const auto events = drain(tracker);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].serialize(), R"({"event":"bare","properties":{"Was cached":0}})");
}

TEST(TrackerQueue, BatchesLeaveTheFrontInOrder) {
    Tracker tracker;
    for (int i = 0; i < 7; ++i)
        tracker.enqueue(Event("e" + std::to_string(i), i % 2 == 0), nullptr, {});
    tracker.requeue(web::json::value::parse(R"({"event":"back","properties":{}})"));
    const auto first = tracker.takeBatch(5);
    const auto rest = tracker.takeBatch(5);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(rest.size(), 3u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first[i].event.at("event").as_string(), "e" + std::to_string(i));
        EXPECT_EQ(first[i].persistent, i % 2 == 0);
    }
    EXPECT_EQ(rest[2].event.at("event").as_string(), "back");
    EXPECT_TRUE(rest[2].persistent);
    EXPECT_TRUE(tracker.queueEmpty());
}

// 1,600 persistent events numbered by "n"; the ones at 99..120 share the session value given.
struct SavedCase {
    int64_t sharedSession;
    uint64_t limit;
    size_t expectedCount;
    int64_t expectedFirst;
};

class TrackerSave : public ::testing::TestWithParam<SavedCase> {};

TEST_P(TrackerSave, KeepsTheNewestFromASessionBoundary) {
    const SavedCase c = GetParam();
    Tracker tracker;
    tracker.dataFile.maxSavedEvents = c.limit;
    tracker.dataFile.sessionPropertyName = kPropSessionId;
    int completions = 0;
    for (int64_t i = 0; i < 1600; ++i) {
        Event event("e", true);
        event.property("n") = i;
        // Every other event has a session of its own.
        event.property(kPropSessionId) = i >= 99 && i <= 120 ? c.sharedSession : 1000 + i;
        tracker.enqueue(std::move(event), nullptr, [&](bool, std::string) { ++completions; });
        Event dropped("transient", false);
        tracker.enqueue(std::move(dropped), nullptr, [&](bool, std::string) { ++completions; });
    }
    const auto saved = tracker.takeSavedEvents();
    EXPECT_TRUE(tracker.queueEmpty());
    EXPECT_EQ(completions, 0);
    ASSERT_EQ(saved.size(), c.expectedCount);
    for (size_t i = 0; i < saved.size(); ++i)
        ASSERT_EQ(property(saved[i], "n")->as_number().to_int64(), c.expectedFirst + static_cast<int64_t>(i));
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackerSave,
                         ::testing::Values(SavedCase{7, 1500, 1479, 121}, // the straddling session goes whole
                                           SavedCase{0, 1500, 1500, 100}, // no session value: a plain cut
                                           SavedCase{7, 1600, 1600, 0},   // everything fits
                                           SavedCase{7, 0, 0, 0}));       // saving is off

// When the newest session alone holds more events than are kept, its newest are kept rather than none.
TEST(TrackerSaveSession, ASessionLargerThanTheLimitKeepsItsNewest) {
    const struct {
        int64_t events;
        uint64_t limit;
        int64_t expectedFirst;
    } cases[] = {{4, 2, 2}, {1600, 1500, 100}, {1501, 1500, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        Tracker tracker;
        tracker.dataFile.maxSavedEvents = c.limit;
        tracker.dataFile.sessionPropertyName = kPropSessionId;
        for (int64_t i = 0; i < c.events; ++i) {
            Event event("e", true);
            event.property("n") = i;
            event.property(kPropSessionId) = int64_t{5};
            tracker.enqueue(std::move(event), nullptr, {});
        }
        const auto saved = tracker.takeSavedEvents();
        ASSERT_EQ(saved.size(), c.limit);
        for (size_t i = 0; i < saved.size(); ++i)
            ASSERT_EQ(property(saved[i], "n")->as_number().to_int64(),
                      c.expectedFirst + static_cast<int64_t>(i));
    }
}

// A data file of more events than are kept gives back only the newest of them.
TEST(TrackerLoad, TheDataFileIsReadUpToTheLimitNewestFirst) {
    OV::TESTING::TempFolder folder("uret-tracker-load");
    const struct {
        int64_t inFile;
        uint64_t limit;
        size_t expectedCount;
        int64_t expectedFirst;
    } cases[] = {{3000, 1500, 1500, 1500}, {1500, 1500, 1500, 0}, {10, 1500, 10, 0}, {10, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inFile) + " in the file, limit " + std::to_string(c.limit));
        web::json::value events = web::json::value::array(static_cast<size_t>(c.inFile));
        for (int64_t i = 0; i < c.inFile; ++i) {
            web::json::value event = web::json::value::object();
            event[kJsonEvent] = web::json::value::string("e");
            event[kJsonProperties] = web::json::value::object();
            event[kJsonProperties]["n"] = web::json::value::number(i);
            events[static_cast<size_t>(i)] = event;
        }
        const auto file = folder.write("UserData.json", events.serialize());
        Tracker tracker;
        tracker.dataFile = DataFileSettings{file, c.limit, kPropSessionId};
        tracker.loadSavedEvents();
        const auto loaded = drain(tracker);
        ASSERT_EQ(loaded.size(), c.expectedCount);
        for (size_t i = 0; i < loaded.size(); ++i)
            ASSERT_EQ(property(loaded[i], "n")->as_number().to_int64(),
                      c.expectedFirst + static_cast<int64_t>(i));
    }
}

} // namespace
