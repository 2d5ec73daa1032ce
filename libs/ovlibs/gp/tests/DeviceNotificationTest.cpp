// Tests of the device-notification dispatcher with a scripted event source: which listener operation
// each broadcast reaches, in which order, and what listeners that change the list during a call see;
// then the volume-manager listeners' order and filters.
#include "gp/DeviceNotification_GP.h"

#include "DriveTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace OV::GP;
using namespace OV::PLATFORM;
using DriveTestSupport::RecordingVolumeListener;
using DriveTestSupport::ScriptedSource;
using DriveTestSupport::VolumeEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both fixtures share this one log, which shows the order of calls across different listeners.
// Each SetUp clears it, because it outlives the single test.
std::vector<std::string> callLog;

// Writes each call into the shared log; hooks let a test change the list from inside a call.
class LoggingListener : public DeviceNotificationListener {
public:
    explicit LoggingListener(std::string name) : name_(std::move(name)) {}

    void onDeviceChange(bool removed) override {
        callLog.push_back(name_ + " change " + (removed ? "removed" : "arrived"));
        // The hook runs after the entry is written, so a call stays in the log even when its hook
        // takes the listener off the list.
        if (onChange) onChange();
    }
    void onDeviceInterfaceChange(bool removed, const DeviceBroadcast* header) override {
        // A null header is logged as "(null)", so it shows up as a mismatch in the expected log
        // instead of being dereferenced.
        callLog.push_back(name_ + " interface " + (removed ? "removed " : "arrived ") +
                          (header != nullptr ? header->name : "(null)"));
        if (onInterface) onInterface();
    }
    void onVolumeChange(bool removed, const char* drive) override {
        callLog.push_back(name_ + " volume " + (removed ? "removed " : "arrived ") + drive);
        if (onVolume) onVolume();
    }

    std::function<void()> onChange, onInterface, onVolume;

private:
    std::string name_;
};

class DeviceNotifications : public ::testing::Test {
protected:
    // The factory has to be in place before the window is created, since that is when the scripted
    // source is made and started. ScriptedSource::start stores the sink in the slot, so a non-null
    // *sink_ proves that the dispatcher really started the source.
    void SetUp() override {
        callLog.clear();
        DETAIL::setDeviceEventSourceFactory(
            [slot = sink_] { return std::make_unique<ScriptedSource>(slot); });
        ASSERT_TRUE(createDeviceNotificationWindow());
        ASSERT_NE(*sink_, nullptr);
    }
    // Runs before the fixture's members are destroyed, so first and second still exist while the
    // dispatcher goes away. The factory and the volume listeners are process-wide and would
    // otherwise carry over into the next test.
    void TearDown() override {
        destroyDeviceNotificationWindow();
        DETAIL::setDeviceEventSourceFactory({});
        DETAIL::clearVolumeManagerListeners();
    }

    // Calls the sink directly on the test's thread, and the tests read the log as soon as it
    // returns. It needs a started source: stop() empties the slot, and calling an empty
    // std::function throws.
    void send(uint32_t event, const DeviceBroadcast& broadcast) { (*sink_)(event, broadcast); }
    static DeviceBroadcast volumes(std::vector<std::string> drives) {
        return {kBroadcastVolume, std::move(drives), {}};
    }
    static DeviceBroadcast deviceInterface(const std::string& name) {
        return {kBroadcastDeviceInterface, {}, name};
    }

    // The slot is shared with the factory's lambda and with the source it makes. Creating the
    // window again refills this same slot, so send() reaches the newest dispatcher.
    ScriptedSource::SinkSlot sink_ = std::make_shared<DeviceEventSource::Sink>();
    LoggingListener first{"first"};
    LoggingListener second{"second"};
};

