// A mixer channel: the slot of the mixer structure that holds it, the channel module with its own
// transport and controller pages, and the channel strip inside it (input stage, MIDI filter and
// MIDI modifier at the head, the inserts, the output stage and the aux sends after it), wired
// serially again after every change of the strip. Owner thread only.
#pragma once

#include "abFramework/Thread_AB.h"
#include "importer/descriptors/IndexSelectingTypeVariableProperties_V2IMPORT.h"
#include "importer/model/ControllerPageOwner_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/model/Transport_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {

class MixerChannelModule;
class MixerModule;

inline constexpr std::uint32_t channelOnId = 1000001;
inline constexpr std::uint32_t channelSoloId = 1000002;
inline constexpr std::uint32_t channelPagesId = 1000003;
inline constexpr std::uint32_t channelTypeId = 1000004;
inline constexpr std::uint32_t channelSelectedId = 1000002;

enum eChannelType : std::int32_t {
    eChannelSource = 0,
    eChannelInput = 1,
    eChannelGroup = 2,
};

// A slot that is a further member of another slot's link group (it carries more outputs of a
// module that sits in another channel).
bool isLinkedSlot(const SlotBase* slot);

class MixerChannelSlot : public SlotBase {
public:
    // 'mcsl': the 'layc' of the pins the channel module feeds.
    bool readConnections(GP::Stream& stream) override;
    void writeConnections(GP::Stream& stream) override;

    static constexpr std::int32_t channelModuleTypeId = 12;

    // One audio pair, one MIDI input, no MIDI output.
    void attach(Structure* parent, std::int32_t kind) override;
    // The channel module made by the factory and held.
    void build() override;
    // "Master" for the master channel, else the channel type's name.
    void getDefaultName(std::string& text) const override;
    // "%02d. %s": the slot's position in the mixer structure from 1 and the module's name.
    void outputPinName(const OutputPin& pin, std::string& text) const override;
    void inputPinName(const InputPin& pin, std::string& text) const override;
    MixerChannelModule* channelModule() const;

private:
    std::string pinLabel() const;
};

class MixerChannelStructure : public Structure {
public:
    // 'mcst' (another tag or version 0: nothing more): the pins, the aux sends and the inserts
    // (removed from or added at the end until the stored counts are met), the master setting.
    bool readStructure(GP::Stream& stream) override;
    void writeStructure(GP::Stream& stream) override;
    // Removes the last aux send with its slot; false without one.
    bool removeLastAuxSend();

    // The owner's pin counts, with at least one MIDI output.
    void attach(ThroughputLayer* parentModule) override;
    // The strip: input stage, MIDI filter, MIDI modifier (kind 1), output stage (kind 3); then
    // wired to the module around it.
    void build() override;
    // The built flag cleared, the aux sends forgotten, every slot removed.
    void deinit() override;
    void getDefaultName(std::string& text) const override;

    bool isMaster() const { return master_; }
    // A channel with a linked slot among its inserts cannot be the master. A change re-applies the
    // mixer's master volume.
    void setUseAsMaster(bool flag, AB::eThread mode);
    bool hasLinkedSlot() const;
    // Wires the strip again when no change is open: the serial chain, the aux sends, the channel
    // type of a channel with linked slots, the mixer's selected slot.
    void updateStageOrder();
    // Nested changes wire the strip once, when the last one ends.
    void beginChange() { ++changeNesting_; }
    void endChange();

    // The serial order of the strip for a walk: each module of a slot that is neither empty,
    // bypassed, linked nor an aux send leads on to the module of the previous such slot.
    void linkRegistration(RecursiveWalk& walk) override;

    SlotBase* outputStageSlot() const { return outputStage_; }
    const std::vector<SlotBase*>& auxSends() const { return auxSends_; }
    std::size_t midiFilterIndex() const { return midiFilterIndex_; }
    std::size_t midiModifierIndex() const { return midiModifierIndex_; }
    MixerChannelModule* channelModule() const;
    MixerModule* mixer() const;

protected:
    void beforeChange() override;
    void afterChange() override;
    void registerProperties() override;

private:
    friend bool insertAuxSend(MixerChannelStructure& channel, std::size_t index, bool addOutput);

    bool built_ = false;
    std::int32_t changeNesting_ = 0;
    bool master_ = false;
    SlotBase* outputStage_ = nullptr;
    SlotBase* selectedSlot_ = nullptr;
    std::vector<SlotBase*> auxSends_;
    std::size_t midiFilterIndex_ = 1;
    std::size_t midiModifierIndex_ = 2;
};

class MixerChannelModule : public StructureModule, public ControllerPageOwner {
public:
    static constexpr std::int32_t factoryTypeId = 12;

    // 'MxCM' version 1: the channel's 'layr'.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // The 'chan' document: the channel's structure, each insert's 'slot' document, its variables,
    // connections and (from 'Mxpr' version 2) its pages, closed by the 'CHAN' chunk.
    bool readFromDocument(SoundFile& context) override;
    // 'CHPP' version 1: the channel's page selection (1000003).
    bool readPresetExtension(GP::Stream& stream) override;

    // The slot's pin counts, the transport, the controller pages, publisher and owners.
    void attach(ThroughputLayer* parentSlot) override;
    // The strip made, then the parameters of the strip's structure, stages, MIDI filter and
    // modifier merged into the channel's own (found after its own and its slot's).
    void build() override;
    // The layer and the pages down, the transport deleted.
    void deinit() override;
    Transport* transport() const override { return transport_; }
    void getDefaultName(std::string& text) const override;
    // Renames every pin after the module as well.
    void setName(const std::string& text) override;
    // Pins of the strip mirrored onto the slot, the "Mixer" page made on a channel without one,
    // the aux assignments, then the sub-layers.
    void propagate() override;
    // The module and its slot take each other's further pins (each list as long as the longer of
    // the two) and are wired view to view both ways; then the strip and the module's inside
    // likewise (the strip's one MIDI output of its own asks none of the module).
    void synchronisePins();
    // The merged page table follows the pages: value the page's position in the fixed pages, then
    // the user pages; name and object the page's.
    void pagesDidChange(std::int32_t container) override;

    using ThroughputLayer::engine;
    // The channel's own pages as a preset owner (the mixer reaches them).
    void updatePresetFlagsOfPages(SlotIdentifier preset) { updatePresetFlagsBelow(preset); }
    void recallPresetOfPages(SlotIdentifier preset, AB::eThread mode) { recallPresetBelow(preset, mode); }
    void blendPresetsOfPages(const MorphWeights& weights, AB::eThread mode) {
        blendPresetsBelow(weights, mode);
    }
    MixerChannelStructure* channelStructure() const;
    MergedChannelPagesVariableProperties& mergedPages() { return mergedPages_; }
    std::int32_t channelType() const;
    void setChannelType(std::int32_t type, AB::eThread mode);

protected:
    Structure* createStructure() override { return new MixerChannelStructure; }
    void registerParameters() override;
    void registerProperties() override;

private:
    Transport* transport_ = nullptr;
    MergedChannelPagesVariableProperties mergedPages_;
};

// Adds aux send index + 1 after the output stage and the sends before it; with addOutput the
// channel (slot, module, strip) gets an audio output for it first. False without a factory.
bool insertAuxSend(MixerChannelStructure& channel, std::size_t index, bool addOutput);

} // namespace OV::V2IMPORT::DESC
