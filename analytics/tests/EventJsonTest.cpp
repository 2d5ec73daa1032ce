// Tests of property values, events and their JSON text, and the JSON-level event operations.
#include "analytics/Client_URET.h"
#include "analytics/EventJson_URET.h"
#include "analytics/Event_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/SessionMarker_URET.h"

#include "libs/ovlibs/gp/tests/RegistryTestTools.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using namespace ov::uret;

// The tests compare serialised text, so one string covers both the conversion to JSON and the way
// the library prints it.
std::string text(const PropertyValue& value) {
    return toJson(value).serialize();
}

// Gives the case table a typed map to write inline. The explicit pair type lets nested braces turn
// into property values.
PropertyMap map(std::initializer_list<std::pair<const std::string, PropertyValue>> entries) {
    return PropertyMap(entries);
}

TEST(PropertyJsonText, EachKindIsWrittenAsTheTrackingServiceExpects) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles print with up to 17 significant digits: 0.1 becomes 0.10000000000000001, while 2.0
    // becomes 2 with no decimal point. JSON has no NaN or infinity, so these become null. Bytes
    // that are not valid UTF-8 are dropped, in keys too, and the slash is not escaped. Map keys
    // come out in byte order, so "B" stands before "a". The literal with \xff is split because a
    // following b would count as another hex digit.
    const struct {
        PropertyValue value;
        const char* json;
    } cases[] = {
        {PropertyValue(), "null"},
        {PropertyList(), "[]"},
        {PropertyMap(), "{}"},
        {int64_t{-5}, "-5"},
        {int64_t{0}, "0"},
        {uint64_t{0}, "0"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
        {0.1, "0.10000000000000001"},
        {2.0, "2"},
        {-1.5e-300, "-1.5000000000000001e-300"},
        {nan, "null"},
        {inf, "null"},
        {-inf, "null"},
        {std::string("plain"), "\"plain\""},
        {std::string("q\"b\\s/\b\f\n\r\t\x01\x1f"), "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001F\""},
        {std::string("a\xff"
                     "b"),
         "\"ab\""},
        // Overlong "/", a lone surrogate, a truncated sequence and a code point above U+10FFFF all go.
        {std::string("x\xc0\xafy\xed\xa0\x80z\xe2\x82w\xf4\x90\x80\x80v"), "\"xyzwv\""},
        {std::string("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9"), "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\""},
        {map({{"b", int64_t{1}}, {"B", int64_t{2}}, {"a", std::string("x")}}),
         "{\"B\":2,\"a\":\"x\",\"b\":1}"},
        {PropertyList{map({{"l", PropertyList{int64_t{1}, PropertyList{}}}}), PropertyValue()},
         "[{\"l\":[1,[]]},null]"},
        {map({{"k\xff", int64_t{1}}}), "{\"k\":1}"},
    };
    // The expected text is also the failure message, because the rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(text(c.value), c.json) << c.json;
}

