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
#include "synth/instrument/EditorHost_HALVION.h"
#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/instrument/ParameterEditing_HALVION.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV::UIA {
class WindowBase;
}

namespace OV::SND {
class BrowserForm;
}

namespace OV::HALVION {

class HalvionFormManager;
// The engine's side, declared only: the instrument owns them, and the editor's code that includes this
// header reads the engine through EditorViews alone.
class HalvionAudio;
class ParameterValueBlock;
class PendingPreset;

class HalvionInstrument : public OV::SND::Instrument,
                          public InstrumentServices,
                          public ParameterEditing,
                          public EditorViews {
public:
    static constexpr int32_t parameterTotal = parameterIdCount;
    static constexpr uint32_t lowestSampleRate = 30000;
    static constexpr const char* unsupportedRateMessage = "Halvion does not support this Samplerate!";
    // Posted to the instrument itself when a refused rate must be reported on the main thread.
    static constexpr uint32_t eventRateRefused = 10102;

    // Refresh bits of the instrument's own changes.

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
    // When the base keeps no parent for its file dialogs, the editor host's window for the arguments
    // becomes it; a kept parent stays, and without a host nothing changes.
    void attachDialogParent(int32_t a, int32_t b, int32_t c) override;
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
    using InstrumentServices::parameterValue;
    using InstrumentServices::setParameter;
    void notifyHostParameterInfoChanged(int32_t id) override;
    void notifyHostStateChanged(int32_t origin) override;
    int32_t currentStateTag() const override;
    // The options, read from and stored in the user's settings (HalvionInstrumentOptions).
    uint32_t readGlobalQualityMode() override;
    int32_t readMaxNumVoices() override;
    float readGlobalTune() override;
    bool readExternalSync() override;
    bool readEnvelopeHoldRelease() override;
    void storeGlobalQualityMode(uint32_t mode) override;
    void storeMaxNumVoices(int32_t count) override;
    void storeGlobalTune(float tune) override;
    void storeExternalSync(bool on) override;
    void storeEnvelopeHoldRelease(bool on) override;
    void suspendForRebuild(bool begin) override;
    void notifyHostParameterChanged(int32_t id) override;
    OV::AB::InterfaceBase* hostInterface() const override { return host; }
    OV::AB::SyncedClock* hostClock() const override;
    bool applyPendingSoundLoad() override { return applyPendingValues(); }
    void setExternalClockSync(bool on) override;
    // The controller map's side of the engine (audio thread: midiReceiveChannel, parameterForController).
    int32_t midiReceiveChannel() const override { return controllerMap->midiChannel(); }
    void setMidiReceiveChannel(int32_t channel) override { controllerMap->setMidiChannel(channel); }
    int32_t parameterForController(int32_t controller) override;
    int32_t controllerBindings(ControllerBinding* out, int32_t capacity) const override {
        return controllerMap->bindings(out, capacity);
    }
    void replaceControllerBindings(const ControllerBinding* bindings, int32_t count) override {
        controllerMap->replaceBindings(bindings, count);
    }

    // Options of the editor and the browser ------------------------------------------------------------

    std::string defaultAuthorName();
    void storeDefaultAuthorName(const std::string& name);
    // 0-2; a stored value of 3 or more reads as 0.
    uint32_t readHitCountMode();
    void storeHitCountMode(uint32_t mode);
    void setUseDefaultAuthorForNew(bool on);
    void setUseDefaultAuthorForSaveAs(bool on);
    // "MidiChannel" into the controller map; a value outside -1..15 is 0.
    void readMidiChannelOption();

    // The sound document (HalvionInstrumentDocument) ------------------------------------------------------

    static constexpr uint32_t productCode = 0x4F764861; // 'OvHa'
    static constexpr const char* untitledSoundName = "Untitled Sound";
    uint32_t getTypeCode() const override { return productCode; }
    // 'guis', 'intc' and 'prst'; the base's chunks otherwise.
    bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind) override;
    bool readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind, uint64_t size) override;
    uint32_t writePreset(OV::SOUND::Repository& repository, const OV::SOUND::HPreset& preset,
                         int32_t kind) override;
    // A sound read from a 'prst' chunk, applied on the main thread while the host renders nothing.
    bool applyParkedPreset();
    void newSound() override { newSound(true); }
    void newSound(bool resetDocument);
    void saveSound();
    void saveSoundAs();
    void openSoundFileDialog() override;
    // Opens the sound of the next (true) or previous row of the editor's sound browser, wrapping at the
    // list's ends; the browser's answer (0 loaded, 1 its first row loaded, 2 to 4 nothing loaded, -1 when
    // no browser is shown).
    int32_t loadNeighbourSound(bool next);
    // The base's content start, then the hook below (the program starts usage analytics there), then the
    // editor's browser back at the content root.
    void initContent() override;
    bool defaultSoundPath(std::filesystem::path& path);
    std::string documentName();
    bool programListEntryName(int32_t index, std::string& name);
    float processingLoad() const;

    // The editor's MIDI-learn and macro menus: 0 arm, 1 cancel, 2 unbind, 3 clear a macro's name,
    // 4 swap the macros in the low and high 16 bits of value. False for any other command.
    bool handleLearnCommand(int32_t command, uint32_t value);

    // The parameter store ---------------------------------------------------------------------------

    // The engine dispatch of ids 0-201, then refresh bit 0x4 by origin.
    void applyParameter(int32_t id, float value, int32_t origin);
    // An edit in the editor: stored, applied and recorded by the host.
    void setParameterFromEditor(int32_t id, float value);
    void setParameterFromEditor(ParameterId id, float value) { setParameterFromEditor(idNumber(id), value); }

    // The editor's controls' way to a parameter (gestures at the host with flag 0).
    float editedValue(ParameterId id) const override { return parameterValue(idNumber(id)); }
    void beginEdit(ParameterId id) override { beginParameterEdit(static_cast<uint32_t>(idNumber(id)), 0); }
    void editValue(ParameterId id, float value) override { setParameterFromEditor(idNumber(id), value); }
    void endEdit(ParameterId id) override { endParameterEdit(static_cast<uint32_t>(idNumber(id)), 0); }
    std::string editedValueText(ParameterId id, float value) override;

    // What the editor's panels draw of the engine (HalvionInstrumentViews).
    PublishedValues engineReadout() const override;
    void meterPeaksShown() override;
    SectionStates sectionStates() const override;
    PlaySettings playSettings() const override;
    std::pair<float, float> internalEnvelopeTimes(int32_t envelope) const override;
    MotionSlotState motionSlotState(int32_t slot) const override;
    int32_t playingStep(int32_t slot, StepSequencer kind) const override;
    float lastVoiceKey() const override;
    std::string macroName(int32_t macro) const override;
    uint32_t usedMacroMask() const override;
    // The panels' section commands (HalvionInstrumentViews).
    void setMotionSlotMono(int32_t slot, bool mono) override;
    void setModOscillatorPage(int32_t row) override;
    void setPerformerShape(int32_t slot, int32_t shape) override;
    void setMotionSlotType(int32_t slot, int32_t type) override;
    void setMacroName(int32_t macro, const std::string& name) override;
    // The curve and shape editors' reads and edits (HalvionInstrumentViews).
    void setInternalEnvelopeAttack(int32_t envelope, float value) override;
    void setInternalEnvelopeDecay(int32_t envelope, float value) override;
    int32_t keyTrackerMode(int32_t row, bool pitch) const override;
    void chooseKeyTrackerMode(int32_t row, bool pitch, int32_t mode) override;
    void keyCurvesEdited() override;
    std::optional<EnvelopeState> envelopeState(int32_t envelope) const override;
    void setEnvelopeLoopCount(int32_t envelope, int32_t count) override;
    void setEnvelopeGateMode(int32_t envelope, int32_t mode) override;
    void setEnvelopeFromZero(int32_t envelope, bool on) override;
    void setEnvelopeLinear(int32_t envelope, bool on) override;
    void setEnvelopeMorphShape(int32_t envelope, int32_t k, int32_t shape) override;
    std::optional<LfoCurvesState> lfoCurves(int32_t slot) const override;
    void setLfoCurvePhase(int32_t slot, int32_t k, float phase) override;
    void setLfoCurveShape(int32_t slot, int32_t k, int32_t shape) override;
    // The key-tracking curve display's reads and edits of the key curves (HalvionInstrumentViews).
    std::optional<KeyCurveState> keyCurve(const KeyCurveKey& key) const override;
    bool editKeyCurve(const KeyCurveKey& key, const KeyCurveEdit& edit) override;
    // The step editors' views and edits (HalvionInstrumentViews).
    std::optional<StepSequencerState> stepSequencerState(int32_t slot, StepSequencer kind) const override;
    void editSteps(int32_t slot, StepSequencer kind, const StepEdit& edit) override;
    bool readModulatorPreset(PresetModulator kind, int32_t index, const std::string& name,
                             bool fromUser) override;
    bool writeModulatorPreset(PresetModulator kind, int32_t index, const std::string& name) override;
    // The modulation indicators and their slot edits (HalvionInstrumentViews).
    std::optional<ModulationSlotState> modulationSlot(const ModulationSlotKey& key) const override;
    void editModulation(const ModulationSlotKey& key, const ModulationEdit& edit) override;

    // The voice and global pages' settings that are no parameter (HalvionInstrumentViews).
    std::pair<float, float> spreadRange(SpreadRange spread) const override;
    void setSpreadRangeStart(SpreadRange spread, float x) override;
    void setSpreadRangeEnd(SpreadRange spread, float x) override;
    void setUnisonPanCentered(bool centered) override;
    void setGlobalTune(float semitones) override;
    void setTempo(float bpm) override;
    void restartMotionClocks() override;
    void setExternalSync(bool on) override;
    void setGlobalQualityMode(int32_t mode) override;
    void setSoundQualityMode(int32_t mode) override;
    void setEnvelopeHoldRelease(bool on) override;
    // The pitch page's engine settings, the global page's master effect types, the views' liveness
    // (HalvionInstrumentViews).
    bool viewsLive() const override;
    void setBendRangeUp(float semitones) override;
    void setBendRangeDown(float semitones) override;
    void setGlideTraversalEqual(bool equal) override;
    void setPhaseReset(bool on) override;
    void setStartPhase(int32_t oscillator, float phase) override;
    void switchMasterEffectType(int32_t effect, int32_t type) override;
    // The header's quality menu: the global mode 0-2, or 3 with the sound's mode 0-2.
    void chooseQualityModes(int32_t global, int32_t sound);
    // The engine resets at its next block (any thread).
    void requestEngineReset();
    // The editor's tick: when the audio thread has not run the control tick for more than `ticks` of
    // these, it runs here while the host renders nothing.
    void runStalledControlTick(int32_t ticks);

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

    void setEditorHost(EditorHost* editor) { editorHost_ = editor; }
    EditorHost* editorHost() const { return editorHost_; }
    // The editor's form manager and its sound browser (not owned), set by the manager that shows this
    // instrument; forgetEditorForms clears only what that manager set, so a newer manager's stay.
    void setEditorForms(HalvionFormManager* forms, OV::SND::BrowserForm* browser);
    void forgetEditorForms(const HalvionFormManager* forms, const OV::SND::BrowserForm* browser);
    // Called after every content start (the program starts usage analytics there); empty for none.
    void setContentStartedHook(std::function<void()> hook) { contentStarted = std::move(hook); }
    // The editor's refresh bits among `bits`, which are cleared; the others stay raised (main thread).
    uint32_t takeRefreshFlags(uint32_t bits);
    // The modulation source picked to drop on a knob, -1 none.
    int32_t pickedModulationSource() const { return pickedModulationSource_; }
    // The MIDI controller map: learning, bindings, the receive channel and the stored setups.
    MidiControllerMap* midiControllerMap() const { return controllerMap.get(); }
    bool usesDefaultAuthorForNew() const { return useDefaultAuthorForNew; }
    bool usesDefaultAuthorForSaveAs() const { return useDefaultAuthorForSaveAs; }
    void setViewMode(int32_t mode);
    // The modulation page the centre area shows.
    int32_t modulationPage() const { return selectedModulationPage; }
    void setSelectedModulationPage(int32_t page);
    void setEditorToggle(bool on);
    // The performer pages' "Load Curve" mode, shared by every performer page; a change raises refresh
    // bit 0x2000.
    void setLoadCurveMode(bool on);
    bool loadCurveMode() const { return loadCurve != 0; }
    // 0 synthesizer, 1 browser, 2 attributes; a change raises refresh bit 0x4000 (the shown forms).
    void setEditorPage(int32_t page);
    int32_t editorPage() const { return editorPage_; }

    // Static tables ---------------------------------------------------------------------------------

    // The content folders (computed once per process), the parameter name table, then the tables
    // loaded on a worker.
    static std::future<bool> staticInitAudio();
    // Frees the tables and forgets the folders, so that staticInitAudio computes them again.
    static void releaseStaticTables();
    // Forgets the content folders only: the next use computes them again from the known folders
    // (which a test process points elsewhere for each test).
    static void forgetProductFolders();
    static std::filesystem::path factoryProductFolder();
    static std::filesystem::path userProductFolder();

    // Members ----------------------------------------------------------------------------------------

    // The engine itself, for the programs that build and render sounds without a host or an editor
    // (the factory sound generator, the benchmarks). The editor and the program see the engine
    // through EditorViews only.
    HalvionAudio& engineOutsideHost() const { return *engine; }

