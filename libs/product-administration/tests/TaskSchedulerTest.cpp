// The task scheduler's workers and registrations, task-based operations and the operation manager.
#include "EngineTestSupport.h"
#include "OperationTestSupport.h"

#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/OperationManager_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace OperationTestSupport;
using OV::RD3::Operation2;
using OV::RD3::OperationManager;
using OV::RD3::Task;
using OV::RD3::TaskScheduler;

namespace {

// Threads of this process that carry the workers' name, as the kernel keeps it.
size_t namedWorkers() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "RD3 TaskSchedul";
    }
    return count;
}

class TaskSchedulerTest : public ::testing::Test {
protected:
    void TearDown() override {
        OperationManager::instance().shutdown();
        TaskScheduler::instance().stop(true);
    }
    TaskScheduler& scheduler = TaskScheduler::instance();
};

TEST_F(TaskSchedulerTest, NothingRegistersBeforeStart) {
    Task task;
    EXPECT_EQ(scheduler.registerTask(&task), nullptr);
    EXPECT_FALSE(task.attach());
    EXPECT_EQ(scheduler.stop(), TaskScheduler::NotStarted);

    auto probe = std::make_shared<Probe>();
    GatedDefinition definition(7, probe);
    std::unique_ptr<Operation2> detached(definition.create());
    EXPECT_EQ(detached->getState(), Operation2::Detached);
    EXPECT_EQ(detached->getError(), 1);
    EXPECT_EQ(detached->abort(true), 3);

    ASSERT_TRUE(OperationManager::instance().enable());
    RecordingManagerClient client;
    int id = 0;
    EXPECT_EQ(OperationManager::instance().startOperation(&client, definition, id),
              OperationManager::Refused);
    EXPECT_EQ(id, 0);
}

TEST_F(TaskSchedulerTest, RegistrationsGrowTheWorkersToFourAndNoMore) {
    ASSERT_TRUE(scheduler.start());
    EXPECT_FALSE(scheduler.start());
    ASSERT_TRUE(eventually([] { return namedWorkers() == 1; }));

    std::vector<std::unique_ptr<Task>> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.push_back(std::make_unique<Task>());
        ASSERT_TRUE(tasks.back()->attach());
    }
    EXPECT_EQ(scheduler.registerTask(tasks.front().get()), nullptr); // already registered
    EXPECT_EQ(scheduler.registerTask(nullptr), nullptr);
    ASSERT_TRUE(eventually([] { return namedWorkers() == 4; }));
    for (int i = 0; i < 2; ++i) {
        tasks.push_back(std::make_unique<Task>());
        ASSERT_TRUE(tasks.back()->attach());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(namedWorkers(), 4u);
    EXPECT_EQ(scheduler.workerCount(), 4u);
    EXPECT_GT(tasks[1]->getId(), tasks[0]->getId());

    EXPECT_EQ(scheduler.stop(), TaskScheduler::TasksRegistered);
    EXPECT_TRUE(scheduler.isStarted());
    tasks.clear(); // each detaches
    EXPECT_EQ(scheduler.stop(), TaskScheduler::Stopped);
    // The workers are joined; the kernel drops a joined thread's task entry a moment after the join returns.
    EXPECT_TRUE(eventually([] { return namedWorkers() == 0; }));
    EXPECT_EQ(scheduler.stop(), TaskScheduler::NotStarted);
    // Started again, the io_context runs again.
    ASSERT_TRUE(scheduler.start());
    Task again;
    ASSERT_TRUE(again.attach());
    again.detach();
    EXPECT_EQ(scheduler.stop(), TaskScheduler::Stopped);
}

// Task-based operations through the manager, with the engine initialized (scheduler and manager up).
class OperationManagerTest : public EngineTestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(engine.init(), 0);
    }
    void TearDown() override {
        engine.removeClient(&engineClient);
        engine.deInit();
        TaskScheduler::instance().stop(true);
        EngineFixture::TearDown();
    }
    static uint64_t reference(int kind, int id) {
        return (static_cast<uint64_t>(kind) << 32) | static_cast<uint32_t>(id);
    }

    OV::RD3::Engine& engine = OV::RD3::Engine::instance();
    OperationManager& manager = OperationManager::instance();
    RecordingClient engineClient;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
};

TEST_F(OperationManagerTest, RunReportsStartSuccessAndIdleInOrder) {
    RecordingManagerClient client;
    GatedDefinition definition(5, probe);
    int id = 0;
    ASSERT_EQ(manager.startOperation(&client, definition, id), OperationManager::Ok);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(manager.isRunning(static_cast<uint32_t>(id)));
    probe->release = true;
    ASSERT_TRUE(eventually([&] { return manager.hasEnded(static_cast<uint32_t>(id)); }));
    ASSERT_TRUE(eventually([&] { return client.received().size() == 3; }));
    const uint64_t ref = reference(5, id);
    EXPECT_EQ(client.received(), (std::vector<RecordingManagerClient::Message>{
                                     {ref, Operation2::stateChanged, 2},
                                     {ref, Operation2::succeeded, 0},
                                     {ref, Operation2::stateChanged, 0},
                                 }));
    EXPECT_FALSE(manager.isRunning(static_cast<uint32_t>(id)));
    // Ended: cancelling it answers 2; it stays alive until shutdown.
    EXPECT_EQ(manager.cancelOperation(&client, static_cast<uint32_t>(id), false),
              OperationManager::InvalidArgument);
    EXPECT_FALSE(probe->destroyed);
    manager.shutdown();
    TaskScheduler::instance().stop();
    EXPECT_TRUE(probe->destroyed);
}

