// The engine's init and deInit, its states and clients, and its thread-based operations.
#include "EngineTestSupport.h"
#include "OperationTestSupport.h"

#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/OperationManager_RD3.h"
#include "product-administration/engine/StandardLogger_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/engine/Task_RD3.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OperationTestSupport;
using OV::RD3::Engine;
using OV::RD3::OperationManager;
using OV::RD3::TaskScheduler;

namespace {

class EngineLifecycleTest : public EngineTestSupport::EngineFixture {
protected:
    void TearDown() override {
        for (RecordingClient* client : {&early, &late})
            engine.removeClient(client);
        engine.deInit();
        TaskScheduler::instance().stop(true);
        EngineFixture::TearDown();
    }

    std::vector<std::string> logTexts() {
        OV::RD3::StandardLogger::defaultLogger().endLog();
        std::vector<std::string> texts;
        for (const auto& record : EngineTestSupport::decipherLog(regdeskFolder() / "rd3.log").records)
            texts.push_back(record.plain);
        return texts;
    }
    static size_t linesWith(const std::vector<std::string>& texts, const std::string& part) {
        return std::count_if(texts.begin(), texts.end(),
                             [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }

    Engine& engine = Engine::instance();
    RecordingClient early;
    RecordingClient late;
};

TEST_F(EngineLifecycleTest, InitTwiceBuildsNothingNewAndInitAfterDeInitWorks) {
    ASSERT_EQ(engine.init(), 0);
    EXPECT_EQ(engine.getState(), Engine::Ready);
    EXPECT_TRUE(engine.isInitialized());
    const auto database = engine.getEngineDB();
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(std::filesystem::exists(regdeskFolder() / "pal.db"));
    const size_t workers = TaskScheduler::instance().workerCount();
    EXPECT_EQ(workers, 1u);

    EXPECT_EQ(engine.init(), 0);
    EXPECT_EQ(engine.getEngineDB(), database);
    EXPECT_EQ(TaskScheduler::instance().workerCount(), workers);

    engine.deInit();
    EXPECT_EQ(engine.getState(), Engine::NotInitialized);
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_FALSE(TaskScheduler::instance().isStarted());
    EXPECT_FALSE(OperationManager::instance().isEnabled());

    ASSERT_EQ(engine.init(), 0);
    EXPECT_EQ(engine.getState(), Engine::Ready);
    EXPECT_TRUE(TaskScheduler::instance().isStarted());
    EXPECT_TRUE(OperationManager::instance().isEnabled());
}

TEST_F(EngineLifecycleTest, InitWithTheSchedulerStillStartedFailsAndUndoesItsSteps) {
    EngineTestSupport::putDword("LogLevel", 7);
    ASSERT_TRUE(TaskScheduler::instance().start());
    engine.addClient(&early);

    EXPECT_EQ(engine.init(), 1);
    EXPECT_EQ(engine.getState(), Engine::NotInitialized);
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_FALSE(OperationManager::instance().isEnabled());
    // The log the failed init opened was ended by its undo step.
    EXPECT_EQ(OV::RD3::StandardLogger::defaultLogger().getLevel(), 0u);
    EXPECT_TRUE(early.notificationKinds().empty());
    const auto log = EngineTestSupport::decipherLog(regdeskFolder() / "rd3.log");
    ASSERT_FALSE(log.records.empty());
    EXPECT_EQ(log.records.back().plain, "\n\n[End of log]");

    ASSERT_EQ(TaskScheduler::instance().stop(), TaskScheduler::Stopped);
    EXPECT_EQ(engine.init(), 0);
    EXPECT_EQ(early.notificationKinds(), std::vector<uint32_t>{OV::PA::NotificationStateChanged});
}

TEST_F(EngineLifecycleTest, InitWithTheEngineAlreadyAManagerClientFailsAndStopsTheScheduler) {
    OperationManager& manager = OperationManager::instance();
    ASSERT_TRUE(manager.enable());
    ASSERT_TRUE(manager.registerClient(&engine));

    EXPECT_EQ(engine.init(), 1);
    EXPECT_EQ(engine.getState(), Engine::NotInitialized);
    EXPECT_FALSE(TaskScheduler::instance().isStarted());
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_EQ(engine.init(), 0);
}

TEST_F(EngineLifecycleTest, InitNotifiesOnlyTheClientsRegisteredBeforeIt) {
    ASSERT_EQ(engine.addClient(&early), OV::PA::ErrorNone);
    ASSERT_EQ(engine.init(), 0);
    ASSERT_EQ(engine.addClient(&late), OV::PA::ErrorNone);
    EXPECT_EQ(early.notificationKinds(), std::vector<uint32_t>{OV::PA::NotificationStateChanged});
    EXPECT_TRUE(late.notificationKinds().empty());
    // deInit changes the state without telling anybody.
    engine.deInit();
    EXPECT_EQ(early.countOf(OV::PA::NotificationStateChanged), 1u);
    EXPECT_TRUE(late.notificationKinds().empty());
}

TEST_F(EngineLifecycleTest, SetStateAllowsOnlyChangesIntoOrOutOfReady) {
    EngineTestSupport::putDword("LogLevel", 7);
    engine.initLog();
    engine.addClient(&early);

    EXPECT_FALSE(engine.setState(Engine::DeInitializing, true));
    EXPECT_FALSE(engine.setState(Engine::Initializing, true));
    EXPECT_EQ(engine.getState(), Engine::NotInitialized);
    EXPECT_TRUE(early.notificationKinds().empty());

    EXPECT_TRUE(engine.setState(Engine::Ready, true));
    EXPECT_EQ(early.countOf(OV::PA::NotificationStateChanged), 1u);
    EXPECT_TRUE(engine.setState(Engine::Ready, true));
    EXPECT_EQ(early.countOf(OV::PA::NotificationStateChanged), 1u);
    EXPECT_TRUE(engine.setState(Engine::NotInitialized, false));
    EXPECT_EQ(early.countOf(OV::PA::NotificationStateChanged), 1u);

    const auto texts = logTexts();
    EXPECT_EQ(linesWith(texts, "WARNING: Engine::setState - could not set state"), 2u);
    EXPECT_EQ(linesWith(texts, "Engine::setState 3"), 2u);
}

TEST_F(EngineLifecycleTest, ClientsAreAddedAndRemovedOnce) {
    EXPECT_EQ(engine.addClient(&early), OV::PA::ErrorNone);
    EXPECT_EQ(engine.addClient(&early), OV::PA::ErrorNotApplicable);
    EXPECT_EQ(engine.addClient(nullptr), OV::PA::ErrorNotApplicable);
    EXPECT_EQ(engine.removeClient(&late), OV::PA::ErrorNotApplicable);
    EXPECT_EQ(engine.removeClient(&early), OV::PA::ErrorNone);
    EXPECT_EQ(engine.removeClient(&early), OV::PA::ErrorNotApplicable);
    EXPECT_EQ(engine.clientCount(), 0u);
}

// Thread-based operations registered with the engine.
class EngineOperationTest : public EngineLifecycleTest {
protected:
    void SetUp() override {
        EngineLifecycleTest::SetUp();
        ASSERT_EQ(engine.init(), 0);
        engine.addClient(&early);
    }
    std::vector<RecordingClient::Message> completions(RecordingClient& client) {
        auto all = client.operationMessages();
        std::erase_if(all, [](const auto& m) { return m.reference.messageKind != OV::PA::MessageCompleted; });
        return all;
    }
};

TEST_F(EngineOperationTest, CompletionReachesItsClientOnceAndSetsTheReadinessFlags) {
    EngineTestSupport::putDword("LogLevel", 7);
    engine.initLog();
    auto probe = std::make_shared<Probe>();
    auto* operation = new GatedOperation(&engine, OV::PA::OperationCompleteScan, probe, 0, false);
    int id = 0;
    ASSERT_EQ(engine.startOperation(&early, id, operation, false), 0);
    EXPECT_GE(id, 10000);
    EXPECT_EQ(engine.findOperation(OV::PA::OperationCompleteScan), operation);
    // A scan start holds the exclusive side until its completion.
    ASSERT_TRUE(engine.lockExclusive(false));

    operation->complete(0, OV::PA::OperationData());
    operation->complete(22, OV::PA::OperationData(22, "second"));
    const auto done = completions(early);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].reference, (OV::PA::OperationRef{static_cast<uint32_t>(id), 3, 3}));
    EXPECT_EQ(done[0].code, OV::PA::ErrorNone);
    EXPECT_EQ(operation->getResult(), 0);
    EXPECT_EQ(operation->getState(), OV::RD3::Operation::Completed);
    EXPECT_TRUE(operation->hasCompleted());
    EXPECT_FALSE(engine.getDataLock().isExclusivelyLocked());
    EXPECT_TRUE(engine.isProductInfoLoaded());
    EXPECT_TRUE(engine.isProductDatabaseReady());
    EXPECT_EQ(early.countOf(OV::PA::NotificationProductsChanged), 1u);
    EXPECT_EQ(engine.operationCount(), 0u);
    // Kept as the last completed operation until the next completion or a cancel of kind 0.
    EXPECT_FALSE(probe->destroyed);
    EXPECT_EQ(engine.cancelOperation(0, false), OV::PA::ErrorNone);
    EXPECT_TRUE(probe->destroyed);

