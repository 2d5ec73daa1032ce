// The instrument's life cycle, block processing, rates, ports, programs, stored states and static
// tables (see header).
#include "synth/instrument/HalvionInstrument_HALVION.h"
// The engine the instrument owns, before Qt's headers: its modules name members "slots".
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"

#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MasterClock_AB.h"
#include "analytics/Mixpanel_HALVION.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "gp/FilePath_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "gp/Stream_GP.h"
#include "synth/instrument/EventTimerService_HALVION.h"
#include "synth/instrument/ParameterNames_HALVION.h"
#include "synth/modules/StaticTables_DSP.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

namespace OV::HALVION {

namespace {

constexpr int32_t uiTimerPeriodMs = 20;

// The product folders: computed once, forgotten only by releaseStaticTables.
struct ProductFolders {
    std::mutex lock;
    // It is atomic so that it can be tested without the lock; the two paths themselves are written
    // under the lock.
    std::atomic<bool> known{false};
    std::filesystem::path factory;
    std::filesystem::path user;
};

ProductFolders& productFolders() {
    // A local static is built once on first use, even when several threads arrive together, so no
    // order of static initialisation matters.
    static ProductFolders folders;
    return folders;
}

void ensureProductFolders() {
    ProductFolders& folders = productFolders();
    // The acquire pairs with the release store at the end: a thread that sees true here also sees
    // both finished paths and needs no lock.
    if (folders.known.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(folders.lock);
    // Another thread may have filled the paths while this one waited. The mutex already orders the
    // accesses, so a relaxed load is enough.
    if (folders.known.load(std::memory_order_relaxed)) return;
    folders.factory = OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion";
    folders.user = OV::GP::getLocalAppDataMakerFolder() / "Halvion";
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(folders.user, ec);
    folders.known.store(true, std::memory_order_release);
}

} // namespace

HalvionInstrument::HalvionInstrument(OV::AB::InterfaceBase* owner)
    : OV::SND::Instrument(owner, parameterTotal) {
    if (host) host->setOutputClipping(true);
    // The engine registers its main-thread timer while it is built.
    EventTimerService::installIfNone();
    // Documents of other products are told apart by this code.
    setProductTypeCode(productCode);
    // The folder calls compute the paths on first use, so the constructor does not depend on
    // staticInitAudio having run.
    controllerMap = std::make_unique<MidiControllerMap>(this, userProductFolder(), factoryProductFolder());
    engine = std::make_unique<HalvionAudio>(this);
    values = std::make_unique<ParameterValueBlock>(this);
    // This is a plain pointer that owns nothing; it is good only as long as values holds the
    // block.
    currentValues = values.get();
    startAsyncProductScan();
}

HalvionInstrument::~HalvionInstrument() {
    // A posted event in delivery ends before the engine and the values go.
    OV::UIA::unregisterAsyncEventTarget(asyncTargetId);
    // init bound the engine to members of the host, so the tie is cut before the engine is torn
    // down.
    if (engine) engine->bindEvents(nullptr, nullptr);
    // The explicit resets fix the order, engine first and values second, whatever the order of the
    // members in the class.
    engine.reset();
    values.reset();
}

bool HalvionInstrument::init() {
    const bool started = OV::SND::Instrument::init();
    if (started) {
        // These are starting values: the first rate accepted by setSampleRate(rate) replaces them.
        // The fields are written first because the engine's setSampleRate() takes no arguments.
        if (engine->sampleRate != 44100.0f || engine->blockSize != 32) {
            engine->sampleRate = 44100.0f;
            engine->blockSize = 32;
            engine->setSampleRate();
        }
        engine->init();
        // The engine receives addresses inside the host, so the binding must end before the host
        // goes; exit and the destructor both undo it.
        if (host) engine->bindEvents(&host->midiEvents, &host->eventCursor);
        resetToInitialSound();
        OV::GP::Registry::readBool("UseDefaultAuthorNameForNew", true, useDefaultAuthorForNew, 0);
        OV::GP::Registry::readBool("UseDefaultAuthorNameForSaveAs", true, useDefaultAuthorForSaveAs, 0);
        setRecentFilesEnabled(true);
        engine->reset();
        uiRefreshFlags |= refreshEverything;
        readMidiChannelOption();
        bool listEnabled = false;
        OV::GP::Registry::readBool("Programlistenabled", false, listEnabled, 0);
        programListEnabled = listEnabled;
    }
    // The UI timer runs in every case, so that the pending words are folded in.
    if (uiTimer == nullptr) uiTimer = OV::UIA::EventTimerManager::addTimer(this, uiTimerPeriodMs, 0);
    return started;
}

void HalvionInstrument::exit() {
    OV::UIA::EventTimerManager::removeTimer(this, uiTimer);
    // A later init adds a timer only when this is null.
    uiTimer = nullptr;
    OV::GP::Registry::writeBool("Programlistenabled", programListEnabled, 0);
    if (engine) engine->bindEvents(nullptr, nullptr);
    OV::SND::Instrument::exit();
    engine->exit();
}

void HalvionInstrument::process() {
    // The left output is channel 0 and the right output channel 1 of the first blocks that offer them
    // enabled; a block that is switched off or has no buffers offers nothing.
    OV::AB::AudioBlock* blocks[2] = {nullptr, nullptr};
    // The search ends once both channels are found, and they may come from different blocks: if
    // block 0 has one channel and block 1 has two, left comes from block 0 and right from block 1.
    for (size_t b = 0; b < outputBlocks.size() && (!blocks[0] || !blocks[1]); ++b) {
        OV::AB::AudioBlock& block = outputBlocks.block(b);
        if (block.isSilent() || !block.channels()) continue;
        for (uint32_t c = 0; c < 2; ++c) {
            if (blocks[c] || block.channelCount() <= c || block.isChannelDisabled(c) || !block.channel(c))
                continue;
            // The write is opened only on a channel that is taken, and the last loop closes it
            // again.
            block.beginWrite(c);
            blocks[c] = &block;
        }
    }
    const uint32_t frames = outputBlocks.currentFrames();
    mixpanel::setBufferSize(frames);
    float* out[2] = {blocks[0] ? blocks[0]->channel(0) : nullptr,
                     blocks[1] ? blocks[1]->channel(1) : nullptr};
    // At a refused rate the engine is not asked; the buffers are cleared so that no leftover
    // samples are heard.
    if (sampleRateUnsupported.load(std::memory_order_relaxed)) {
        for (uint32_t c = 0; c < 2; ++c)
            if (out[c]) std::memset(out[c], 0, std::min(frames, blocks[c]->capacity()) * sizeof(float));
    } else if (frames > 0) {
        engine->render(out[0], out[1], frames);
    }
    for (uint32_t c = 0; c < 2; ++c) {
        if (!blocks[c]) continue;
        blocks[c]->endWrite(c);
        // The samples have just been replaced, so a peak taken from the old ones no longer holds.
        blocks[c]->invalidatePeak(c);
    }
}

void HalvionInstrument::setSampleRate(uint32_t rate) {
    const bool refused = rate < lowestSampleRate;
    sampleRateUnsupported.store(refused, std::memory_order_relaxed);
    if (refused) {
        // The host may negotiate the rate off the main thread: the box is shown there. Without an event
        // queue there is no main loop to wait for.
        if (!OV::UIA::postAsyncEvent(asyncTargetId, eventRateRefused))
            OV::GP::showMessageBox(unsupportedRateMessage, 0, 0, 0, nullptr);
        // A refused rate leaves the engine's rate and block size as they were.
        return;
    }
    // The host stays suspended until the last line, so a return added in between would leave it
    // silent.
    if (host) host->setProcessingSuspended(true);
    engine->suspend();
    // init leaves a block size of 32, so the first rate accepted after it takes this branch even
    // when the rate is 44100.
    if (engine->sampleRate != static_cast<float>(rate) || engine->blockSize != 16) {
        engine->sampleRate = static_cast<float>(rate);
        engine->blockSize = 16;
        engine->setSampleRate();
    }
    mixpanel::setSampleRate(rate);
    engine->reset();
    markForRefresh(refreshEverything, originAnyThread);
    if (host) host->setProcessingSuspended(false);
}

void HalvionInstrument::reset() {
    // This only leaves a request, while the paths that suspend the host call the engine's reset
    // directly.
    engine->requestReset();
}

bool HalvionInstrument::getOutputPortInfo(uint32_t port, OV::AB::PortInfo& info) {
    const uint32_t n = port + 1;
    const auto fits = [&](const std::string& name) {
        // The name must be shorter than the limit: with a limit of 8, seven characters pass and
        // eight do not.
        return static_cast<int64_t>(name.size()) < static_cast<int64_t>(info.maxNameLength);
    };
    // The longest name is tried first. For port 0 the three have 9, 5 and 2 characters and so need
    // limits of at least 10, 6 and 3.
    for (const std::string& name :
         {fmt::format("Halvion {}", n), fmt::format("Hlvn{}", n), fmt::format("H{}", n)}) {
        if (fits(name)) {
            info.channelLayout = 2;
            info.name = name;
            return true;
        }
    }
    return OV::SND::Instrument::getOutputPortInfo(port, info);
}

void HalvionInstrument::selectProgram(int32_t index, int32_t origin) {
    OV::SND::Instrument::selectProgram(index, origin);
    // The mark follows the base class's change, so the refresh shows the new program.
    markForRefresh(refreshSound | refreshProgram, origin);
}

void HalvionInstrument::importSoundFileDialog() {
    OV::SND::Instrument::importSoundFileDialog();
    markForRefresh(refreshSound, originUserInterface);
}

void HalvionInstrument::attachDialogParent(int32_t a, int32_t b, int32_t c) {
    if (getEditorWindow() != nullptr || editorHost_ == nullptr) return;
    setEditorWindow(editorHost_->dialogParentWindow(a, b, c));
}

void HalvionInstrument::onSoundChanged() {
    markForRefresh(refreshSound | refreshProgram, originUserInterface);
}

bool HalvionInstrument::handleAsyncEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra) {
    if (id == eventRateRefused) {
        OV::GP::showMessageBox(unsupportedRateMessage, 0, 0, 0, nullptr);
        return true;
    }
    const bool ownTick = OV::SND::Instrument::handleAsyncEvent(id, data, extra);
    if (!ownTick) return false;
    // The UI timer folds what other threads left for the main thread.
    controllerMap->dispatchPendingChange();
    // The exchange takes and clears the bits in one step. A bit set by another thread just
    // afterwards waits for the next tick, where a separate load and store could wipe it out.
    uiRefreshFlags |= pendingRefreshFlags.exchange(0, std::memory_order_acq_rel);
    // Several requests between two ticks become one call. The exchange stands before the host
    // test, so the word is cleared even without a host.
    if (pendingHostNotification.exchange(0, std::memory_order_acq_rel) != 0 && host)
        host->parameterInfoChanged(0, 1);
    return true;
}

// Stored states ------------------------------------------------------------------------------------

PendingPreset* HalvionInstrument::createStoredState(OV::GP::Stream& stream, uint64_t size) {
    // Ownership leaves the smart pointer here; whoever receives the state must end it with
    // deleteStoredState.
    return PendingPreset::fromChunk(stream, size).release();
}

void HalvionInstrument::applyStoredState(PendingPreset* state, int32_t origin) {
    // The depth blocks re-entry: a state applied from within another apply is dropped.
    if (state == nullptr || stateApplyDepth > 0) return;
    ++stateApplyDepth;
    // Off the audio thread the engine is written while the host renders nothing.
    const bool suspend = origin != originAudio && host != nullptr;
    if (suspend) host->setProcessingSuspended(true);
    values->applyPendingPreset(*state, *engine, origin);
    if (suspend) host->setProcessingSuspended(false);
    --stateApplyDepth;
}

void HalvionInstrument::deleteStoredState(PendingPreset* state) {
    delete state;
}

void* HalvionInstrument::makeEntryPayload(OV::GP::Stream& stream, uint64_t size) {
    return createStoredState(stream, size);
}

void HalvionInstrument::applyEntryPayload(void* payload, int32_t mode) {
    // The cast is unchecked, so the payload must come from makeEntryPayload. The mode serves as
    // the origin and so decides whether the host is suspended.
    applyStoredState(static_cast<PendingPreset*>(payload), mode);
}

void HalvionInstrument::freeEntryPayload(void* payload) {
    deleteStoredState(static_cast<PendingPreset*>(payload));
}

// Engine services ------------------------------------------------------------------------------------

void HalvionInstrument::suspendForRebuild(bool begin) {
    // The calls come in pairs: true leaves the host suspended and only the matching false resumes
    // it, after the engine's reset.
    if (begin) {
        if (host) host->setProcessingSuspended(true);
        engine->suspend();
    } else {
        engine->reset();
        markForRefresh(refreshEverything, originUserInterface);
        if (host) host->setProcessingSuspended(false);
    }
}

OV::AB::SyncedClock* HalvionInstrument::hostClock() const {
    return host && host->clock ? host->clock.get() : nullptr;
}

// Editor state --------------------------------------------------------------------------------------

void HalvionInstrument::setEditorForms(HalvionFormManager* forms, OV::SND::BrowserForm* browser) {
    formManager = forms;
    soundBrowser = browser;
}

void HalvionInstrument::forgetEditorForms(const HalvionFormManager* forms,
                                          const OV::SND::BrowserForm* browser) {
    // Only the form that is still registered is forgotten, so one that closes after its successor
    // has registered does not clear the new pointer.
    if (formManager == forms) formManager = nullptr;
    if (soundBrowser == browser) soundBrowser = nullptr;
}

uint32_t HalvionInstrument::takeRefreshFlags(uint32_t bits) {
    // Only the requested bits are taken: with flags 0b111 and bits 0b011 the caller gets 0b011,
    // and 0b100 stays for another reader.
    const uint32_t taken = uiRefreshFlags & bits;
    uiRefreshFlags &= ~bits;
    return taken;
}

void HalvionInstrument::setViewMode(int32_t mode) {
    if (mode == viewMode) return;
    viewMode = mode;
    uiRefreshFlags |= refreshLayout;
}

void HalvionInstrument::setSelectedModulationPage(int32_t page) {
    if (page == selectedModulationPage) return;
    selectedModulationPage = page;
    uiRefreshFlags |= refreshModulationPage;
}

void HalvionInstrument::setEditorPage(int32_t page) {
    if (page == editorPage_) return;
    editorPage_ = page;
    uiRefreshFlags |= refreshLayout;
}

void HalvionInstrument::setEditorToggle(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == editorToggle) return;
    editorToggle = v;
    uiRefreshFlags |= refreshModulationPage;
}

