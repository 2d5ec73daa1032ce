// The preset master's database side: it owns the sound database object and answers the browser's
// free-text search and the search for sound files by name. Runs on the user-interface thread.
#pragma once

#include "soundlib/PresetManagerDB_SND.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND {

// A product type of the host identity: its name and the extension of its sound files.
struct ProductTypeInfo {
    int32_t id;
    const char* name;
    const char* extension;
};
// Unknown types give {0, "Unknown", "ovs"}.
ProductTypeInfo getProductTypeInfo(int32_t id);
// The type of the running host.
ProductTypeInfo getHostProductTypeInfo();

// A scan root for the database: a file's folder, or the folder itself. A folder inside an existing root is
// appended without touching a running scan; any other stops the scan first. False for an empty or missing
// folder.
bool addContentFolder(PresetManagerDB& database, const std::filesystem::path& path);
// A folder the user's sounds and the browser's files may be written into or deleted from: it exists and
// lies neither in the database's own folder nor in the factory content, nor below either, judged by its
// text and by its real path (every link on the way resolved).
bool isUserWritableFolder(const std::filesystem::path& folder);

class DBSoundFile;
class DBPresetQueryBase;

class DBPresetMaster {
public:
    DBPresetMaster();
    virtual ~DBPresetMaster();
    DBPresetMaster(const DBPresetMaster&) = delete;
    DBPresetMaster& operator=(const DBPresetMaster&) = delete;

    // Builds the scans' document over the database and makes the "Sound Files" group the accepted types.
    virtual void attachScanSoundFile();
    // The document the column setters act on; none here.
    virtual DBPresetQueryBase* getSoundFile() { return nullptr; }
    DBPresetQueryBase* getDocument() { return getSoundFile(); }

    virtual bool setCurrentInt(const std::string& column, int32_t value);
    virtual bool setCurrentText(const std::string& column, const std::string& text);
    virtual bool setCurrentList(const std::string& column, const std::vector<std::string>& list);

    // Opens the database when none is open and registers the content folders as scan roots. Answers the
    // open's code (0, 3 built, 4 rebuilt; 6 no database); a code 3 or 4 of an earlier open that nobody
    // was told about yet is answered once.
    virtual int32_t open(bool startTimer);
    // 1 no database, 5 a full scan is running, 6 the rebuild failed, 7 the full scan started, 8 it did not.
    virtual int32_t rescanDatabase();
    // True when the scan may be stopped: nothing runs, or the user agreed.
    virtual bool askStopRescan();
    virtual void close();
    virtual bool openSoundFileIfSupported(const std::filesystem::path& path);
    virtual bool openSoundFile(const std::filesystem::path& path);
    // The product's "NewSound" template below the install folder; false when it is not there.
    virtual bool getTemplateSound(std::filesystem::path& path);
    // False for a missing folder and for any folder inside the database's library folder or the factory
    // content (the path's own folder when it is a file).
    virtual bool isValidSaveFolder(const std::filesystem::path& path);
    // Whether the entry (a file, a link, a folder) may be deleted: false for a missing folder and for
    // anything in the database's library folder or the factory content, which the program installs and the
    // user does not own. A link is judged by the folder it lies in, never by its target.
    static bool canDeleteFile(const std::filesystem::path& path);

    // 0 the file is where it says, 1 it moved and the path was replaced, 2 it is nowhere to be found.
    int32_t locateSoundFile(std::filesystem::path& path);
    // Where a moved sound file is now, or empty.
    std::filesystem::path relocateSoundFile(const std::filesystem::path& path);
    // Extra content folders from the options; sound folders also become or stop being scan roots.
    bool addContentPath(const std::filesystem::path& path, int32_t kind);
    bool removeContentPath(int32_t n, int32_t kind);

    const std::map<std::string, uint32_t>& getColourTable() const { return colourTable; }

    PresetManagerDB* getDatabase() const { return database.get(); }
    void setDatabase(std::unique_ptr<PresetManagerDB> db) { database = std::move(db); }

    // Opens the database file, building or rebuilding it when needed: 0 opened, 3 it did not exist and
    // was built, 4 it was outdated or damaged and was rebuilt, 6 it could not be opened or built (then no
    // database is kept). A file another instance holds locked, or one that cannot be written, is left as it
    // is and answers 6.
    int32_t openDatabase(bool startTimer,
                         int busyTimeoutMs = OV::PLATFORM::CppSQLite3DB::kDefaultBusyTimeoutMs);

    // Rows matching every token of the text in a text column, the bank name or an attribute, in any
    // letter case; none without a database. The text is cut to its first kMaxSearchBytes bytes (at a
    // character's start) and then to its first kMaxSearchWords tokens, which keeps the statement within
    // SQLite's limits. A text holding a NUL character is refused: the request answers an error.
    static constexpr size_t kMaxSearchWords = 32;
    static constexpr size_t kMaxSearchBytes = 1024;
    std::unique_ptr<DBPresetQueryRequest> createSearchRequest(const std::string& text);
    // The stored paths whose file name equals the path's file name.
    std::vector<std::filesystem::path> findSoundFilesByName(const std::filesystem::path& path);

private:
    std::unique_ptr<PresetManagerDB> database;
    std::unique_ptr<DBSoundFile> scanSoundFile;
    std::map<std::string, uint32_t> colourTable;
    // The code of the open that built or rebuilt the file, until open has answered it.
    int32_t unreportedOpenCode = 0;
};

} // namespace OV::SND