TEST_F(OperationManagerTest, SecondClientSharesTheRunningOperation) {
    RecordingManagerClient first;
    RecordingManagerClient second;
    GatedDefinition definition(5, probe);
    int id = 0;
    ASSERT_EQ(manager.startOperation(&first, definition, id), OperationManager::Ok);
    int joined = 0;
    EXPECT_EQ(manager.startOperation(&second, definition, joined), OperationManager::Ok);
    EXPECT_EQ(joined, id);
    int again = 0;
    EXPECT_EQ(manager.startOperation(&second, definition, again), OperationManager::Refused);
    EXPECT_EQ(again, 0);

    // One of two clients leaves: the operation runs on.
    EXPECT_EQ(manager.cancelOperation(&second, static_cast<uint32_t>(id), false), OperationManager::Ok);
    EXPECT_EQ(manager.cancelOperation(&second, static_cast<uint32_t>(id), false), OperationManager::Refused);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(manager.isRunning(static_cast<uint32_t>(id)));
    // The last one aborts it; with wait the answer comes once it is idle.
    EXPECT_EQ(manager.cancelOperation(&first, static_cast<uint32_t>(id), true), 0);
    EXPECT_FALSE(probe->release);
    ASSERT_TRUE(eventually([&] { return manager.hasEnded(static_cast<uint32_t>(id)); }));
    EXPECT_EQ(manager.cancelOperation(&first, static_cast<uint32_t>(id), false),
              OperationManager::InvalidArgument);
    EXPECT_EQ(manager.cancelOperation(&first, 999999, false), OperationManager::InvalidArgument);
}

TEST_F(OperationManagerTest, SecondAbortQueuesNoSecondAbortHandler) {
    RecordingManagerClient client;
    Operation2* operation = nullptr;
    class Capturing : public OV::RD3::OperationDefinition {
    public:
        Capturing(std::shared_ptr<Probe> probe, Operation2*& made) : probe(std::move(probe)), made(made) {}
        Operation2* create() override { return made = new GatedOperation2(5, probe); }
        std::shared_ptr<Probe> probe;
        Operation2*& made;
    } definition(probe, operation);
    int id = 0;
    ASSERT_EQ(manager.startOperation(&client, definition, id), OperationManager::Ok);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->abort(false), 0);
    EXPECT_EQ(operation->abort(true), 0);
    EXPECT_EQ(operation->getState(), Operation2::Idle);
    // Once idle, an abort is refused.
    EXPECT_EQ(operation->abort(false), 3);
    // Draining the scheduler runs every handler still queued.
    engine.deInit();
    EXPECT_EQ(probe->abortCalls, 1);
    EXPECT_TRUE(probe->destroyed);
}

TEST_F(OperationManagerTest, EndOfAResourceScanNotifiesTheEngineClients) {
    ASSERT_EQ(engine.addClient(&engineClient), OV::PA::ErrorNone);
    GatedDefinition definition(OV::PA::OperationResourceScan, probe);
    int id = 0;
    ASSERT_EQ(manager.startOperation(&engine, definition, id), OperationManager::Ok);
    probe->release = true;
    ASSERT_TRUE(eventually([&] { return manager.hasEnded(static_cast<uint32_t>(id)); }));
    ASSERT_TRUE(eventually([&] { return engineClient.countOf(OV::PA::NotificationResourcesChanged) == 1; }));

    // Another kind's end is no resource change.
    auto other = std::make_shared<Probe>();
    GatedDefinition otherDefinition(5, other);
    ASSERT_EQ(manager.startOperation(&engine, otherDefinition, id), OperationManager::Ok);
    other->release = true;
    ASSERT_TRUE(eventually([&] { return manager.hasEnded(static_cast<uint32_t>(id)); }));
    engine.deInit();
    EXPECT_EQ(engineClient.countOf(OV::PA::NotificationResourcesChanged), 1u);
}

TEST_F(OperationManagerTest, ShutdownAbortsRunningOperationsAndWaits) {
    RecordingManagerClient client;
    GatedDefinition definition(5, probe);
    int id = 0;
    ASSERT_EQ(manager.startOperation(&client, definition, id), OperationManager::Ok);
    // Its messages wait on its strand behind the work itself.
    ASSERT_TRUE(eventually([&] { return probe->started.load(); }));
    EXPECT_TRUE(client.received().empty());
    engine.deInit();
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_FALSE(manager.isRunning(static_cast<uint32_t>(id)));
    EXPECT_TRUE(probe->destroyed);
    EXPECT_FALSE(TaskScheduler::instance().isStarted());
    EXPECT_EQ(client.received().size(), 3u);
    int refused = 0;
    EXPECT_EQ(manager.startOperation(&client, definition, refused), OperationManager::Refused);
    EXPECT_EQ(manager.cancelOperation(&client, static_cast<uint32_t>(id), false), OperationManager::Refused);
}

} // namespace