void HalvionInstrument::setLoadCurveMode(bool on) {
    const uint8_t v = on ? 1 : 0;
    if (v == loadCurve) return;
    loadCurve = v;
    uiRefreshFlags |= refreshModulationPage;
}

// Static tables -------------------------------------------------------------------------------------

std::future<bool> HalvionInstrument::staticInitAudio() {
    ensureProductFolders();
    registerParameterNameTable();
    return startStaticTableLoad(factoryProductFolder());
}

void HalvionInstrument::releaseStaticTables() {
    // The qualified name is needed, as the bare one would call this method again without end.
    OV::HALVION::releaseStaticTables();
    forgetProductFolders();
}

void HalvionInstrument::forgetProductFolders() {
    ProductFolders& folders = productFolders();
    std::lock_guard<std::mutex> guard(folders.lock);
    folders.known.store(false, std::memory_order_release);
    folders.factory.clear();
    folders.user.clear();
}

std::filesystem::path HalvionInstrument::factoryProductFolder() {
    ensureProductFolders();
    ProductFolders& folders = productFolders();
    // The lock is taken again for the copy because forgetProductFolders may clear the path; the
    // caller gets a copy of its own.
    std::lock_guard<std::mutex> guard(folders.lock);
    return folders.factory;
}

std::filesystem::path HalvionInstrument::userProductFolder() {
    ensureProductFolders();
    ProductFolders& folders = productFolders();
    std::lock_guard<std::mutex> guard(folders.lock);
    return folders.user;
}

} // namespace OV::HALVION
