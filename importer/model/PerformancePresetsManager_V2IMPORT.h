// The engine's performance presets: 128 preset slots with their list rows, 64 controller-page
// entries with theirs, the two maps between stored and shown order, the 16 layers of the
// performance and the recall settings. Owner thread.
#pragma once

#include "importer/framework/DefaultPublisher_V2IMPORT.h"
#include "importer/framework/InitDeInitObject_V2IMPORT.h"
#include "importer/framework/PublishingArray_V2IMPORT.h"
#include "importer/framework/PublishingList_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/model/InsideOutsideIndexMapper_V2IMPORT.h"
#include "importer/model/PresetBase_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace OV::V2IMPORT::DESC {

class ControllerPage;
class PerformancePresetSlot;
class SoundModule;
class ThroughputLayer;
class TreePathNode;

// The 64 controller-page entries of the presets manager; all null until pages are put in.
class PerformancePresetsControllerPageContainer
    : public TOOLS::InitDeInitObject<PerformancePresetsControllerPageContainer> {
public:
    static constexpr std::size_t entryCount = 64;

    // Every entry null, state 3.
    void deinit() override;
    ControllerPage*& entry(std::size_t index) { return entries_.at(index); }
    ControllerPage* entry(std::size_t index) const { return entries_.at(index); }

private:
    std::array<ControllerPage*, entryCount> entries_{};
};

class PerformancePresetsManager : public Subscriber, public DefaultPublisher, public TreePathSection {
public:
    static constexpr std::size_t presetCount = 128;
    static constexpr std::size_t layerCount = 16;
    static constexpr std::uint32_t recallPresetId = 2;
    static constexpr std::uint32_t visiblePresetId = 20;
    static constexpr std::uint32_t firstBankNameId = 3;

    using PresetRow = std::tuple<std::string, bool>;
    class PresetPublishingList : public PublishingList<PresetRow> {
    public:
        void getDefaultName(std::string& text) const override { text = "Presets"; }
    };
    using PageRow = std::tuple<std::string, bool>;
    class ControllerPagesPublishingList : public PublishingList<PageRow> {
    public:
        void getDefaultName(std::string& text) const override { text = "Controller Pages"; }
    };
    using Layers = PublishingArray<std::tuple<SoundModule*>>;

    // Watches the layers' sound modules: one that goes is left and its layer emptied.
    class SoundModuleMonitor : public Subscriber {
    public:
        explicit SoundModuleMonitor(PerformancePresetsManager* manager) : manager_(manager) {}
        int receive(std::uint64_t cookie, int message, const MessageData* data) override;

    private:
        PerformancePresetsManager* manager_;
    };

    PerformancePresetsManager();
    ~PerformancePresetsManager() override;

    // Once, by the engine's set-up: variables, 128 slots, 16 null layers, the two lists filled.
    void setUp(Engine* engine);
    void deinit() override;
    void getDefaultName(std::string& text) const override { text = "Performance Presets"; }
    Engine* engine() override { return engine_; }
    TreePathSection* pathSection() override { return this; }

    // Message 3 from a page entry empties the entry; 3 and 13 announce the entry's row.
    int receive(std::uint64_t cookie, int message, const MessageData* data) override;

    // Puts a page (or null) into entry index, subscribed while it is there; its row is announced.
    void setPage(std::size_t index, ControllerPage* page);
    ControllerPage* page(std::size_t index) const { return pages_.entry(index); }
    // A layer's sound module (or null), watched while it is there.
    void setLayer(std::size_t index, SoundModule* module);
    const Layers& layers() const { return layers_; }
    PerformancePresetSlot* presetSlot(std::size_t index) const;
    std::size_t presetSlotCount() const;
    const PresetPublishingList& presetList() const { return presetList_; }
    const ControllerPagesPublishingList& pageList() const { return pageList_; }
    const PerformancePresetsControllerPageContainer& pageContainer() const { return pages_; }
    const InsideOutsideIndexMapper<presetCount, SlotIdentifier>& presetMap() const { return presetMap_; }
    const InsideOutsideIndexMapper<PerformancePresetsControllerPageContainer::entryCount, std::uint64_t>&
    pageMap() const {
        return pageMap_;
    }

    // For a layer being read from a performance: per MIDI output pin (outputs) or input pin of its
    // inside view, a list of the paths (from the layer) of the pins its wires join, then the
    // pin's wires removed; then the stream's port entries, each mapped to -1 (-2 when the MIDI
    // port manager marks collected ports), their names dropped.
    // False when the port entries cannot be read (a count the bytes cannot hold).
    bool collectLayerPaths(ThroughputLayer* layer, GP::Stream& stream,
                           std::vector<std::vector<TreePathNode*>>& lists,
                           std::map<std::int32_t, std::int32_t>& map, bool outputs);

    // The 'ppm ' block (version 5): both maps, the page entries (a page as its path from the main
    // module and its block of the assignments' presets in the document chunks 'ppmp' and 'PPMP'),
    // the preset slots' properties, the layers' module paths and the manager's own variables.
    void write(GP::Stream& stream, std::uint32_t flags) override;
    // 'ppm ' versions 1 to 6, as write writes it and as older versions lay it out. The manager is
    // cleared first. Counts above the entries there are (64 pages, 128 presets) are damage.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // The content of a 'ppm ' of the given version after its header (a version-1 block stored
    // without one).
    bool readContent(GP::Stream& stream, std::uint32_t version);

    // A page block's version word and its assignment data (block version 1): per assignment its
    // 'aspp', then per destination its 'depp'. The reader takes the data after the version word;
    // manager versions 4 and later store the two counts, older ones use the page's own. False
    // for a count above the page's or a block that fails.
    static void writePageBlock(GP::Stream& stream, ControllerPage& page);
    static bool readPageBlock(GP::Stream& stream, ControllerPage& page, std::uint32_t version);

    // The recall parameter's setter: the value becomes the visible preset (notify mode 0).
    void recallPreset(unsigned int preset);
    // A slot's name or stored flag changed: the slot's row is refreshed.
    void presetSlotChanged(const PerformancePresetSlot* slot);

    std::int32_t sectionKind() const override { return eSectionPerformancePresetsManager; }
    TreePathSection* parentSection() const override;
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

protected:
    void registerParameters() override;
    void registerProperties() override;

private:
    void refreshPresetRow(std::size_t slot);
    void refreshPageRow(std::size_t entry);
    void leaveLayer(SoundModule* module);
    // One page entry of a 'ppm ' of the given version: false when the read must stop.
    bool readPageEntry(GP::Stream& stream, std::size_t index, std::uint32_t version);

    PerformancePresetsControllerPageContainer pages_;
    Engine* engine_ = nullptr;
    PresetPublishingList presetList_;
    ControllerPagesPublishingList pageList_;
    std::array<PerformancePresetSlot*, presetCount> slots_{};
    InsideOutsideIndexMapper<presetCount, SlotIdentifier> presetMap_;
    InsideOutsideIndexMapper<PerformancePresetsControllerPageContainer::entryCount, std::uint64_t> pageMap_;
    Layers layers_;
    SoundModuleMonitor monitor_{this};
};

} // namespace OV::V2IMPORT::DESC
