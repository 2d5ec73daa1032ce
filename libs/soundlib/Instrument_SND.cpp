// The instrument base: start and end, the content start after the product scan, the database's messages,
// the UI tick and posted events, opening a sound file, and filling the program list's entries from their
// files. Main thread, except onDatabaseEvent (scan thread).
#include "soundlib/Instrument_SND.h"

#include <atomic>

#include "abFramework/InterfaceBase_AB.h"
#include "framework/AppModule_UIA.h"
#include "framework/IApplication_UIA.h"
#include "gp/CompressedStream_GP.h"
#include "gp/FileType_GP.h"
#include "gp/MemoryStream_GP.h"
#include "gp/MessageBox_GP.h"
#include "ov-sound/ControllerAssignments_SOUND.h"
#include "ov-sound/ItemIterator_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"
#include "product-administration/client/ProductAdmin_PA.h"
#include "soundlib/Init_SND.h"
#include "soundlib/PAClient_SND.h"
#include "soundlib/SoundContent_SND.h"

namespace OV::SND {

namespace {

constexpr uint32_t kOpeningChunkId = fourCC("ssnd");
constexpr uint32_t kInfoChunkId = fourCC("info");
constexpr uint32_t kPresetChunkId = fourCC("prst");

OV::SOUND::HPreset firstPreset(const OV::SOUND::Repository& repository) {
    OV::SOUND::ItemIterator<OV::SOUND::HPreset> presets(
        OV::SOUND::Repository::getRoot(repository),
        OV::SOUND::ItemIterator<OV::SOUND::HPreset>::kNoDepthLimit);
    return presets.current;
}

void showOkMessage(const std::string& text) {
    OV::GP::showMessageBox(text, 0, 7, 0, nullptr);
}

} // namespace

// OneShotTimerBlock

void OneShotTimerBlock::onStateLoaded() {
    int32_t armed = Armed;
    state->compare_exchange_strong(armed, Pending);
    stateLoaded = true;
}

void OneShotTimerBlock::startTimerIfPending() {
    if (state->load() != Pending) return;
    OV::UIA::AppModule* module = OV::UIA::AppModule::instance();
    OV::UIA::IApplication* application = module != nullptr ? module->application() : nullptr;
    if (application == nullptr) return;
    int32_t pending = Pending;
    if (!state->compare_exchange_strong(pending, Running)) return;
    std::shared_ptr<std::atomic<int32_t>> shared = state;
    application->executeAfter(kDelayMicroseconds, [shared] { shared->exchange(Elapsed); });
}

bool OneShotTimerBlock::isBlocking() const {
    const int32_t now = state->load();
    return now == Pending || now == Running;
}

// Instrument

Instrument::Instrument(OV::AB::InterfaceBase* owner, int32_t parameterCount)
    : OV::AB::IInstrument(owner, parameterCount), DBPresetMaster(), DBSoundFile(nullptr) {
    asyncTargetId = asyncId();
    productScanClient = &PAClient::instance();
}

Instrument::~Instrument() {
    // A delivery in progress ends before the members it uses go.
    OV::UIA::unregisterAsyncEventTarget(asyncTargetId);
    // An instrument destroyed without exit must not be called again by the scan thread, a timer or the
    // product scan.
    if (PresetManagerDB* db = getDatabase()) db->removeListener(this);
    if (uiTimer != nullptr) OV::UIA::EventTimerManager::removeTimer(this, uiTimer);
    uiTimer = nullptr;
    if (productScanClient != nullptr) productScanClient->removeWaiter(this);
    programList.clear();
}

bool Instrument::init() {
    if (!OV::AB::IInstrument::init()) return false;
    programList.resize(kProgramCount);
    loadRecentFiles();
    uiTimer = OV::UIA::EventTimerManager::addTimer(this, 20, 0);
    openDatabase(true);
    if (PresetManagerDB* db = getDatabase()) {
        attachDatabase(db);
        db->setUpdateTimer(true);
        db->addListener(this);
    }
    if (PAClient::isProductScanDone() || productScanClient->getState() == PAClient::Idle) {
        // The content starts now; a waiter registered at construction would start it a second time.
        productScanClient->removeWaiter(this);
        initContent();
        return showDatabaseMessage(lastDatabaseMessage);
    }
    return true;
}

void Instrument::exit() {
    clearProgramList();
    programList.clear();
    if (PresetManagerDB* db = getDatabase()) db->removeListener(this);
    // The document lets go of the database and its connection before they are closed.
    DBPresetQueryBase::setDatabase(nullptr);
    attachDatabase(nullptr);
    close();
    controllerPages.reset();
    productScanClient->removeWaiter(this);
    OV::AB::IInstrument::exit();
    OV::UIA::EventTimerManager::removeTimer(this, uiTimer);
    uiTimer = nullptr;
}

void Instrument::initContent() {
    initContentFolders();
    lastDatabaseMessage = static_cast<uint32_t>(open(true));
    if (pendingLoadBlock.stateLoaded) return;
    std::filesystem::path path;
    std::filesystem::path root;
    const SoundContent* user = findContent("UserSoundContent");
    if (user != nullptr && !user->name.empty() && user->getRoot(root) && user->ensureFolder(root))
        path = root / kDefaultProgramListName;
    std::error_code ec;
    const std::filesystem::path install = getProductInstallFolder();
    if ((path.empty() || !std::filesystem::exists(path, ec)) && !install.empty() &&
        std::filesystem::exists(install, ec))
        path = install / kDefaultProgramListName;
    if (!path.empty() && std::filesystem::exists(path, ec)) loadProgramList(path);
}

bool Instrument::showDatabaseMessage(uint32_t code) {
    switch (code) {
    case 1:
        showOkMessage("The Sound database is not valid.\nUnknown Error.");
        return false;
    case 2:
        showOkMessage("The selected Sound Library folder is not valid.");
        return false;
    case 3:
        showOkMessage(PresetManagerDB::getProductName() +
                      " couldn't find the Sound database.\nYour Sounds will be analyzed to create a new "
                      "database.\n");
        return true;
    case 4:
        showOkMessage("The Sound database has to be rebuilt.\nIt may take a while until all sounds appear in "
                      "the Sound browser.\n");
        return true;
    case 5:
        showOkMessage("Process to rescan the Sound database is still running.");
        return true;
    case 6:
        showOkMessage("Couldn't create new Sound database.");
        return false;
    case 7:
        showOkMessage("Background process to rescan the Sound database started.");
        return true;
    case 8:
        showOkMessage("Couldn't start to rescan the database.");
        return false;
    default:
        return true;
    }
}

bool Instrument::loadProductState(OV::GP::Stream&) {
    return false;
}

void Instrument::applyEntryPayload(void*, int32_t) {}

void Instrument::freeEntryPayload(void*) {}

void Instrument::onSoundChanged() {}

void Instrument::startAsyncProductScan() {
    if (PAClient::isProductScanDone()) return;
    productScanClient->addWaiter(this, [this] {
        initContent();
        showDatabaseMessage(lastDatabaseMessage);
    });
    if (PAClient::isProductScanDone()) return;
    productScanClient->startLoad();
}

bool Instrument::handleEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra) {
    return handleAsyncEvent(id, data, extra);
}