TEST_F(DeviceNotifications, AVolumeBroadcastCallsEveryListenerPerDriveAndNoDeviceChange) {
    addDeviceNotificationListener(&first);
    addDeviceNotificationListener(&second);
    // The drives form the outer loop and the listeners the inner one: two drives and two listeners
    // give four calls, with both listeners told of /media/c before either hears of /media/d.
    send(kDeviceArrival, volumes({"/media/c", "/media/d"}));
    EXPECT_THAT(callLog, ElementsAre("first volume arrived /media/c", "second volume arrived /media/c",
                                     "first volume arrived /media/d", "second volume arrived /media/d"));
    callLog.clear();
    send(kDeviceRemoveComplete, volumes({"/media/c"}));
    EXPECT_THAT(callLog, ElementsAre("first volume removed /media/c", "second volume removed /media/c"));
}

TEST_F(DeviceNotifications, ADeviceInterfaceBroadcastCallsChangeThenInterfaceOnEachListener) {
    addDeviceNotificationListener(&first);
    addDeviceNotificationListener(&second);
    // Here the listeners form the outer loop: first gets both of its calls before second gets its
    // change call.
    send(kDeviceRemoveComplete, deviceInterface("/dev/snd/pcmC1D0p"));
    EXPECT_THAT(callLog, ElementsAre("first change removed", "first interface removed /dev/snd/pcmC1D0p",
                                     "second change removed", "second interface removed /dev/snd/pcmC1D0p"));
}

TEST_F(DeviceNotifications, OtherBroadcastsCallOnlyDeviceChange) {
    addDeviceNotificationListener(&first);
    addDeviceNotificationListener(&second);
    for (const uint32_t type : {kBroadcastPort, kBroadcastOem, kBroadcastHandle}) {
        SCOPED_TRACE(type);
        callLog.clear();
        // The name is filled in although these types have no interface call, so a wrongly routed
        // broadcast would show up as an extra entry containing ttyUSB0.
        send(kDeviceArrival, DeviceBroadcast{type, {}, "ttyUSB0"});
        EXPECT_THAT(callLog, ElementsAre("first change arrived", "second change arrived"));
    }
}

TEST_F(DeviceNotifications, EventsOtherThanArrivalAndRemovalChangeNothing) {
    addDeviceNotificationListener(&first);
    // Each of the four events is sent with a volume, an interface and a port broadcast. The log
    // must still be empty after these twelve sends, so the event is what filters here, whatever
    // the broadcast type.
    for (const uint32_t event : {kDeviceQueryRemove, kDeviceRemovePending, 0x0007u, 0u}) {
        send(event, volumes({"/media/c"}));
        send(event, deviceInterface("x"));
        send(event, DeviceBroadcast{kBroadcastPort, {}, "p"});
    }
    EXPECT_THAT(callLog, IsEmpty());
}

TEST_F(DeviceNotifications, AListenerLeavingDuringDeviceChangeMissesItsInterfaceCallButNotItsSuccessor) {
    LoggingListener third{"third"};
    addDeviceNotificationListener(&first);
    addDeviceNotificationListener(&second);
    addDeviceNotificationListener(&third);
    // The listener removes itself between its two calls. The walk must notice that before making
    // the interface call, and must still go on to third, which has moved up into the freed place.
    second.onChange = [&] { removeDeviceNotificationListener(&second); };
    send(kDeviceArrival, deviceInterface("d"));
    EXPECT_THAT(callLog,
                ElementsAre("first change arrived", "first interface arrived d", "second change arrived",
                            "third change arrived", "third interface arrived d"));
    // Three were added and one removed itself, which leaves two.
    EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 2u);
}

TEST_F(DeviceNotifications, AListenerLeavingDuringItsInterfaceCallDoesNotHideItsSuccessor) {
    addDeviceNotificationListener(&first);
    addDeviceNotificationListener(&second);
    // Removing the entry being served moves second from position 1 to position 0. A walk that
    // simply stepped on to position 1 would miss it.
    first.onInterface = [&] { removeDeviceNotificationListener(&first); };
    send(kDeviceArrival, deviceInterface("d"));
    EXPECT_THAT(callLog, ElementsAre("first change arrived", "first interface arrived d",
                                     "second change arrived", "second interface arrived d"));
}