    const auto texts = logTexts();
    EXPECT_EQ(linesWith(texts, "Operation 3 succeeded"), 1u);
    EXPECT_EQ(linesWith(texts, "Operation 3 failed"), 0u);
}

TEST_F(EngineOperationTest, FailedStartEndsCompletedWithItsEventSet) {
    auto probe = std::make_shared<Probe>();
    int id = -1;
    EXPECT_EQ(engine.startOperation(&early, id, new GatedOperation(&engine, 2, probe, 22), false), 22);
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(probe->destroyed);
    EXPECT_EQ(probe->finalState, OV::RD3::Operation::Completed);
    EXPECT_TRUE(probe->eventSetAtEnd);
    EXPECT_EQ(engine.operationCount(), 0u);
    EXPECT_TRUE(early.operationMessages().empty());
}

TEST_F(EngineOperationTest, SecondOperationOfAKindIsRefusedUnstarted) {
    auto first = std::make_shared<Probe>();
    auto second = std::make_shared<Probe>();
    int id = 0;
    ASSERT_EQ(engine.startOperation(&early, id, new GatedOperation(&engine, 2, first), false), 0);
    int other = 0;
    EXPECT_EQ(engine.startOperation(&early, other, new GatedOperation(&engine, 2, second), false),
              OV::PA::ErrorAlreadyRunning);
    EXPECT_TRUE(second->destroyed);
    EXPECT_EQ(second->finalState, OV::RD3::Operation::Idle);
    EXPECT_EQ(other, 0);
    // Another kind runs beside it.
    auto third = std::make_shared<Probe>();
    EXPECT_EQ(engine.startOperation(&early, other, new GatedOperation(&engine, 1, third), false), 0);
    EXPECT_NE(other, id);
    first->release = true;
    third->release = true;
    ASSERT_TRUE(eventually([&] { return completions(early).size() == 2; }));
}

TEST_F(EngineOperationTest, StartWithWaitAnswersTheResult) {
    auto probe = std::make_shared<Probe>();
    probe->release = true;
    int id = 0;
    EXPECT_EQ(engine.startOperation(&early, id, new GatedOperation(&engine, 2, probe), true), 0);
    EXPECT_EQ(probe->completedWith, 0);
    EXPECT_EQ(completions(early).size(), 1u);
}

TEST_F(EngineOperationTest, CancelWithWaitReturnsAfterTheOperationCompleted) {
    EXPECT_EQ(engine.cancelOperation(2, true), OV::PA::ErrorNone); // nothing runs
    auto probe = std::make_shared<Probe>();
    int id = 0;
    ASSERT_EQ(engine.startOperation(&early, id, new GatedOperation(&engine, 2, probe), false), 0);
    EXPECT_EQ(engine.cancelOperation(2, true), OV::PA::ErrorNone);
    EXPECT_EQ(probe->completedWith, OV::PA::ErrorAborted);
    const auto done = completions(early);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].code, OV::PA::ErrorAborted);
}