bool Instrument::handleAsyncEvent(uint32_t id, OV::UIA::EventData* data, int64_t) {
    if (id == kEventResetDocument) {
        resetDocument();
        return true;
    }
    if (id != OV::UIA::EventId::timer) return false;
    const auto* tick = static_cast<OV::UIA::TimerEventData*>(data);
    if (tick == nullptr || uiTimer == nullptr || tick->timer != uiTimer) return false;
    OV::PA::productAdminDispatchMessages();
    productScanClient->runWaiter(this);
    pendingLoadBlock.startTimerIfPending();
    return true;
}

bool Instrument::onDatabaseEvent(int32_t kind) {
    if (kind == ScanStep && getDatabase() != nullptr && host != nullptr) {
        // The database's scans pace themselves by this value.
        const float load = std::atomic_ref<float>(host->processingLoad).load(std::memory_order_relaxed);
        PresetManagerDB::setPacingValue(load * 0.33333334f + PresetManagerDB::getPacingValue() * 0.6666667f);
    }
    return true;
}

void Instrument::startOverAsNewProcess() {
    forgetRecentFiles();
    PAClient::instance().restart();
    PresetManagerDB::setPacingValue(0.0f);
}

bool Instrument::openSoundFile(const std::filesystem::path& path) {
    OV::GP::FileTypeGroup* group = getSoundFilesGroup();
    if (group == nullptr || !OV::GP::fileTypeGroupContainsPath(path, group)) return false;
    if (loadFromFile(path, true) != FileDone) return false;
    int32_t count = 0;
    getInt("Playcount", count);
    setInt("Playcount", count + 1);
    clearModified();
    loadedProgramIndex = static_cast<int32_t>(currentProgramIndex);
    onSoundChanged();
    refreshHost();
    addRecentFile(path);
    return true;
}

uint32_t Instrument::fillProgramListEntry(ProgramListEntry& entry) {
    if (entry.path.empty()) return 1;
    std::filesystem::path path = entry.path;
    const int32_t located = locateSoundFile(path);
    // Only sound containers count as found where they are; an older sound document that is there is read
    // there (its reader below would be unreachable otherwise).
    std::error_code ec;
    if (located == 2 && !std::filesystem::is_regular_file(path, ec)) return 1;
    if (located == 1) entry.path = path;
    const PayloadCallback callback = [this, &entry](OV::GP::Stream& stream, uint64_t size) {
        void* payload = makeEntryPayload(stream, size);
        if (payload == nullptr) return false;
        if (entry.payload != nullptr) freeEntryPayload(entry.payload);
        entry.payload = payload;
        return true;
    };
    if (isSoundContainerPath(path)) return loadPresetFromFile(path, callback);
    return loadOlderFormatPreset(path, callback);
}

