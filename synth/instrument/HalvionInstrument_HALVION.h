// The synthesizer as the audio host and the editor see it: the instrument the host drives (blocks,
// rates, ports, programs, parameters), the sound browser's instrument base, and the one set of
// services the engine uses of its owner (stored values, refresh bits, host notices, options).
//
// Threads: process, applyPendingValues and setParameter with origin 2 run on the audio thread and
// touch main-thread state only through the pending refresh word, the pending host-notice byte and the
// engine's own hand-over; everything else runs on the main thread. setSampleRate may arrive on the
// host's device thread: its message box is posted to the main thread.
#pragma once

#include "soundlib/Instrument_SND.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION {

class HalvionInstrument : public OV::SND::Instrument, public InstrumentServices {
public:
    static constexpr int32_t parameterTotal = 202;
    static constexpr uint32_t lowestSampleRate = 30000;
    static constexpr const char* unsupportedRateMessage = "Halvion does not support this Samplerate!";
    // Posted to the instrument itself when a refused rate must be reported on the main thread.
    static constexpr uint32_t eventRateRefused = 10102;

    // Refresh bits of the instrument's own changes.
    static constexpr uint32_t refreshProgram = 0x2;
    static constexpr uint32_t refreshParameter = 0x4;
    static constexpr uint32_t refreshPickedSource = 0x20;
    static constexpr uint32_t refreshEditorPage = 0x2000;
    static constexpr uint32_t refreshViewMode = 0x4000;
    static constexpr uint32_t refreshDocument = 0x10000;
    static constexpr uint32_t refreshParameterInfo = 0x40000;

    explicit HalvionInstrument(OV::AB::InterfaceBase* host);
    ~HalvionInstrument() override;

    // The instrument interface -------------------------------------------------------------------