TEST_F(EngineOperationTest, DeInitWaitsForARunningOperationWhoseCompletionReachesNoClient) {
    auto probe = std::make_shared<Probe>();
    int id = 0;
    ASSERT_EQ(engine.startOperation(&early, id, new GatedOperation(&engine, 2, probe), false), 0);
    engine.deInit();
    EXPECT_EQ(probe->completedWith, OV::PA::ErrorAborted);
    EXPECT_TRUE(probe->destroyed);
    EXPECT_TRUE(probe->eventSetAtEnd);
    EXPECT_TRUE(early.operationMessages().empty());
    EXPECT_EQ(early.countOf(OV::PA::NotificationProductsChanged), 0u);
    EXPECT_EQ(engine.getState(), Engine::NotInitialized);
}

TEST_F(EngineOperationTest, CancellerWaitingOnAnOperationKeepsItAliveWhileItIsRetired) {
    for (int round = 0; round < 20; ++round) {
        auto scan = std::make_shared<Probe>();
        int id = 0;
        ASSERT_EQ(engine.startOperation(&early, id, new GatedOperation(&engine, 2, scan), false), 0);
        std::thread canceller([&] { EXPECT_EQ(engine.cancelOperation(2, true), OV::PA::ErrorNone); });
        // The probe hears of the completion before the engine has recorded it as its last completed
        // operation: wait for the engine too.
        ASSERT_TRUE(
            eventually([&] { return scan->completedWith.load() >= 0 && engine.operationCount() == 0; }));
        // The next completion frees the cancelled one as the last completed operation.
        auto next = std::make_shared<Probe>();
        auto* quick = new GatedOperation(&engine, 1, next, 0, false);
        ASSERT_EQ(engine.startOperation(&early, id, quick, false), 0);
        quick->complete(0, OV::PA::OperationData());
        canceller.join();
        EXPECT_TRUE(scan->destroyed);
    }
}

TEST_F(EngineLifecycleTest, DeInitStopsTheSchedulerEvenWithATaskStillRegistered) {
    ASSERT_EQ(engine.init(), 0);
    auto leftover = std::make_unique<OV::RD3::Task>();
    ASSERT_TRUE(leftover->attach());
    engine.deInit();
    EXPECT_FALSE(TaskScheduler::instance().isStarted());
    EXPECT_EQ(engine.init(), 0);
    leftover.reset();
    engine.deInit();
    EXPECT_EQ(TaskScheduler::instance().stop(), TaskScheduler::NotStarted);
}

} // namespace
