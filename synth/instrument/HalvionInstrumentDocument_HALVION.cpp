// The instrument's part of the sound document: its chunks ('guis', 'intc', 'prst'), what it reports of
// its documents, the sound commands of the application (new, save, save as, open), the queries of the
// shell and the editor's MIDI-learn menu. Main thread.
//
// A 'prst' chunk is read whole into a parked sound first; only then is it applied, while the host
// renders no block, so the audio thread never sees a sound half applied and never parses or
// allocates for one.
#include "synth/instrument/HalvionInstrument_HALVION.h"
// The engine the instrument owns, before Qt's headers: its modules name members "slots".
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"

#include "soundlib/Browser/BrowserForm_SND.h"

#include "abFramework/InterfaceBase_AB.h"
#include "gp/Stream_GP.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/SoundContent_SND.h"

namespace OV::HALVION {

namespace {

constexpr uint32_t guiChunk = OV::SND::fourCC("guis");
constexpr uint32_t settingsChunk = OV::SND::fourCC("intc");
constexpr uint32_t presetChunk = OV::SND::fourCC("prst");
constexpr const char* factoryContentName = "FactorySoundContent";
constexpr const char* defaultSoundFile = "Typewriter.ohsv";

bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

// The instrument's own chunks are little-endian whatever the document's order; the order is given back
// on every way out.
class LittleEndianScope {
public:
    explicit LittleEndianScope(OV::GP::Stream& stream) : stream(stream), saved(stream.getByteOrder()) {
        stream.setByteOrder(OV::GP::Stream::AsStored);
    }
    ~LittleEndianScope() { stream.setByteOrder(saved); }
    LittleEndianScope(const LittleEndianScope&) = delete;
    LittleEndianScope& operator=(const LittleEndianScope&) = delete;

private:
    OV::GP::Stream& stream;
    int32_t saved;
};

} // namespace

// Chunks ---------------------------------------------------------------------------------------------------

bool HalvionInstrument::writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind) {
    switch (id) {
    case guiChunk:
        stream.writeUInt32(0);
        return streamGood(stream);
    case settingsChunk: {
        LittleEndianScope order(stream);
        return engine->writeSettingsChunk(stream);
    }
    case presetChunk: {
        LittleEndianScope order(stream);
        return values->writePresetChunk(*engine, stream);
    }
    default:
        return OV::SND::Instrument::writeStateChunk(id, stream, kind);
    }
}

bool HalvionInstrument::readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind, uint64_t size) {
    switch (id) {
    case guiChunk:
        stream.readUInt32();
        return streamGood(stream);
    case settingsChunk: {
        LittleEndianScope order(stream);
        return engine->readSettingsChunk(stream);
    }
    case presetChunk:
        parkedPreset = PendingPreset::fromChunk(stream, size);
        return parkedPreset != nullptr && applyParkedPreset();
    default:
        return OV::SND::Instrument::readStateChunk(id, stream, kind, size);
    }
}

bool HalvionInstrument::applyParkedPreset() {
    if (!parkedPreset) return false;
    std::unique_ptr<PendingPreset> preset = std::move(parkedPreset);
    if (host) host->setProcessingSuspended(true);
    // Values an earlier load left for the audio thread would otherwise land on top of this sound.
    values->pendingFlag.store(0, std::memory_order_release);
    const bool applied = values->applyPendingPreset(*preset, *engine, originUserInterface);
    if (host) host->setProcessingSuspended(false);
    return applied;
}

uint32_t HalvionInstrument::writePreset(OV::SOUND::Repository& repository, const OV::SOUND::HPreset& preset,
                                        int32_t kind) {
    setInt("NumInputs", 0);
    setInt("NumOutputs", 2);
    return OV::SND::Instrument::writePreset(repository, preset, kind);
}

// Sound commands -------------------------------------------------------------------------------------------

void HalvionInstrument::newSound(bool resetDocument) {
    resetToInitialSound();
    if (resetDocument) OV::SND::Instrument::newSound();
    if (useDefaultAuthorForNew) setText("Author", defaultAuthorName());
    setText("doc_name", untitledSoundName);
    setInt("NumInputs", 0);
    setInt("NumOutputs", 2);
    uiRefreshFlags |= refreshSound;
}

void HalvionInstrument::saveSound() {
    OV::SND::Instrument::save();
    uiRefreshFlags |= refreshSound;
}

void HalvionInstrument::saveSoundAs() {
    if (useDefaultAuthorForSaveAs) setText("Author", defaultAuthorName());
    OV::SND::Instrument::saveAs();
    uiRefreshFlags |= refreshSound;
}

void HalvionInstrument::openSoundFileDialog() {
    OV::SND::Instrument::openSoundFileDialog();
    uiRefreshFlags |= refreshSound;
}

void HalvionInstrument::initContent() {
    OV::SND::Instrument::initContent();
    if (contentStarted) contentStarted();
    if (soundBrowser != nullptr) soundBrowser->showContentRoot();
}

int32_t HalvionInstrument::loadNeighbourSound(bool next) {
    if (soundBrowser == nullptr) return -1;
    const int32_t answer = next ? soundBrowser->loadNextSound(true) : soundBrowser->loadPreviousSound(true);
    if (answer == OV::SND::BrowserForm::soundLoaded) uiRefreshFlags |= refreshSound;
    return answer;
}

// Queries of the shell -------------------------------------------------------------------------------------

bool HalvionInstrument::defaultSoundPath(std::filesystem::path& path) {
    const OV::SND::SoundContent* content = OV::SND::findContent(factoryContentName);
    std::filesystem::path root;
    if (content == nullptr || !content->getRoot(root)) return false;
    const std::filesystem::path candidate = root / defaultSoundFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(candidate, ec)) return false;
    path = candidate;
    return true;
}

std::string HalvionInstrument::documentName() {
    std::string name;
    getText("doc_name", name);
    return name;
}

bool HalvionInstrument::programListEntryName(int32_t index, std::string& name) {
    if (!programListEnabled || index < 0 || static_cast<size_t>(index) >= programList.size()) return false;
    const std::string& entry = programList[static_cast<size_t>(index)].name;
    if (entry.empty()) return false;
    name = entry;
    return true;
}

float HalvionInstrument::processingLoad() const {
    return host ? host->processingLoad : 0.0f;
}

// MIDI learn -----------------------------------------------------------------------------------------------

int32_t HalvionInstrument::parameterForController(int32_t controller) {
    controllerMap->learnController(controller);
    return controllerMap->parameterFor(controller);
}

bool HalvionInstrument::handleLearnCommand(int32_t command, uint32_t value) {
    const auto id = static_cast<int32_t>(value);
    switch (command) {
    case 0:
        controllerMap->armLearn(id);
        return true;
    case 1:
        controllerMap->cancelLearn(id);
        return true;
    case 2:
        controllerMap->clearParameter(id);
        return true;
    case 3:
        engine->clearMacro(id);
        return true;
    case 4:
        engine->swapMacros(static_cast<int32_t>(value & 0xFFFF), static_cast<int32_t>(value >> 16));
        return true;
    default:
        return false;
    }
}

} // namespace OV::HALVION