TEST(PropertyJsonText, NumbersIgnoreTheProcessLocale) {
    // A locale whose decimal separator is a comma, built for this test only.
    OV::TESTING::TempFolder folder("uret-locale");
    // The output is discarded, as a system without the locale sources is expected: the nonzero
    // status then skips the test and does not fail it.
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE";
    // LOCPATH makes the C library look for locales in this folder, so the system needs no
    // installed de_DE.
    setenv("LOCPATH", folder.path().c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE did not load";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    // A control for the setup: printf must really write a comma. Without it, the checks below
    // could pass in a locale that uses a dot and prove nothing.
    EXPECT_STREQ(printed, "0,5");
    EXPECT_EQ(text(0.1), "0.10000000000000001");
    // A comma from the locale would do more than change a number inside a list: [-2,5] would be
    // valid JSON with two elements. The large value covers the exponent form.
    EXPECT_EQ(text(PropertyList{-2.5, 1e21}), "[-2.5,1e+21]");
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

// which() is the position of the held type in the variant's list of types. Code that compares it
// with these constants would silently take the wrong branch if the types were reordered without
// them.
TEST(PropertyJsonText, KindIndicesKeepTheirOrder) {
    EXPECT_EQ(PropertyValue().which(), kNothing);
    EXPECT_EQ(PropertyValue(int64_t{1}).which(), kSigned);
    EXPECT_EQ(PropertyValue(uint64_t{1}).which(), kUnsigned);
    EXPECT_EQ(PropertyValue(1.0).which(), kDouble);
    EXPECT_EQ(PropertyValue(std::string()).which(), kText);
    EXPECT_EQ(PropertyValue(PropertyList()).which(), kList);
    EXPECT_EQ(PropertyValue(PropertyMap()).which(), kMap);
}

TEST(PropertyJsonText, DeepTreesCopyWhole) {
    PropertyValue tree = PropertyMap();
    // Points at the innermost map. Each step puts an empty map under "n" and moves into it, which
    // gives 200 levels below the root.
    PropertyValue* inner = &tree;
    for (int i = 0; i < 200; ++i) {
        auto& m = boost::get<PropertyMap>(*inner);
        m["n"] = PropertyMap();
        inner = &m["n"];
    }
    const PropertyValue copy = tree;
    // Emptying the original after the copy shows that the two share no nodes: a shallow copy would
    // lose its content here.
    boost::get<PropertyMap>(tree).clear();
    const std::string json = text(copy);
    // Each level adds the six characters {"n":} around the next one, and the innermost map is {}.
    // That makes 200 * 6 + 2 = 1202.
    EXPECT_EQ(json.size(), 200 * std::string("{\"n\":}").size() + 2);
    EXPECT_EQ(text(tree), "{}");
}

TEST(EventModel, FreshEventsAndPropertyAccess) {
    EXPECT_EQ(text(Event(kEventOptOut, true).body), "{\"event\":\"Opt out\",\"properties\":{}}");

    Event event(kEventApplicationEnd, false);
    // Asking with hasProperty() adds nothing, but property() creates a missing entry that holds no
    // value. A mere read of "n" is therefore enough to make it exist, and it appears as null in
    // the text below.
    EXPECT_FALSE(event.hasProperty("n"));
    EXPECT_EQ(event.property("n").which(), kNothing);
    EXPECT_TRUE(event.hasProperty("n"));
    // property() returns a reference, so an assignment through it writes into the event's body.
    event.property("time") = int64_t{1700000000};
    event.property("Was cached") = uint64_t{0};
    EXPECT_EQ(
        text(event.body),
        "{\"event\":\"Application end\",\"properties\":{\"Was cached\":0,\"n\":null,\"time\":1700000000}}");

    // An event whose body lost its shape reports the variant's error.
    Event broken("x", false);
    // Two kinds of damage are covered: a body without its properties member, and a body that is no
    // map at all. Both throw and neither is repaired.
    boost::get<PropertyMap>(broken.body).erase(kJsonProperties);
    EXPECT_THROW(broken.property("a"), boost::bad_get);
    broken.body = int64_t{1};
    EXPECT_THROW(broken.hasProperty("a"), boost::bad_get);
}

TEST(EventModel, ApplicationStartCarriesAbnormalTerminationAsANumber) {
    RegistryTestTools::TestHives hives;
    // With no marker installed the event still carries the property, with the value 0.
    EXPECT_EQ(text(makeApplicationStartEvent().property(kPropAbnormalTermination)), "0");

    // A session that was never ended leaves its marker set; the next one reports it.
    installSessionMarker(std::make_unique<SessionMarker>("Halvion"));
    // The first session's marker found nothing set before it, so its own start is not reported as
    // following a crash.
    EXPECT_EQ(text(makeApplicationStartEvent().property(kPropAbnormalTermination)), "0");
    // The order matters. This marker is built while the first is still installed and uret-init is
    // set, which is what it sees as an abnormal end. Removing the first marker beforehand would
    // clear the setting and leave nothing to report.
    auto marker = std::make_unique<SessionMarker>("Halvion");
    EXPECT_TRUE(marker->abnormalTermination);
    removeSessionMarker();
    // The second marker keeps what it found when it was built, although the first one's removal
    // has cleared the setting since.
    installSessionMarker(std::move(marker));
    const Event start = makeApplicationStartEvent();
    EXPECT_TRUE(start.persistent);
    EXPECT_EQ(toJson(start.body).serialize(),
              "{\"event\":\"Application start\",\"properties\":{\"Abnormal termination\":1}}");
    removeSessionMarker();
    // The setting is a DWORD, so a cleared marker is four zero bytes and not a missing value.
    EXPECT_EQ(RegistryTestTools::TestHives::get(OV::PLATFORM::RegistryHive::User,
                                                "Software\\Orvalis\\Halvion", "uret-init")
                  .data,
              RegistryTestTools::bytes({0, 0, 0, 0}));
}

TEST(EventModel, ClockProvidersGiveWholeSeconds) {
    // Taken before the call, so it is a lower bound. The upper bound allows one more second, in
    // case the clock passes a second boundary between the two readings.
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const PropertyValue now = timeProvider(nullptr);
    ASSERT_EQ(now.which(), kSigned);
    EXPECT_GE(boost::get<int64_t>(now), before);
    EXPECT_LE(boost::get<int64_t>(now), before + 1);
    // Whole seconds since the client's start, truncated.
    const int64_t steadyNow = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
    // startTime is in nanoseconds of the steady clock. An age of 5.7 s truncates to 5; 6 is
    // accepted as well, because another 0.3 s may pass on a slow machine before the provider reads
    // the clock.
    Client::instance().startTime = steadyNow - 5'700'000'000;
    const PropertyValue uptime = uptimeProvider(nullptr);
    ASSERT_EQ(uptime.which(), kSigned);
    EXPECT_GE(boost::get<int64_t>(uptime), 5);
    EXPECT_LE(boost::get<int64_t>(uptime), 6);
    // The client instance is shared by the whole test program, so the changed start time is not
    // left to later tests.
    Client::instance().startTime = 0;
}

web::json::value parse(const char* json) {
    return web::json::value::parse(json);
}

TEST(EventJsonOperations, OnlyObjectsWithANameAndPropertiesAreEvents) {
    const struct {
        const char* json;
        bool event;
    } cases[] = {
        {"{\"event\":\"e\",\"properties\":{}}", true},
        {"[{\"event\":\"e\",\"properties\":{}}]", false},
        {"{\"event\":\"\",\"properties\":{}}", false},
        {"{\"event\":5,\"properties\":{}}", false},
        {"{\"event\":\"e\"}", false},
        {"{\"event\":\"e\",\"properties\":[]}", false},
        {"null", false},
    };
    // Each row goes through test, set and remove. Setting must succeed exactly where isEventJson()
    // says yes, and the value ends up as it began in both cases: an event loses the added token
    // again, anything else was never changed.
    for (const auto& c : cases) {
        web::json::value json = parse(c.json);
        EXPECT_EQ(isEventJson(json), c.event) << c.json;
        EXPECT_EQ(setEventJsonProperty(json, "token", std::string("t")), c.event) << c.json;
        // A refused set must not leave a partial change, such as a newly created properties
        // object.
        if (!c.event) {
            EXPECT_EQ(json, parse(c.json)) << c.json;
        }
        removeEventJsonProperty(json, "token");
        EXPECT_EQ(json, parse(c.json)) << c.json;
    }
}

TEST(EventJsonOperations, SetReplacesRemoveAndGetFindMembers) {
    web::json::value json = parse("{\"event\":\"e\",\"properties\":{\"time\":3,\"token\":\"old\"}}");
    // Setting an existing name replaces its value, so "token" appears once in the text below.
    // Setting a new name adds a member.
    EXPECT_TRUE(setEventJsonProperty(json, "token", std::string("new")));
    EXPECT_TRUE(setEventJsonProperty(json, "Was cached", uint64_t{1}));
    EXPECT_EQ(json.serialize(),
              "{\"event\":\"e\",\"properties\":{\"Was cached\":1,\"time\":3,\"token\":\"new\"}}");

    const std::string before = json.serialize();
    // Removing a name that is not there is no error and changes nothing.
    removeEventJsonProperty(json, "absent");
    EXPECT_EQ(json.serialize(), before);
    removeEventJsonProperty(json, "token");
    EXPECT_EQ(json.serialize(), "{\"event\":\"e\",\"properties\":{\"Was cached\":1,\"time\":3}}");

    // The starting text shows whether the output was written: a failed lookup must leave it alone,
    // so callers can put a default there first.
    web::json::value out = web::json::value::string("untouched");
    EXPECT_FALSE(getEventJsonProperty(json, "token", out));
    EXPECT_EQ(out.as_string(), "untouched");
    EXPECT_TRUE(getEventJsonProperty(json, "time", out));
    EXPECT_EQ(out.serialize(), "3");
}

// Integers are cut to their low 32 bits and read as signed: 4294967295 has all 32 bits set and
// gives -1, and 0x100000005 loses its top bit and gives 5. Everything that is not an integer gives
// 0, so a result of 0 does not tell a missing property from a stored 0.
TEST(EventJsonOperations, IntPropertyKeepsTheLow32BitsOfIntegersOnly) {
    web::json::value json = parse("{\"event\":\"e\",\"properties\":{}}");
    const struct {
        PropertyValue value;
        int32_t result;
    } cases[] = {
        {2.5, 0},
        {2.0, 0},
        {int64_t{7}, 7},
        {uint64_t{4294967295u}, -1},
        {int64_t{-2}, -2},
        {int64_t{0x100000005}, 5},
        {std::numeric_limits<uint64_t>::max(), -1},
        {std::string("7"), 0},
        {PropertyValue(), 0},
    };
    for (const auto& c : cases) {
        // The same event serves all rows, since setting replaces the value of the row before.
        ASSERT_TRUE(setEventJsonProperty(json, "Session ID", c.value));
        EXPECT_EQ(eventJsonIntProperty(json, "Session ID"), c.result) << text(c.value);
    }
    // Parsed text counts the same way as converted values.
    EXPECT_EQ(eventJsonIntProperty(parse("{\"event\":\"e\",\"properties\":{\"s\":4294967297}}"), "s"), 1);
    // The decimal point makes the parsed number a double, so 7.0 gives 0 although its value is
    // whole.
    EXPECT_EQ(eventJsonIntProperty(parse("{\"event\":\"e\",\"properties\":{\"s\":7.0}}"), "s"), 0);
    EXPECT_EQ(eventJsonIntProperty(parse("{\"event\":\"e\",\"properties\":{}}"), "s"), 0);
    // The empty name means this is no event, so the 3 in its properties is not read.
    EXPECT_EQ(eventJsonIntProperty(parse("{\"event\":\"\",\"properties\":{\"s\":3}}"), "s"), 0);
}

} // namespace
