// Speed of the engine's complete scan over 1,000 installed content products (their documents in the
// installer folder, their registry keys with content folder and version). Goal: under 1 s per scan, the
// update-mode reload of the documents and the detection of every product included.
#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/client/Error_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"

#include "platform/registry/RegistryStore.h"
#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>

namespace {

constexpr int kProducts = 1000;

// A machine of its own: known folders and registry hives inside a temporary folder.
class Machine {
public:
    Machine() {
        setenv("OV_REGISTRY_USER", (folder / "user.hive").c_str(), 1);
        setenv("OV_REGISTRY_MACHINE", (folder / "machine.hive").c_str(), 1);
        setenv("OV_FOLDER_DOCUMENTS", (folder / "Documents").c_str(), 1);
        setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "LocalAppData").c_str(), 1);
        setenv("OV_FOLDER_PROGRAM_FILES_COMMON", (folder / "share").c_str(), 1);
        setenv("OV_FOLDER_PUBLIC_DOCUMENTS", (folder / "Public").c_str(), 1);
        const std::filesystem::path infos = folder / "LocalAppData" / "Orvalis" / "Portalis";
        std::filesystem::create_directories(infos);
        std::filesystem::create_directories(folder / "Public" / "OV Resources");
        const auto machine = OV::PLATFORM::RegistryStore::forHive(OV::PLATFORM::RegistryHive::Machine);
        for (int i = 0; i < kProducts; ++i) {
            const std::string key = fmt::format("BenchLib{:04}", i);
            std::ofstream(infos / (key + ".xml")) << fmt::format(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductHints version=\"1\" spec=\"1.0\">\n"
                "  <Product version=\"3\">\n    <Name>Library {0}</Name>\n"
                "    <UPID>{0:08x}-0000-4000-8000-00000000{0:04x}</UPID>\n    <Type>content</Type>\n"
                "    <SNPID>{1}</SNPID>\n    <RegKey>{2}</RegKey>\n"
                "    <Company>Orvalis</Company>\n    <Vendor>Orvalis</Vendor>\n"
                "  </Product>\n</ProductHints>\n",
                i, OV::PA::SNPID(static_cast<unsigned>(0x100 + i)).toString(), key);
            const std::string path = "Software\\Orvalis\\" + key;
            machine->createKey(path);
            const std::string dir = (folder / "content" / key).string();
            const std::string version = "1.0.0";
            machine->setValue(path, "ContentDir", kRegSz, utf16z(dir));
            machine->setValue(path, "ContentVersion", kRegSz, utf16z(version));
        }
    }
    ~Machine() {
        for (const char* name : {"OV_REGISTRY_USER", "OV_REGISTRY_MACHINE", "OV_FOLDER_DOCUMENTS",
                                 "OV_FOLDER_LOCAL_APPDATA", "OV_FOLDER_PROGRAM_FILES_COMMON",
                                 "OV_FOLDER_PUBLIC_DOCUMENTS"})
            unsetenv(name);
    }

private:
    static constexpr uint32_t kRegSz = 1;
    static std::vector<uint8_t> utf16z(const std::string& text) {
        std::vector<uint8_t> data;
        for (const char c : text) { // ASCII texts
            data.push_back(static_cast<uint8_t>(c));
            data.push_back(0);
        }
        data.push_back(0);
        data.push_back(0);
        return data;
    }
    OV::TESTING::TempFolder folder{"pa-scan-bench"};
};

class Client : public OV::PA::ClientBase {
public:
    void onNotification(uint32_t, OV::PA::NotificationData*) override {}
    void onOperationMessage(const OV::PA::OperationRef&, OV::PA::eError, OV::PA::OperationData*) override {}
};

void BM_CompleteScan(benchmark::State& state) {
    Machine machine;
    OV::RD3::Engine& engine = OV::RD3::Engine::instance();
    if (engine.init() != 0) {
        state.SkipWithError("engine init failed");
        return;
    }
    Client client;
    engine.addClient(&client);
    for (auto _ : state) {
        int id = 0;
        if (engine.startCompleteScan(&client, id, true) != OV::PA::ErrorNone) state.SkipWithError("scan failed");
    }
    {
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        if (engine.getProductDB()->size() != kProducts) state.SkipWithError("not every product was detected");
    }
    engine.removeClient(&client);
    engine.deInit();
    OV::RD3::TaskScheduler::instance().stop(true);
}
BENCHMARK(BM_CompleteScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