uint32_t Instrument::loadPresetFromFile(const std::filesystem::path& path, const PayloadCallback& callback) {
    try {
        OV::SOUND::Repository repository;
        if (!OV::SOUND::isSuccessCode(repository.readFromFile(path))) return FileNotAccepted;
        const OV::SOUND::HPreset preset = firstPreset(repository);
        if (!preset.isValid()) return FileNotAccepted;
        OV::SOUND::Repository::setPresetSubtreePacked(repository, preset, true);
        return OV::SOUND::Repository::readPresetChunk(repository, preset, callback) ? FileDone
                                                                                    : FileNotAccepted;
    } catch (const std::exception&) {
        return FileNotAccepted;
    }
}

uint32_t Instrument::loadOlderFormatPreset(const std::filesystem::path& path,
                                           const PayloadCallback& callback) {
    try {
        OV::GP::CompressedFileStream stream;
        const uint32_t opened = openSoundDocument(path, stream);
        if (opened != FileDone) return opened;
        OV::GP::CompressedStorage& storage = stream.compressedStorage;
        if (storage.getChunkTag() != kOpeningChunkId) return FileOtherDocument;
        uint32_t creatorCode = 0;
        uint32_t typeCode = 0;
        uint32_t extra = 0;
        if (!readDocumentCodes(stream, creatorCode, typeCode, extra)) return FileNotAccepted;
        if (storage.getChunkTag() != kInfoChunkId) return FileOtherDocument;
        storage.skipChunk();
        for (;;) {
            const uint32_t id = storage.getChunkTag();
            if (stream.getState() == OV::GP::IStorage::StateError || stream.hasFailed() ||
                id == OV::GP::CompressedStorage::methodNone)
                return FileNotAccepted;
            if (id == kPresetChunkId)
                return callback(stream, storage.getChunkSize()) ? FileDone : FileNotAccepted;
            storage.skipChunk();
        }
    } catch (const std::exception&) {
        return FileNotAccepted;
    }
}

void Instrument::fillEmptyProgramListEntries() {
    for (ProgramListEntry& entry : programList)
        if (entry.payload == nullptr) fillProgramListEntry(entry);
}

void Instrument::clearProgramList() {
    for (ProgramListEntry& entry : programList) {
        if (entry.payload != nullptr) freeEntryPayload(entry.payload);
        entry.name.clear();
        entry.path.clear();
        entry.payload = nullptr;
    }
}

void Instrument::syncCurrentProgram() {
    const int32_t n = getProgram();
    if (n == loadedProgramIndex || programChanged) return;
    loadedProgramIndex = n;
    if (n >= 0 && static_cast<size_t>(n) < programList.size() && !programList[n].path.empty())
        addOrUpdateFile(programList[n].path);
    onSoundChanged();
    refreshHost();
}

void Instrument::resetDocument() {
    clearValues();
    // A sound begun afresh is an instrument's sound like the first one: saved, its row has the device
    // type the browser's instrument search asks for.
    if (getDatabase() != nullptr) setNewSoundValues();
}

void Instrument::clearValues() {
    DBSoundFile::clearValues();
    dropControllerPages();
    if (PresetManagerDB* db = getDatabase()) db->notifyListeners(SoundChanged);
}

void Instrument::dropControllerPages() {
    controllerPages.reset();
}

void Instrument::onDocumentLoaded(OV::SOUND::Repository& repository) {
    HostDataRecord record;
    OV::GP::MemoryStream stream;
    const OV::SOUND::HPreset preset = firstPreset(repository);
    if (preset.isValid()) {
        if (const OV::SOUND::ControllerAssignmentData* data =
                OV::SOUND::Repository::getPresetAttachment(repository, preset)) {
            auto* memory = static_cast<OV::GP::MemoryStorage*>(stream.storage);
            if (memory->open(OV::GP::IStorage::ModeReadWrite, 512, 512) && data->write(stream) &&
                memory->isUsable()) {
                record.bytes = memory->data();
                record.length = static_cast<uint64_t>(std::max<int64_t>(0, memory->tell64()));
            }
        }
    }
    if (record.length == 0) record.bytes = nullptr;
    if (host != nullptr) host->dispatch(kHostDataControllerAssignments, &record);
    afterDocumentLoaded();
}

void Instrument::onOlderDocumentLoaded(uint32_t, uint32_t, int32_t) {
    afterDocumentLoaded();
}

void Instrument::afterDocumentLoaded() {
    if (programListEnabled) fillEmptyProgramListEntries();
    if (PresetManagerDB* db = getDatabase()) db->notifyListeners(SoundChanged);
}

void Instrument::refreshHost() {
    if (host != nullptr) host->programChanged();
}

void Instrument::notifyProgramNames() {
    if (host != nullptr) host->programListChanged(-1);
}

} // namespace OV::SND