TEST_F(DeviceNotifications, AListenerAddedDuringAWalkIsCalledInThatWalk) {
    addDeviceNotificationListener(&first);
    // The addition happens while first is being served for the only drive of the broadcast, and
    // second is still called for that drive. The volume-manager list behaves differently: there a
    // newcomer waits for the next notification.
    first.onVolume = [&] {
        first.onVolume = nullptr;
        addDeviceNotificationListener(&second);
    };
    send(kDeviceArrival, volumes({"/media/c"}));
    EXPECT_THAT(callLog, ElementsAre("first volume arrived /media/c", "second volume arrived /media/c"));
}

TEST_F(DeviceNotifications, TheSameListenerTwiceIsCalledTwiceAndRemovedOneAtATime) {
    addDeviceNotificationListener(&first);
    addDeviceNotificationListener(&second);
    // Duplicates are kept as separate entries, so the list is now first, second, first.
    addDeviceNotificationListener(&first);
    send(kDeviceArrival, DeviceBroadcast{kBroadcastPort, {}, "p"});
    EXPECT_THAT(callLog,
                ElementsAre("first change arrived", "second change arrived", "first change arrived"));
    callLog.clear();
    // Takes out the earliest matching entry only. What remains is second, first, which is why
    // second now comes first in the log.
    removeDeviceNotificationListener(&first);
    send(kDeviceArrival, DeviceBroadcast{kBroadcastPort, {}, "p"});
    EXPECT_THAT(callLog, ElementsAre("second change arrived", "first change arrived"));
    callLog.clear();
    removeDeviceNotificationListener(&first);
    // By now no entry of first is left, so this extra removal must change nothing.
    removeDeviceNotificationListener(&first);
    send(kDeviceArrival, DeviceBroadcast{kBroadcastPort, {}, "p"});
    EXPECT_THAT(callLog, ElementsAre("second change arrived"));
}

TEST_F(DeviceNotifications, ListenersCountOnlyWhileTheDispatcherExists) {
    destroyDeviceNotificationWindow();
    EXPECT_FALSE(deviceNotificationWindowExists());
    // With no dispatcher the registration is dropped, not kept for later: the count is 0 here and
    // becomes 1 only after the listener is added again below.
    addDeviceNotificationListener(&first);
    EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 0u);

    ASSERT_TRUE(createDeviceNotificationWindow());
    // Creating the window while it already exists also reports success.
    EXPECT_TRUE(createDeviceNotificationWindow());
    addDeviceNotificationListener(&first);
    EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 1u);
    // A listener that was registered when the dispatcher went away is not called by the next one.
    destroyDeviceNotificationWindow();
    // Removing a listener while there is no dispatcher must be harmless, as callers may unregister
    // after shutdown.
    removeDeviceNotificationListener(&first);
    ASSERT_TRUE(createDeviceNotificationWindow());
    EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 0u);
    send(kDeviceArrival, DeviceBroadcast{kBroadcastPort, {}, "p"});
    EXPECT_THAT(callLog, IsEmpty());
}

TEST_F(DeviceNotifications, TheHelperTurnsEachVolumeIntoADriveRecord) {
    // The fake machine lists no drives, so the records keep the helper's name and type 0.
    DriveTestSupport::FakeMachine machine;
    // SetUp has already created the window, so this start works with an existing dispatcher. The
    // helper registers itself there, which is the single listener counted below. The recording
    // listener goes into the separate volume-manager list and does not add to that count.
    startDeviceNotifications();
    RecordingVolumeListener volumesHeard;
    addVolumeManagerListener(&volumesHeard);
    ASSERT_EQ(DETAIL::deviceNotificationListenerCount(), 1u);
    send(kDeviceArrival, volumes({"/media/c", "/media/d"}));
    EXPECT_THAT(volumesHeard.take(),
                ElementsAre(VolumeEvent{false, "/media/c", 0}, VolumeEvent{false, "/media/d", 0}));
    stopDeviceNotifications();
    EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 0u);
}

