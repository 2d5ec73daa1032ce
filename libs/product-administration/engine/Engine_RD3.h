// The process-wide product-administration engine. This holds what the rest builds on: the engine's version,
// its well-known folders, the registration application's (Regdesk) registry keys, the engine database's
// path and the opening of the engine log. Any thread may ask for locations and Regdesk values.
#pragma once

#include "product-administration/engine/SupportsLogging_RD3.h"

#include "gp/RegistryKey_GP.h"
#include "gp/Version_GP.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace OV::RD3 {

class Engine : public SupportsLogging {
public:
    // Location kinds of getLocation.
    enum eLocation : int32_t {
        RegdeskProgramFolder = 0,    // common program files / maker / Regdesk, not tested for existence
        RegdeskProgramFolderX86 = 1, // the same folder here: there is one view of installed content
        RegdeskFolder = 2,           // Documents / maker / Regdesk, created when missing
        NoLocation = 3,
        LogFolder = 4,          // Regdesk's "LogFile" value, else RegdeskFolder
        RegdeskDatabase = 5,    // Regdesk's "Database" value, else RegdeskFolder / Products.db
        MakerProgramFolder = 6, // common program files / maker
        TemporaryFolder = 7,
        InstallerFolder = 8, // Local AppData / maker / Portalis, only when it exists
    };

    // The engine; the default logger is made before it, so that it outlives the engine.
    static Engine& instance();

    const GP::Version& getVersion() const { return version; }

    // The folder or file of a location kind; none for kinds without one and when a folder cannot be
    // determined or created (the reason is logged as an error).
    std::optional<std::filesystem::path> getLocation(int32_t kind);

    // pal.db in the folder of Regdesk's database; when that has no location, in Local AppData / maker /
    // Regdesk. Empty (a temporary database) only when neither folder can be had.
    std::filesystem::path getEngineDBPath();

    // Opens rd3.log when Regdesk's user key asks for it with a non-zero "LogLevel".
    void initLog();

    // Opens Regdesk's machine (system) or user key for reading when it is not open yet; a failure is
    // logged as a warning and retried on the next call.
    bool openRegdeskKey(bool system);
    // A string value of Regdesk's machine or user key.
    bool readRegdeskValue(const std::string& name, std::string& out, bool system);

private:
    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool openRegdeskKeyLocked(bool system);
    std::optional<std::filesystem::path> resolveLocation(int32_t kind);

    GP::Version version;
    // Locations are asked for from scan threads and the caller's thread alike; the key objects open lazily.
    std::mutex regdeskMutex;
    GP::RegistryKey systemKey;
    GP::RegistryKey userKey;
};

} // namespace OV::RD3
