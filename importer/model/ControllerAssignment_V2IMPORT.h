// A controller assignment: one hardware control of a controller page (ids 0..7 knobs, 8..15
// buttons), at once a float parameter of its page and that parameter's descriptor. Its value is
// mapped into the window of each destination and set on the destination's target; it follows its
// targets back when they move. Destinations own their window as two properties.
//
// Owner thread: every operation runs where the graph is edited.
#pragma once

#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/framework/FlagOwner_V2IMPORT.h"
#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/framework/PublishingList_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"
#include "importer/model/PresetBase_V2IMPORT.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV::V2IMPORT::DESC {

class ControllerPage;
class Module;

enum eAssignemtFlags : std::uint32_t {
    eAssignmentButton = 0x01,
    eAssignmentFootPedal1 = 0x04,
    eAssignmentFootSwitch1 = 0x08,
    eAssignmentFootSwitch2 = 0x10,
    eAssignmentMidiReceive = 0x20,
    eAssignmentMidiSend = 0x40,
    eAssignmentRelativeMode = 0x80,
    eAssignmentSyncMaster = 0x100,
    eAssignmentFootPedal2 = 0x200,
};

// Button behaviours (property 8).
enum eButtonBehaviorValue : std::int32_t { eButtonToggle = 0, eButtonTrigger = 1, eButtonGate = 2 };