    bool init() override;
    void exit() override;
    // Audio thread; the host holds the engine mutex and has filled the block's events.
    void process() override;
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t rate) override;
    void reset() override;
    void resetFromHost() override { reset(); }
    bool getOutputPortInfo(uint32_t port, OV::AB::PortInfo& info) override;
    // Origin 2 is a program change from the host's audio thread.
    void selectProgram(int32_t index, int32_t origin) override;
    float getParameter(uint32_t id) override;
    void setParameter(uint32_t id, float value, int32_t origin) override;
    // Any thread: names, info, value texts and controller metadata only read tables that are
    // complete before the instrument exists, the parameter store and plain engine states.
    void getParameterName(uint32_t id, int32_t maxLength, std::string& text) override;
    void getParameterInfo(uint32_t id, OV::AB::ParameterInfo& info) override;
    bool getParameterValueText(uint32_t id, float v, std::string& text) override;
    // False, with bytes untouched, when the metadata does not validate or cannot be encoded.
    bool getControllerMetadata(std::vector<uint8_t>& bytes) override;

    // The browser-facing base -------------------------------------------------------------------

    void importSoundFileDialog() override;
    void onSoundChanged() override;
    bool handleAsyncEvent(uint32_t id, OV::UIA::EventData* data, int64_t extra) override;
    // The program list's payloads are stored states.
    void* makeEntryPayload(OV::GP::Stream& stream, uint64_t size) override;
    void applyEntryPayload(void* payload, int32_t mode) override;
    void freeEntryPayload(void* payload) override;

    // Stored states: a sound's 'prst' chunk read ahead, applied later. Reading sets the stream to
    // little-endian and gives its order back; null when it cannot be read.
    PendingPreset* createStoredState(OV::GP::Stream& stream, uint64_t size);
    // A call from inside a state's own parameter changes does nothing.
    void applyStoredState(PendingPreset* state, int32_t origin);
    void deleteStoredState(PendingPreset* state);

    // What the engine uses of its instrument ----------------------------------------------------

    void markForRefresh(uint32_t bits, int32_t origin) override;
    float parameterValue(int32_t id) const override;
    void setParameter(int32_t id, float value, int32_t origin) override;
    void notifyHostParameterInfoChanged(int32_t id) override;
    void notifyHostStateChanged(int32_t origin) override;
    int32_t currentStateTag() const override;
    uint32_t readGlobalQualityMode() override { return globalQualityMode; }
    int32_t readMaxNumVoices() override { return maxNumVoices; }
    float readGlobalTune() override { return globalTune; }
    bool readExternalSync() override { return externalSync; }
    bool readEnvelopeHoldRelease() override { return envelopeHoldRelease; }
    void storeGlobalQualityMode(uint32_t mode) override { globalQualityMode = mode; }
    void storeMaxNumVoices(int32_t count) override { maxNumVoices = count; }
    void storeGlobalTune(float tune) override { globalTune = tune; }
    void storeExternalSync(bool on) override { externalSync = on; }
    void storeEnvelopeHoldRelease(bool on) override { envelopeHoldRelease = on; }
    void suspendForRebuild(bool begin) override;
    void notifyHostParameterChanged(int32_t id) override;
    OV::AB::InterfaceBase* hostInterface() const override { return host; }
    OV::AB::SyncedClock* hostClock() const override;
    bool applyPendingSoundLoad() override { return applyPendingValues(); }

    // The parameter store ---------------------------------------------------------------------------

    // The engine dispatch of ids 0-201, then refresh bit 0x4 by origin.
    void applyParameter(int32_t id, float value, int32_t origin);
    // An edit in the editor: stored, applied and recorded by the host.
    void setParameterFromEditor(int32_t id, float value);
    void notifyAllParametersToHost();
    void setPickedModulationSource(int32_t source);
    void clearPickedModulationSource() { setPickedModulationSource(-1); }
    // Sources 4-7 whose motion slot plays an LFO.
    bool isLfoSource(int32_t source) const;
    static float indexToNormalized(int32_t index, int32_t count) {
        return static_cast<float>(index) / static_cast<float>(count);
    }
    // floor((n + 1) x) within 0..n; 0 for a negative value or one that is not a number.
    static uint32_t normalizedToIndex(float x, uint32_t n);
    void resetToInitialSound();
    // Audio thread, at each control tick: the values of a loaded sound become live, only when the
    // state mutex can be had without waiting. Answers whether they did.
    bool applyPendingValues();

    // Editor state ----------------------------------------------------------------------------------

    void setEditorHost(void* editor) { editorHost = editor; }
    void setViewMode(int32_t mode);
    void setSelectedModulationPage(int32_t page);
    void setEditorToggle(bool on);

    // Static tables ---------------------------------------------------------------------------------

    // The content folders (computed once per process), the parameter name table, then the tables
    // loaded on a worker.
    static std::future<bool> staticInitAudio();
    // Frees the tables and forgets the folders, so that staticInitAudio computes them again.
    static void releaseStaticTables();
    static std::filesystem::path factoryProductFolder();
    static std::filesystem::path userProductFolder();

    // Members, in the order they are built -----------------------------------------------------------

    std::unique_ptr<HalvionAudio> engine;
    std::unique_ptr<ParameterValueBlock> values;
    // The block being read: values, except while a stored state applies itself.
    ParameterValueBlock* currentValues = nullptr;
    // Pitch bend, performance control, sustain and sostenuto as last set.
    std::atomic<float> performanceValues[4] = {};
    int32_t pickedModulationSource = -1;
    // Main thread only; the editor reads and clears its low 28 bits.
    uint32_t uiRefreshFlags = 0;
    // Any thread; folded into uiRefreshFlags by the UI timer.
    std::atomic<uint32_t> pendingRefreshFlags{0};
    // A state-changed notice for the host, deferred from the audio thread.
    std::atomic<uint8_t> pendingHostNotification{0};
    int32_t viewMode = 0;
    int32_t selectedModulationPage = 6;
    uint8_t editorToggle = 0;
    std::atomic<bool> sampleRateUnsupported{false};
    bool useDefaultAuthorForNew = true;
    bool useDefaultAuthorForSaveAs = true;
    void* editorHost = nullptr;
    int32_t stateApplyDepth = 0;

    // The engine's options as last read or stored.
    uint32_t globalQualityMode = 3;
    int32_t maxNumVoices = 16;
    float globalTune = 0.0f;
    bool externalSync = false;
    bool envelopeHoldRelease = true;
};

} // namespace OV::HALVION
