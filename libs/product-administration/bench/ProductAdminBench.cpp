// Speed of the facade's paths that the application runs on its main thread. Goals: the dispatch of 10,000
// queued operation messages in under 10 ms, and a product handle's getContentDir in under 5 µs (an installed
// library found by a product scan; the engine's product queries answer it).
#include "product-administration/client/ProductAdmin_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"

#include "platform/registry/RegistryStore.h"
#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Times the delivery of queued operation messages and a content folder query through a product
// handle. The first bench fills a communicator's queue with the clock stopped and times the
// dispatch alone. The second sets up a Machine, starts the product administration, scans, and then
// times the handle's query. CountingClient links the two sides: its message count proves that the
// queue was delivered, and its completed flag ends the wait for the scan.
class CountingClient : public OV::PA::ClientBase {
public:
    void onNotification(uint32_t, OV::PA::NotificationData*) override {}
    void onOperationMessage(const OV::PA::OperationRef& reference, OV::PA::eError,
                            OV::PA::OperationData*) override {
        ++messages;
        if (reference.messageKind == OV::PA::MessageCompleted) completed = true;
    }
    size_t messages = 0;
    bool completed = false;
};

void BM_DispatchQueuedMessages(benchmark::State& state) {
    OV::PA::StaticCommunicator communicator;
    CountingClient client;
    constexpr uint32_t kMessages = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass registers the operation again, because the pass before ended it with a
        // completed message. The id 10000 is the one the messages below carry.
        communicator.startOperationForClient(&client, [](uint32_t& id) {
            id = 10000;
            return OV::PA::ErrorNone;
        });
        for (uint32_t i = 0; i < kMessages; ++i) {
            // data lives for one turn of this loop, so the communicator cannot rely on the pointer
            // it gets once the dispatch starts.
            OV::PA::OperationData data(0, "Library");
            auto progress = std::make_unique<OV::PA::tProgressData>();
            progress->current = i;
            progress->total = kMessages;
            data.setProgressData(std::move(progress));
            communicator.onOperationMessage(
                {10000, OV::PA::OperationProductScan,
                 i + 1 == kMessages ? OV::PA::MessageCompleted : OV::PA::MessageProgress},
                OV::PA::ErrorNone, &data);
        }
        // Reset in each pass, so the check after the loop compares the count of the last pass with
        // 10,000.
        client.messages = 0;
        state.ResumeTiming();
        communicator.dispatchPendingMessages();
    }
    if (client.messages != kMessages) state.SkipWithError("not every message was delivered");
}
BENCHMARK(BM_DispatchQueuedMessages)->Unit(benchmark::kMillisecond);

// A machine of its own with one installed content library: known folders, registry hives and the library's
// product information inside a temporary folder.
class Machine {
public:
    Machine() {
        // These must be set before productAdminInit, so that the start finds the temporary folders
        // and not the user's own.
        setenv("OV_REGISTRY_USER", (folder / "user.hive").c_str(), 1);
        setenv("OV_REGISTRY_MACHINE", (folder / "machine.hive").c_str(), 1);
        setenv("OV_FOLDER_DOCUMENTS", (folder / "Documents").c_str(), 1);
        setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "LocalAppData").c_str(), 1);
        setenv("OV_FOLDER_PROGRAM_FILES_COMMON", (folder / "share").c_str(), 1);
        setenv("OV_FOLDER_PUBLIC_DOCUMENTS", (folder / "Public").c_str(), 1);
        const std::filesystem::path infos = folder / "LocalAppData" / "Orvalis" / "Portalis";
        std::filesystem::create_directories(infos);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a scan can read it.
        std::ofstream(infos / "BenchLib.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductHints version=\"1\" spec=\"1.0\">\n"
               "  <Product "
               "version=\"3\"><Name>Library</Name><UPID>a0000000-0000-4000-8000-000000000001</UPID>"
               "<Type>content</Type><SNPID>123</SNPID><RegKey>BenchLib</RegKey></Product>\n</ProductHints>\n";
        const auto machine = OV::PLATFORM::RegistryStore::forHive(OV::PLATFORM::RegistryHive::Machine);
        machine->createKey("Software\\Orvalis\\BenchLib");
        machine->setValue("Software\\Orvalis\\BenchLib", "ContentDir", 1, utf16z("/content/BenchLib"));
        machine->setValue("Software\\Orvalis\\BenchLib", "ContentVersion", 1, utf16z("1.0.0"));
    }
    ~Machine() {
        // Runs before the folder member is destroyed, so no variable is left pointing to a removed
        // folder.
        for (const char* name :
             {"OV_REGISTRY_USER", "OV_REGISTRY_MACHINE", "OV_FOLDER_DOCUMENTS", "OV_FOLDER_LOCAL_APPDATA",
              "OV_FOLDER_PROGRAM_FILES_COMMON", "OV_FOLDER_PUBLIC_DOCUMENTS"})
            unsetenv(name);
    }

private:
    static std::vector<uint8_t> utf16z(const std::string& text) {
        // Writes each character as its byte and a zero, then a two-byte end mark: "1.0.0" becomes
        // 12 bytes. This is right for ASCII alone.
        std::vector<uint8_t> data;
        for (const char c : text) { // ASCII texts
            data.push_back(static_cast<uint8_t>(c));
            data.push_back(0);
        }
        data.push_back(0);
        data.push_back(0);
        return data;
    }
    OV::TESTING::TempFolder folder{"pa-admin-bench"};
};

void BM_HandleContentDir(benchmark::State& state) {
    Machine machine;
    if (OV::PA::productAdminInit(nullptr, nullptr) != OV::PA::ErrorNone) {
        state.SkipWithError("product administration did not start");
        return;
    }
    CountingClient client;
    const OV::PA::SNPID all;
    OV::PA::productAdminStartLoadProductInfos(&client, true);
    // Loading the product infos can already have set the flag; left set, it would end the wait for
    // the scan at once.
    client.completed = false;
    if (OV::PA::productAdminStartProductScan(&client, &all, 0, true) == OV::PA::ErrorNone) {
        // The waiting thread dispatches the messages itself, because the completed message reaches
        // the client through the dispatch.
        while (!client.completed) {
            OV::PA::productAdminDispatchMessages();
            std::this_thread::yield();
        }
    }
    OV::PA::ProductHandle library;
    // The document's SNPID text 123 is hexadecimal, hence 0x123 here. A scan that did not start
    // shows up here too, as a library that is not found.
    if (OV::PA::productAdminGetProductBySNPID(OV::PA::SNPID(0x123u), library, true) != OV::PA::ErrorNone) {
        state.SkipWithError("the library was not found after the scan");
    } else {
        std::filesystem::path folder;
        // The handle is fetched once before the loop, so the time is that of getContentDir without
        // the lookup.
        for (auto _ : state) {
            if (library.getContentDir(folder) != OV::PA::ErrorNone)
                state.SkipWithError("getContentDir failed");
            benchmark::DoNotOptimize(folder);
        }
    }
    // Reached with or without the library, and before machine is destroyed, so the shutdown still
    // has its folders and hives.
    OV::PA::productAdminShutdown();
    OV::RD3::TaskScheduler::instance().stop(true);
}
BENCHMARK(BM_HandleContentDir)->Unit(benchmark::kMicrosecond);

} // namespace
