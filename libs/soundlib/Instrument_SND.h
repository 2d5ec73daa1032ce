// The browser-facing base of the product's instrument: the instrument the host drives, the preset master
// with the sound database and content folders, the current sound document, a listener of the database
// and an asynchronous event target with a UI timer. It starts the content once product administration
// knows the installed products, shows the database's messages, opens sound files, keeps the program list
// of 128 entries and the recent files, saves and loads the instrument's state as chunks inside a sound
// container, and runs the new, open, save, save-as and import commands.
// Threads: everything on the main thread, except onDatabaseEvent, which the scan thread calls (it only folds
// the host's load into the scans' pacing value).
#pragma once

#include "abFramework/IInstrument_AB.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/NotifyDataBaseEvent_SND.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA {
class WindowBase;
}

namespace OV::SND {

class PAClient;

// One slot of the program list. The payload is the product's ready-made state of the entry's sound
// (made and freed by the product); copies share it.
struct ProgramListEntry {
    std::string name;
    std::filesystem::path path;
    void* payload = nullptr;
};

// The host data hand-over: `InterfaceBase::dispatch` with this kind and a HostDataRecord.
inline constexpr int32_t kHostDataControllerAssignments = 17;
struct HostDataRecord {
    const uint8_t* bytes = nullptr; // null with length 0: the sound has no assignments
    uint64_t length = 0;
};

// The block of program selections right after a state load: 4 idle at start, 0 armed, 1 pending, 2
// running (the 500 ms timer is started), 3 elapsed. Nothing arms it in this build, so a state load leaves
// it at 4; `stateLoaded` still records the load.
class OneShotTimerBlock {
public:
    enum State : int32_t { Armed = 0, Pending = 1, Running = 2, Elapsed = 3, Idle = 4 };
    static constexpr int64_t kDelayMicroseconds = 500000;

    void onStateLoaded();
    // Pending and an application to run the delay: running, elapsed 500 ms later.
    void startTimerIfPending();
    bool isBlocking() const;
    int32_t getState() const { return state->load(); }

