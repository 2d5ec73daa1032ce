// The global page of the centre stack: global tune, the sound's tempo and external sync, the quality
// modes and the release of held envelopes, and the whole-sound actions on four sections of the sound
// (oscillators, filters, inserts, master effects): initialise, copy and paste, randomise. The actions
// read and write the parameters through the instrument, and the sections' modulation slots and master
// effect types through the editor views. Registered as "GlobalSubform". Main thread.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"
#include "synth/params/SectionLayout_HALVION.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace OV::ZGL {
class LabelControl;
class SwitchControl;
class ValueEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class PitchValueControl;

class GlobalSubform : public FormBase {
public:
    static constexpr int32_t formId = 22;
    enum Section : int32_t { osc, filter, insertFx, masterFx, sectionCount };

    static constexpr int32_t initId = 47;
    static constexpr int32_t tuneId = 2;
    static constexpr int32_t tempoId = 16;
    static constexpr int32_t tempoResetId = 102;
    static constexpr int32_t externalSyncId = 103;
    static constexpr int32_t holdReleaseNowId = 121;
    static constexpr int32_t holdReleaseOnStopId = 122;
    static constexpr int32_t randomiseAllId = 48;
    static constexpr int32_t parameterOptionId = 81;
    static constexpr int32_t modDepthOptionId = 82;
    static constexpr int32_t connectionsOptionId = 93;
    static constexpr int32_t typeOptionId = 84;
    static constexpr int32_t matrixOptionId = 95;
    static constexpr int32_t keepPitchOptionId = 88;
    static constexpr int32_t copyAllId = 104;
    static constexpr int32_t pasteAllId = 105;
    // Per section: its amount field, its "Random", "Copy" and "Paste" switches.
    static constexpr std::array<int32_t, sectionCount> amountIds = {9, 10, 11, 12};
    static constexpr std::array<int32_t, sectionCount> randomIds = {80, 85, 86, 87};
    static constexpr std::array<int32_t, sectionCount> copyIds = {106, 108, 110, 113};
    static constexpr std::array<int32_t, sectionCount> pasteIds = {107, 109, 111, 112};
    // The global quality switches by mode: Eco, High, Ultra, Use Preset; the sound's by mode.
    static constexpr std::array<int32_t, 4> qualityIds = {115, 119, 114, 116};
    static constexpr std::array<int32_t, 3> presetQualityIds = {117, 120, 118};
    // The preset-quality captions ("Eco", "High", "Ultra") and their heading.
    static constexpr std::array<int32_t, 4> presetQualityLabelIds = {18, 37, 23, 70};
    static constexpr int32_t amountOnOpen = 30;
    static constexpr float tempoDoubleClickValue = 120.0f;
    static constexpr uint32_t enabledFont = 10;
    static constexpr uint32_t disabledFont = 13;
    // A source word's "no source".
    static constexpr uint32_t noSourceWord = 34;
    static const char* className() { return "GlobalSubform"; }
    static ZGL::Form* create() { return new GlobalSubform; }

    // What a section holds (its values in paste order, base values, Saturn slots, types).
    static const SectionLayout& layout(Section section);
    // The slots that Keep OSC Pitch leaves alone and whose amounts move within half the range.
    static bool isPitchSlot(ParameterId id);

    // One section's copy: five parts, each with its filled flag.
    struct SectionCopy {
        enum Part : int32_t { baseValues, otherValues, amounts, types, routing, partCount };
        std::array<bool, partCount> filled{};
        std::vector<float> values;
        // The master effects' sync settings: numerators 1-32 and denominator indices 0-7.
        std::vector<int32_t> syncSettings;
        std::vector<float> slotAmounts;
        std::vector<int32_t> typeNumbers;
        // Per sub-slot: the source as a signed 16-bit number in the low half (noSourceWord for none),
        // the mode in the high half.
        std::vector<uint32_t> routingWords;
    };
    static uint32_t routingWord(int32_t source, int32_t mode);
    static int32_t sourceOfWord(uint32_t word);
    static int32_t modeOfWord(uint32_t word);

    GlobalSubform();
    ~GlobalSubform() override;

    // The section's actions.
    void copySection(Section section);
    void pasteSection(Section section);
    void randomiseSection(Section section);
    const SectionCopy& copied(Section section) const { return copies[size_t(section)]; }

    // Changes of the controls of the page (handled); every other event is not handled, so that these
    // controls send no edit gestures.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // A right press on the hold-release switch opens the controls menu of "Env.Hold Reset".
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    void setInstrument(HalvionInstrument* value) override;
    // 0x8: the quality switches, sync, tempo, tune and the hold-release option as the views' play
    // settings show them.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* initSwitch = nullptr;
    PitchValueControl* tuneField = nullptr;
    PitchValueControl* tempoField = nullptr;
    ZGL::SwitchControl* tempoResetSwitch = nullptr;
    ZGL::SwitchControl* externalSyncSwitch = nullptr;
    ZGL::SwitchControl* holdReleaseNowSwitch = nullptr;
    ZGL::SwitchControl* holdReleaseOnStopSwitch = nullptr;
    ZGL::SwitchControl* randomiseAllSwitch = nullptr;
    ZGL::SwitchControl* parameterOption = nullptr;
    ZGL::SwitchControl* modDepthOption = nullptr;
    ZGL::SwitchControl* connectionsOption = nullptr;
    ZGL::SwitchControl* typeOption = nullptr;
    ZGL::SwitchControl* matrixOption = nullptr;
    ZGL::SwitchControl* keepPitchOption = nullptr;
    ZGL::SwitchControl* copyAllSwitch = nullptr;
    ZGL::SwitchControl* pasteAllSwitch = nullptr;
    std::array<ZGL::ValueEditControl*, sectionCount> amountFields{};
    std::array<ZGL::SwitchControl*, sectionCount> randomSwitches{};
    std::array<ZGL::SwitchControl*, sectionCount> copySwitches{};
    std::array<ZGL::SwitchControl*, sectionCount> pasteSwitches{};
    std::array<ZGL::SwitchControl*, 4> qualitySwitches{};
    std::array<ZGL::SwitchControl*, 3> presetQualitySwitches{};
    std::array<ZGL::LabelControl*, 4> presetQualityLabels{};
    ControlsMenu controlsMenu;

protected:
    void setUp() override;

private:
    // The randomisation options: Parameter, Mod Depth, Type Sel, Connections, Matrix, Keep OSC Pitch.
    struct Options {
        bool parameter = false, modDepth = false, types = false, connections = false, matrix = false,
             keepPitch = false;
        bool any() const { return parameter || modDepth || types || connections || matrix; }
    };
    Options options() const;
    // The section's amount, 0 to 1.
    float amountOf(Section section) const;
    // The actions need the instrument and live views; without them they do nothing.
    bool live() const;
    // The parameter's modulation slot as the views show it (none for a parameter without one), and an
    // edit of it.
    std::optional<ModulationSlotState> slotOf(ParameterId parameterId) const;
    void editSlot(ParameterId parameterId, const ModulationEdit& edit);
    // The section's types as the section states number them, and their paste.
    std::vector<int32_t> readTypes(Section section) const;
    void pasteTypes(Section section, const std::vector<int32_t>& types);
    void randomise(Section section, const Options& o);
    // One section, or all four in order, then the refresh bits of the options; nothing with every option
    // off.
    void randomiseSections(Section one, bool all);
    void setAndTell(ParameterId id, float value);

    std::array<SectionCopy, sectionCount> copies{};
};

} // namespace OV::HALVION