private:
    // Tests reach the instrument's state through this one class (synth/instrument/tests).
    friend class HalvionInstrumentTestProbe;

    std::unique_ptr<HalvionAudio> engine;
    int32_t selectedModulationPage = 6;

    std::unique_ptr<MidiControllerMap> controllerMap;
    std::unique_ptr<ParameterValueBlock> values;
    // The block being read: values, except while a stored state applies itself.
    ParameterValueBlock* currentValues = nullptr;
    int32_t pickedModulationSource_ = -1;
    // Main thread only; the editor reads and clears its low 28 bits.
    uint32_t uiRefreshFlags = 0;
    // Any thread; folded into uiRefreshFlags by the UI timer.
    std::atomic<uint32_t> pendingRefreshFlags{0};
    int32_t viewMode = 0;
    std::atomic<bool> sampleRateUnsupported{false};
    bool useDefaultAuthorForNew = true;
    bool useDefaultAuthorForSaveAs = true;
    // Not owned; set by the editor's side while it exists.
    EditorHost* editorHost_ = nullptr;
    int32_t editorPage_ = 0;
    // Not owned; see setEditorForms.
    HalvionFormManager* formManager = nullptr;
    OV::SND::BrowserForm* soundBrowser = nullptr;
    std::function<void()> contentStarted;
    int32_t stateApplyDepth = 0;

    // The last 'prst' chunk read, until it is applied.
    std::unique_ptr<PendingPreset> parkedPreset;

    // Pitch bend, performance control, sustain and sostenuto as last set.
    std::atomic<float> performanceValues[4] = {};
    // A state-changed notice for the host, deferred from the audio thread.
    std::atomic<uint8_t> pendingHostNotification{0};
    uint8_t editorToggle = 0;
    uint8_t loadCurve = 0;
};

} // namespace OV::HALVION