class ControllerAssignment : public FloatVariablePropertiesMinMaxDef,
                             public ParameterValue<float>,
                             public Subscriber,
                             public TOOLS::FlagOwner<eAssignemtFlags>,
                             public PropertyOwner {
public:
    // One destination's window [minimum, minimum + range] into its target's normalised range.
    class Destination : public PropertyOwner, public TreePathSection {
    public:
        Destination(ControllerAssignment* assignment, VariableBase* target);
        ~Destination() override;

        void init() override;
        Engine* engine() override;
        TreePathSection* pathSection() override { return this; }
        // 'dest' version 4: the window properties, the last value, the variations and the
        // performance presets.
        void write(GP::Stream& stream, std::uint32_t flags) override;
        // 'dest' versions 0 to 4.
        bool read(GP::Stream& stream, std::uint32_t flags) override;

        // Places the window, clamped to the target's resolution and to the descriptors' ranges.
        void setRange(float minimum, float range);

        VariableBase* target() const { return target_; }
        ControllerAssignment* assignment() const { return assignment_; }
        float minimum() const { return minimum_; }
        float range() const { return range_; }
        float last() const { return last_; }
        void setLast(float last) { last_ = last; }
        bool targetIsTrigger() const;

        std::int32_t sectionKind() const override { return eSectionDestination; }
        TreePathSection* parentSection() const override;
        std::uint64_t indexOfChild(const TreePathSection* child) const override;
        TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

        // Bindings of the two window properties.
        void storeMinimum(float minimum) { minimum_ = minimum; }
        void storeRange(float range) { range_ = range; }

        // The snapshot sets, each made only when missing.
        void createVariation();
        void createPerformancePreset();
        // The destination's 'depp' block (version 1; its byte set when it holds presets).
        bool readPresetsPart(GP::Stream& stream);
        void writePresetsPart(GP::Stream& stream);
        Variation<Destination>& variation() { return *variation_; }
        PerformancePreset<Destination>& performancePreset() { return *performancePreset_; }

    protected:
        void registerProperties() override;

    private:
        VariableBase* target_;
        float minimum_ = 0.0f;
        float range_ = 1.0f;
        float last_ = 0.0f;
        ControllerAssignment* assignment_;
        std::unique_ptr<Variation<Destination>> variation_;
        std::unique_ptr<PerformancePreset<Destination>> performancePreset_;
    };

    using DestinationVariationManager =
        PresetManager<ControllerAssignment, Variation<Destination>, 8, eVariationSlot>;
    using DestinationPresetManager =
        PresetManager<ControllerAssignment, PerformancePreset<Destination>, 128, SlotIdentifier>;

    // One row per destination; the texts are the values as whole percentages.
    struct DestinationRow {
        float range = 0.0f;
        std::string rangeText;
        float minimum = 0.0f;
        std::string minimumText;
        float maximum = 0.0f;
        std::string maximumText;
        std::pair<float, float> window;
        std::string targetName;
        std::uint32_t targetInfoFlags = 0;
    };
    class DestinationPublishingList : public PublishingList<DestinationRow> {
    public:
        void getDefaultName(std::string& text) const override { text = "Destinations"; }
    };

    ControllerAssignment(std::int32_t id, ControllerPage* page);
    ~ControllerAssignment() override;

    // The parameter part is attached by the page; the property owner follows it.
    void attach(VariableOwner* owner, Engine* engine) override;
    // clear, the destination list, the property owner (state 3), then the publisher.
    void deinit() override;
    void markReleased() override {}
    Engine* engine() override { return VariableBase::engine(); }
    TreePathSection* pathSection() override { return static_cast<ParameterBase*>(this); }
    // 'assi' version 5: the value, the properties, the destinations (each as its target's path from
    // the assignment's module and its 'dest'), the variations and the performance presets.
    void write(GP::Stream& stream, std::uint32_t flags) override;
    // 'assi' versions 1 to 5; destinations whose target is not found are read and dropped.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    void writeValue(GP::Stream& stream, std::uint32_t flags) { ParameterValue<float>::write(stream, flags); }
    bool readValue(GP::Stream& stream, std::uint32_t flags) {
        return ParameterValue<float>::read(stream, flags);
    }

    // Variable operations.
    bool getNameForLength(std::size_t maxLength, std::string& text, bool cut) const override;
    void getDefaultName(std::string& text) const override;
    void resetToDefault(AB::eThread mode) override { setValue(defaultValue, mode); }
    float getValue() override;
    void setValue(float value, AB::eThread mode) override;
    bool getValueText(std::string& text, bool withUnit) override;
    bool setValueFromText(const std::string& text, AB::eThread mode) override;
    bool normalizedToText(float normalized, std::string& text, bool withUnit) override;
    bool textToNormalized(const std::string& text, float& normalized) override;

    std::int32_t sectionKind() const override { return eSectionControllerAssignment; }
    TreePathSection* parentSection() const override;

    // Sets every destination's target from the value (1.0 in the trigger case).
    void apply(AB::eThread mode);
    // Position at most the count; the names are rebuilt either way.
    bool insertDestination(Destination* destination, std::size_t position);
    void removeDestination(std::size_t index);
    // The destination's window set from a minimum and a maximum, the assignment's value following
    // its target, and the destination's row announced.
    void setDestinationWindow(std::size_t index, float minimum, float maximum);
    void rebuildNames();
    void followTarget();
    void clear();
    // The performance-preset set and its manager, when missing.
    void createPresets();
    // The assignment's 'aspp' block (version 1; its byte set when it holds presets).
    bool readPresetsPart(GP::Stream& stream);
    void writePresetsPart(GP::Stream& stream);
    // The performance presets of the assignment and of all its destinations emptied.
    void clearPerformancePresets();
    // A recalled or blended snapshot value: clamped, stored as the value and the last applied
    // value, and announced (message 11) without applying it to the destinations.
    void takeSnapshotValue(float value, AB::eThread mode);
    Variation<ControllerAssignment>& variation() { return *variation_; }
    DestinationVariationManager& variationManager() { return *variationManager_; }
    PerformancePreset<ControllerAssignment>& performancePreset() { return *performancePreset_; }
    DestinationPresetManager& presetManager() { return *presetManager_; }

    int receive(std::uint64_t cookie, int message, const MessageData* data) override;

    std::int32_t assignmentId() const { return id_; }
    ControllerPage* page() const { return page_; }
    std::uint32_t assignmentFlags() const { return TOOLS::FlagOwner<eAssignemtFlags>::flags(); }
    void setAssignmentFlag(eAssignemtFlags flag, bool on) {
        TOOLS::FlagOwner<eAssignemtFlags>::setFlag(flag, on);
    }
    const std::string& onText() const { return onText_; }
    const std::string& offText() const { return offText_; }
    void setOnOffTexts(const std::string& on, const std::string& off) {
        onText_ = on;
        offText_ = off;
    }
    bool hasAssignmentFlag(eAssignemtFlags flag) const {
        return TOOLS::FlagOwner<eAssignemtFlags>::hasFlag(flag);
    }
    const std::vector<Destination*>& destinations() const { return destinations_; }
    DestinationPublishingList& destinationList() { return destinationList_; }
    float lastApplied() const { return lastApplied_; }
    void setLastApplied(float value) { lastApplied_ = value; }
    // The fixed-page rule of the registrations: no page, or a page of container 1 or 2.
    bool onFixedPage() const;

    // Bindings of the property registration.
    void storeKnobRange(std::int32_t value);
    void storeButtonBehavior(std::int32_t value);
    void storeButtonReaction(std::int32_t value);
    void storeMidiRemoteType(std::int32_t value) { midiRemoteType_ = value; }
    void storeMidiRemoteNumber(std::uint32_t value) { midiRemoteNumber_ = static_cast<std::uint8_t>(value); }
    std::int32_t buttonBehavior() const { return buttonBehavior_; }
    std::int32_t knobRange() const { return knobRange_; }

protected:
    void registerProperties() override;

private:
    bool triggerCase() const;
    // The module the destinations' paths start from: the module of the page's owner.
    Module* pathRootModule() const;
    // The single destination with a target whose texts a single-target assignment shows.
    Destination* singleTargetDestination() const;
    void announceDestinationRow(std::size_t index);
    DestinationRow rowOf(const Destination& destination) const;
    std::size_t indexOfTarget(const VariableBase* target) const;

    std::int32_t buttonBehavior_ = 0;
    std::int32_t buttonReaction_ = 0;
    std::int32_t midiRemoteType_ = 0;
    std::uint8_t midiRemoteNumber_ = 1;
    std::int32_t knobRange_ = 360;
    std::vector<Destination*> destinations_;
    std::string onText_ = "On";
    std::string offText_ = "Off";
    std::int32_t applyDepth_ = 0;
    std::int32_t id_;
    ControllerPage* page_;
    DestinationPublishingList destinationList_;
    float lastApplied_;
    std::unique_ptr<Variation<ControllerAssignment>> variation_;
    std::unique_ptr<DestinationVariationManager> variationManager_;
    std::unique_ptr<PerformancePreset<ControllerAssignment>> performancePreset_;
    std::unique_ptr<DestinationPresetManager> presetManager_;
};

} // namespace OV::V2IMPORT::DESC