class VolumeManagerListeners : public ::testing::Test {
protected:
    // These tests call the notify function directly and need no dispatcher. The list is
    // process-wide and would otherwise still refer to the fixture's listeners after they are
    // destroyed.
    void TearDown() override { DETAIL::clearVolumeManagerListeners(); }

    // Records its name into the shared log when called.
    struct Named : VolumeManagerListener {
        explicit Named(std::string n) : name(std::move(n)) {}
        // Logs before running the hook, so the entry is there whatever the hook does to the list.
        void volumeChanged(bool removed, const DriveInfo& drive) override {
            callLog.push_back(name + (removed ? " removed " : " arrived ") + drive.name);
            if (hook) hook();
        }
        std::string name;
        std::function<void()> hook;
    };

    static DriveInfo drive(const std::string& name) {
        DriveInfo info;
        info.name = name;
        return info;
    }

    void SetUp() override { callLog.clear(); }

    Named a{"a"}, b{"b"}, c{"c"};
};

TEST_F(VolumeManagerListeners, NewestFirstAndOnlyTheirDrive) {
    addVolumeManagerListener(&a);
    // The second argument limits b to this drive, while a and c are registered without one and
    // hear of every drive.
    addVolumeManagerListener(&b, "/media/e");
    addVolumeManagerListener(&c);
    // A null listener is ignored, so the count stays at 3.
    addVolumeManagerListener(nullptr);
    EXPECT_EQ(DETAIL::volumeManagerListenerCount(), 3u);
    DETAIL::notifyVolumeManagerListeners(false, drive("/media/e"));
    EXPECT_THAT(callLog, ElementsAre("c arrived /media/e", "b arrived /media/e", "a arrived /media/e"));
    callLog.clear();
    // The filter compares case-sensitively: /media/E is not b's /media/e, so only c and a are
    // called.
    DETAIL::notifyVolumeManagerListeners(true, drive("/media/E"));
    EXPECT_THAT(callLog, ElementsAre("c removed /media/E", "a removed /media/E"));
}

TEST_F(VolumeManagerListeners, ChangesDuringAWalkTakeEffectSafely) {
    Named late{"late"};
    addVolumeManagerListener(&a);
    addVolumeManagerListener(&b);
    addVolumeManagerListener(&c);
    // c unregisters a (which must then not be called) and registers a newcomer (not called this time).
    c.hook = [&] {
        removeVolumeManagerListener(&a);
        addVolumeManagerListener(&late);
    };
    DETAIL::notifyVolumeManagerListeners(false, drive("/x"));
    EXPECT_THAT(callLog, ElementsAre("c arrived /x", "b arrived /x"));
    callLog.clear();
    c.hook = nullptr;
    DETAIL::notifyVolumeManagerListeners(false, drive("/x"));
    // In the second walk late is the newest entry and therefore comes before c.
    EXPECT_THAT(callLog, ElementsAre("late arrived /x", "c arrived /x", "b arrived /x"));
}

TEST_F(VolumeManagerListeners, RemovingTakesTheFirstEntryOfTheListener) {
    addVolumeManagerListener(&a, "/one");
    addVolumeManagerListener(&b);
    addVolumeManagerListener(&a, "/two");
    // "First" means the earliest registered, although calls go newest first. The /one entry of a
    // goes and its /two entry stays, so the later notification for /one reaches b alone.
    removeVolumeManagerListener(&a);
    // c was never registered in this test, so the count falls only from 3 to 2.
    removeVolumeManagerListener(&c);
    EXPECT_EQ(DETAIL::volumeManagerListenerCount(), 2u);
    DETAIL::notifyVolumeManagerListeners(false, drive("/one"));
    DETAIL::notifyVolumeManagerListeners(false, drive("/two"));
    EXPECT_THAT(callLog, ElementsAre("b arrived /one", "a arrived /two", "b arrived /two"));
}

} // namespace
