// The calling thread's description and real-time request: names cut to what the kernel keeps, and the
// environment switch that keeps test programs off real-time scheduling.
#include "platform/threads/ThreadControl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>

namespace OV::PLATFORM {
namespace {

TEST(ThreadControl, NamesAreCutToFifteenBytesOnAWholeCharacter) {
    struct Case {
        std::string name;
        std::string kept;
    };
    const Case cases[] = {
        {"WASAPI Studio Interface 24", "WASAPI Studio I"},
        {"short", "short"},
        {"exactly fifteen", "exactly fifteen"},
        {"WASAPI Gerät Zwei", "WASAPI Gerät Z"},
        // Each "ä" takes two bytes: the third one would straddle the cut, so it goes whole.
        {"WASAPI Ger\xC3\xA4\xC3\xA4\xC3\xA4t", "WASAPI Ger\xC3\xA4\xC3\xA4"},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(fitThreadDescription(c.name)), c.kept) << c.name;
        std::thread([&] {
            int error = -1;
            EXPECT_TRUE(setCurrentThreadDescription(c.name, error));
            EXPECT_EQ(error, 0);
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            EXPECT_EQ(std::string(name), c.kept);
        }).join();
    }
}

TEST(ThreadControl, TheSwitchKeepsThreadsOffRealTimeScheduling) {
    const char* saved = std::getenv("OV_NO_REALTIME");
    const std::string previous = saved ? saved : "";
    struct Case {
        const char* value; // null: unset
        bool off;
    };
    const Case cases[] = {{"1", true},  {"yes", true}, {"00", true},
                          {"0", false}, {"", false},   {nullptr, false}};
    for (const Case& c : cases) {
        if (c.value)
            setenv("OV_NO_REALTIME", c.value, 1);
        else
            unsetenv("OV_NO_REALTIME");
        EXPECT_EQ(realtimeSchedulingSwitchedOff(), c.off) << (c.value ? c.value : "unset");
        if (!c.off) continue;
        std::thread([] {
            int error = 0;
            EXPECT_FALSE(requestRealtimeScheduling(error));
            EXPECT_EQ(error, ECANCELED);
            EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        }).join();
    }
    // Allowed, the request either takes effect on the calling thread alone or is refused by the system.
    unsetenv("OV_NO_REALTIME");
    std::thread([] {
        int error = -1;
        const bool granted = requestRealtimeScheduling(error);
        EXPECT_EQ(sched_getscheduler(0), granted ? SCHED_FIFO : SCHED_OTHER) << error;
        if (granted)
            EXPECT_EQ(error, 0);
        else
            EXPECT_NE(error, 0);
    }).join();
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    if (saved) setenv("OV_NO_REALTIME", previous.c_str(), 1);
}

} // namespace
} // namespace OV::PLATFORM