    // Shared with the delayed callback, which may outlive the block's owner.
    std::shared_ptr<std::atomic<int32_t>> state = std::make_shared<std::atomic<int32_t>>(Idle);
    bool stateLoaded = false;
};

class Instrument : public OV::AB::IInstrument,
                   public DBPresetMaster,
                   public DBSoundFile,
                   public NotifyDataBaseEvent,
                   public OV::UIA::AsyncEventTarget<OV::UIA::EventTarget> {
public:
    static constexpr uint32_t kEventResetDocument = 10101;
    static constexpr size_t kProgramCount = 128;
    static constexpr size_t kMaxRecentFiles = 10;
    static constexpr const char* kDefaultProgramListName = "DefaultProgramLst.pls";
    static constexpr uint32_t kProgramListVersion = 1;
    static constexpr uint32_t kEntryVersion = 3;
    static constexpr uint32_t kBankVersion = 3;

    Instrument(OV::AB::InterfaceBase* host, int32_t parameterCount);
    ~Instrument() override;

    // The instrument interface.
    bool init() override;
    void exit() override;
    int32_t getProgram() override;
    void selectProgram(int32_t index, int32_t mode) override;
    void getProgramName(int32_t index, std::string& out) override;
    void getProgramListName(int32_t index, std::string& out) override;
    bool saveState(OV::GP::Stream& stream) override;
    bool loadState(OV::GP::Stream& stream) override;
    // 1 saved, 2 not.
    int32_t saveProgramState(OV::GP::Stream& stream) override;
    // 1 opened, 2 the reference cannot be read or opened, 6 not a program state.
    int32_t loadProgramState(OV::GP::Stream& stream) override;

    // Operations the product continues.
    virtual void initContent();
    // Shows the text of codes 1 to 8; false for the failures 1, 2, 6 and 8.
    virtual bool showDatabaseMessage(uint32_t code);
    virtual bool loadProductState(OV::GP::Stream& stream);
    virtual void newSound();
    virtual void openSoundFileDialog();
    virtual void save();
    virtual void saveAs();
    virtual void importSoundFileDialog();
    virtual void setSaveMode(bool on) { saveMode = on; }
    // 0 filled, 1 no file, 3 not a sound of a known format, 6 failed; other codes of the older reader.
    virtual uint32_t fillProgramListEntry(ProgramListEntry& entry);
    virtual void* makeEntryPayload(OV::GP::Stream& stream, uint64_t size) = 0;
    virtual void applyEntryPayload(void* payload, int32_t mode);
    virtual void freeEntryPayload(void* payload);
    virtual bool saveDefaultProgramList();
    virtual bool loadProgramList(const std::filesystem::path& path);
    virtual void onSoundChanged();

    // The preset master.
    DBPresetQueryBase* getSoundFile() override { return static_cast<DBSoundFile*>(this); }
    bool openSoundFile(const std::filesystem::path& path) override;

    // The sound document.
    void clearValues() override;
    void onOlderDocumentLoaded(uint32_t creatorCode, uint32_t typeCode, int32_t kind) override;
    void onDocumentLoaded(OV::SOUND::Repository& repository) override;
    void getStateChunkIds(std::vector<uint32_t>& ids, int32_t kind) override;
    bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind) override;
    bool readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind, uint64_t size) override;

    // The database listener (scan thread).
    bool onDatabaseEvent(int32_t kind) override;

    // The event target: timer ticks and posted events.
    bool handleEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra) override;
    virtual bool handleAsyncEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra);

    // The content start waits for product administration's scan of the installed products.
    void startAsyncProductScan();

    void fillEmptyProgramListEntries();
    void clearProgramList();
    using PayloadCallback = std::function<bool(OV::GP::Stream& stream, uint64_t size)>;
    uint32_t loadPresetFromFile(const std::filesystem::path& path, const PayloadCallback& callback);
    uint32_t loadOlderFormatPreset(const std::filesystem::path& path, const PayloadCallback& callback);
    void syncCurrentProgram();
    void resetDocument();
    void dropControllerPages();
    void setRecentFilesEnabled(bool on) { recentFilesEnabled = on; }

    // Program lists.
    bool writeProgramList(const std::filesystem::path& path);
    // The program list switched on or off; switched on, every entry without its sound's state reads it
    // from its file. The host hears that every program changed.
    void setProgramListEnabled(bool on);
    void loadProgramListEntry(uint32_t index, int32_t mode);
    void setProgramListEntry(uint32_t index, const std::filesystem::path& path);
    static bool writeProgramListEntry(const ProgramListEntry& entry, OV::GP::Stream& stream);
    static bool readProgramListEntry(ProgramListEntry& entry, OV::GP::Stream& stream);
    // "OV##ProgramList##" and the product name.
    static std::string programListTypeName();

    // Recent files (process-wide, shared by every instrument).
    void addRecentFile(const std::filesystem::path& path);
    void clearRecentFiles();
    bool getRecentFile(uint32_t index, std::filesystem::path& out) const;

    // The product records its editor window, the parent of the file dialogs; null when it closes.
    void setEditorWindow(OV::UIA::WindowBase* window) { editorWindow = window; }
    // The parent of the open, save-as and import dialogs; null: none.
    OV::UIA::WindowBase* getEditorWindow() const { return editorWindow; }
    // The product asks its editor for the dialogs' parent when the editor opens (the arguments are the
    // editor's); the base has no editor to ask and keeps what it has.
    virtual void attachDialogParent(int32_t a, int32_t b, int32_t c);
    // The editor closes: the dialogs have no parent from now on.
    virtual void detachDialogParent();

    // Forgets the recent files, the product scan and the scans' pacing value, as at the start of a process
    // (tests start over with it).
    static void startOverAsNewProcess();

    uint32_t asyncTargetId = 0;
    OV::UIA::EventTimerManager::Node* uiTimer = nullptr;
    bool saveMode = false;
    bool batchFlag = false;
    bool programListEnabled = false;
    bool recentFilesEnabled = false;
    bool programChanged = false;
    uint32_t currentProgramIndex = 0;
    int32_t loadedProgramIndex = 0;
    uint32_t lastDatabaseMessage = 0;
    std::vector<ProgramListEntry> programList;
    // The 'ctpg' chunk as read; none when the sound has no controller pages.
    std::unique_ptr<std::vector<uint8_t>> controllerPages;
    PAClient* productScanClient = nullptr;
    OneShotTimerBlock pendingLoadBlock;

private:
    // The recent files from the settings, once per process.
    static void loadRecentFiles();
    static void forgetRecentFiles();
    // The program list's entries filled and the listeners told, after a sound was read.
    void afterDocumentLoaded();
    // The host's refresh after the current sound changed.
    void refreshHost();
    void notifyProgramNames();
    bool writeBankChunk(OV::GP::Stream& stream);
    bool readBankChunk(OV::GP::Stream& stream);
    bool readControllerPagesChunk(OV::GP::Stream& stream, uint64_t size);
    // Shows the save dialog until the user picks an allowed folder or cancels; empty when cancelled.
    std::filesystem::path askSavePath(const std::string& initialFile);
    // The program list's document into bytes; false when an entry fails.
    bool serialiseProgramList(std::vector<uint8_t>& bytes);
    // The 128 entries of a program-list file (names and paths); false unless the whole file is good.
    static bool readProgramListFile(const std::filesystem::path& path,
                                    std::vector<ProgramListEntry>& entries);

    OV::UIA::WindowBase* editorWindow = nullptr;
};

} // namespace OV::SND
