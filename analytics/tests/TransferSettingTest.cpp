// Tests of the user's transfer setting: where it is read, what a denial keeps from leaving the machine,
// and turning it off and on during a process.
#include "analytics/Names_URET.h"
#include "analytics/TransferSetting_URET.h"

#include "ClientSessionSupport.h"

#include <algorithm>
#include <fstream>

namespace {

using namespace ov::uret;
using namespace AnalyticsTest;

class TransferSetting : public ClientSessionTest {
protected:
    static bool contains(const std::vector<web::json::value>& batches, const std::string& name) {
        for (const auto& batch : batches) {
            const auto names = eventNames(batch);
            if (std::find(names.begin(), names.end(), name) != names.end()) return true;
        }
        return false;
    }
};

struct WhereCase {
    const char* name;
    int64_t productValue; // -1: absent
    int64_t sharedValue;
    TransferState expected;
};

class TransferSettingPlaces : public TransferSetting, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(TransferSettingPlaces, ProductKeyThenShared) {
    const WhereCase c = GetParam();
    if (c.productValue >= 0)
        putSetting("Halvion", "uret-allow-transfer", static_cast<uint32_t>(c.productValue));
    if (c.sharedValue >= 0)
        putSetting("Shared", "uret-allow-transfer", static_cast<uint32_t>(c.sharedValue));
    else
        removeSetting("Shared", "uret-allow-transfer");
    clientSettings().productKey = "Halvion";
    EXPECT_EQ(readTransferSetting(), c.expected);
    EXPECT_EQ(Client::isTransferAllowed(), c.expected == TransferState::Allowed);
    // Reading writes nothing.
    EXPECT_EQ(setting("Halvion", "uret-allow-transfer"), c.productValue);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransferSettingPlaces,
                         ::testing::Values(WhereCase{"NeverDecided", -1, -1, TransferState::NotSet},
                                           WhereCase{"DeniedUnderShared", -1, 0, TransferState::Denied},
                                           WhereCase{"ProductKeyWins", 1, 0, TransferState::Allowed},
                                           WhereCase{"ProductKeyDenies", 0, 1, TransferState::Denied},
                                           WhereCase{"AnyNonZeroAllows", 7, -1, TransferState::Allowed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferSetting, DeniedSessionMakesNoRequest) {
    putSetting("Shared", "uret-allow-transfer", 0);
    startServers();
    EXPECT_FALSE(Client::isTransferAllowed());
    Client::initialize("Halvion", OV::GP::Version(), 0, true);
    for (int i = 0; i < 5; ++i)
        Client::track(Event("e", true));
    EXPECT_TRUE(Client::instance().tracker.queueEmpty());
    EXPECT_FALSE(Client::instance().worker.isRunning());
    EXPECT_FALSE(Client::shutdown());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(downloadCount(), 0u);
    EXPECT_EQ(postCount(), 0u);
}

TEST_F(TransferSetting, NothingIsTrackedOrSentBeforeTheUserChooses) {
    removeSetting("Shared", "uret-allow-transfer");
    startServers();
    const auto dataFile = folder / "UserData.json";
    Client::setDataFile(dataFile, 1500);
    Client::initialize("Halvion", OV::GP::Version(), 0, true);
    EXPECT_FALSE(Client::isTransferAllowed());
    Client::track(Event("before", true));
    EXPECT_TRUE(Client::instance().tracker.queueEmpty());
    EXPECT_FALSE(Client::instance().worker.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(downloadCount(), 0u);
    EXPECT_EQ(postCount(), 0u);

    // The choice to allow starts the transfer from then on; nothing of before is sent.
    Client::setTransferAllowed(true);
    EXPECT_EQ(setting("Halvion", "uret-allow-transfer"), 1);
    Client::track(Event("after", false));
    ASSERT_TRUE(eventually([&] { return contains(batches(), "after"); }));
    EXPECT_FALSE(contains(batches(), "before"));
    EXPECT_FALSE(contains(batches(), "Application start"));
}

TEST_F(TransferSetting, ProductKeyAllowingLetsEventsFlow) {
    putSetting("Shared", "uret-allow-transfer", 0);
    putSetting("Halvion", "uret-allow-transfer", 1);
    startServers();
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    Client::track(Event("flows", false));
    ASSERT_TRUE(eventually([&] { return contains(batches(), "flows"); }));
}

TEST_F(TransferSetting, TurningOffSendsOptOutAndNothingLater) {
    startServers();
    const auto dataFile = folder / "UserData.json";
    Client::setDataFile(dataFile, 1500);
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    ASSERT_TRUE(eventually([&] { return contains(batches(), "Application start"); }));

    Client::setTransferAllowed(false);
    const size_t postsAtReturn = postCount();
    const size_t downloadsAtReturn = downloadCount();
    EXPECT_FALSE(Client::instance().worker.isRunning());
    EXPECT_EQ(setting("Halvion", "uret-allow-transfer"), 0);
    EXPECT_FALSE(Client::isTransferAllowed());
    Client::track(Event("refused", true));
    EXPECT_TRUE(Client::shutdown() || contains(batches(), "Opt out"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(postCount(), postsAtReturn);
    EXPECT_EQ(downloadCount(), downloadsAtReturn);

    std::vector<std::string> saved;
    std::ifstream in(dataFile);
    const web::json::value file = web::json::value::parse(in);
    ASSERT_TRUE(file.is_array());
    for (const auto& event : file.as_array())
        saved.push_back(event.at("event").as_string());
    const bool optOutSent = contains(batches(), "Opt out");
    EXPECT_NE(optOutSent, std::find(saved.begin(), saved.end(), "Opt out") != saved.end());
    EXPECT_EQ(std::find(saved.begin(), saved.end(), "refused"), saved.end());
    EXPECT_EQ(std::find(saved.begin(), saved.end(), "Application end"), saved.end());
    EXPECT_FALSE(contains(batches(), "refused"));
}

TEST_F(TransferSetting, TurningOnDownloadsAndStartsTheWorker) {
    putSetting("Halvion", "uret-allow-transfer", 0);
    // The download that turning on starts fails: the worker starts all the same and downloads again.
    startServers({Answer()}, {Answer().status(500), Answer()});
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    Client::track(Event("refused", false));
    Client::setTransferAllowed(true);
    EXPECT_EQ(setting("Halvion", "uret-allow-transfer"), 1);
    Client::track(Event("after", false));
    ASSERT_TRUE(eventually([&] { return contains(batches(), "after"); }));
    EXPECT_FALSE(contains(batches(), "refused"));
    EXPECT_EQ(downloadCount(), 2u);
}

TEST_F(TransferSetting, OffAndOnBeforeTheWorkerRanStillStartsIt) {
    startServers();
    // No session yet: the setting lives under "Shared".
    Client::setTransferAllowed(false);
    Client::setTransferAllowed(true);
    EXPECT_EQ(setting("Shared", "uret-allow-transfer"), 1);
    Client::track(Event("after", false));
    ASSERT_TRUE(eventually([&] { return contains(batches(), "after"); }));
}

TEST_F(TransferSetting, AllowingWhatIsAllowedStartsAndWritesNothing) {
    // Allowed under "Shared" (the fixture's decision).
    clientSettings().productKey = "Halvion";
    startServers();
    Client::setTransferAllowed(true);
    EXPECT_EQ(setting("Halvion", "uret-allow-transfer"), -1);
    EXPECT_EQ(setting("Shared", "uret-allow-transfer"), 1);
    clientSettings().productKey = "Shared";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(downloadCount(), 0u);
}

} // namespace
