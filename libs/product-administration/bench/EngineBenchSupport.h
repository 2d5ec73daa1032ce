// A machine of its own for the engine benches: registry hives and known folders inside a temporary folder,
// with installed content products (a document each in the installer folder, a registry key with content
// folder and version), and a client that ignores everything.
#pragma once

#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/client/SNPID_PA.h"

#include "platform/registry/RegistryStore.h"
#include "testing/TempFolder.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace EngineBenchSupport {

inline std::string upidText(int n) {
    return fmt::format("{0:08x}-0000-4000-8000-00000000{0:04x}", n);
}

class Machine {
public:
    // extra: further child elements of every Product element.
    explicit Machine(int products, const std::string& extra = {}) {
        for (const auto& [name, sub] : kFolders)
            setenv(name, (folder / sub).c_str(), 1);
        const std::filesystem::path infos = folder / "LocalAppData" / "Orvalis" / "Portalis";
        std::filesystem::create_directories(infos);
        std::filesystem::create_directories(folder / "Public" / "OV Resources");
        const auto machine = OV::PLATFORM::RegistryStore::forHive(OV::PLATFORM::RegistryHive::Machine);
        // One commit for the 3,000 values: the set-up is no part of what is measured.
        OV::PLATFORM::RegistryWriteGroup writes(machine);
        for (int i = 0; i < products; ++i) {
            const std::string key = fmt::format("BenchLib{:04}", i);
            std::ofstream(infos / (key + ".xml")) << fmt::format(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductHints version=\"1\" spec=\"1.0\">\n"
                "  <Product version=\"3\">\n    <Name>Library {0}</Name>\n    <UPID>{1}</UPID>\n"
                "    <Type>content</Type>\n    <SNPID>{2}</SNPID>\n    <RegKey>{3}</RegKey>\n"
                "    <Company>Orvalis</Company>\n    <Vendor>Orvalis</Vendor>\n{4}"
                "  </Product>\n</ProductHints>\n",
                i, upidText(i), OV::PA::SNPID(static_cast<unsigned>(0x100 + i)).toString(), key, extra);
            const std::string path = "Software\\Orvalis\\" + key;
            machine->createKey(path);
            machine->setValue(path, "ContentDir", kRegSz, utf16z((folder / "content" / key).string()));
            machine->setValue(path, "ContentVersion", kRegSz, utf16z("1.0.0"));
        }
        if (writes.commit() != OV::PLATFORM::RegistryStatus::Ok) std::abort();
    }
    ~Machine() {
        for (const auto& [name, sub] : kFolders)
            unsetenv(name);
    }
    const std::filesystem::path& path() const { return folder.path(); }

private:
    static constexpr uint32_t kRegSz = 1;
    static inline const std::vector<std::pair<const char*, const char*>> kFolders{
        {"OV_REGISTRY_USER", "user.hive"},           {"OV_REGISTRY_MACHINE", "machine.hive"},
        {"OV_FOLDER_DOCUMENTS", "Documents"},        {"OV_FOLDER_LOCAL_APPDATA", "LocalAppData"},
        {"OV_FOLDER_PROGRAM_FILES_COMMON", "share"}, {"OV_FOLDER_PUBLIC_DOCUMENTS", "Public"}};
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
    OV::TESTING::TempFolder folder{"pa-engine-bench"};
};

// Counts the ends of resource scans (notification 8).
class Client : public OV::PA::ClientBase {
public:
    void onNotification(uint32_t kind, OV::PA::NotificationData*) override {
        if (kind == 8) ++resourceScansEnded;
    }
    // Waits until that many resource scans have ended.
    void waitForResourceScans(int count) const {
        while (resourceScansEnded.load() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<int> resourceScansEnded{0};
    void onOperationMessage(const OV::PA::OperationRef&, OV::PA::eError, OV::PA::OperationData*) override {}
};

} // namespace EngineBenchSupport
