// The controller pages of a sound-module part: three page containers (0 the user's pages, 1 and
// 2 fixed pages), each an ordered list of pages that is also the descriptor of a selected-page
// property whose values are its pages, and the page chunk ('cpou') that fills them. Owner thread.
#pragma once

#include "importer/descriptors/IndexSelectingTypeVariableProperties_V2IMPORT.h"
#include "importer/framework/InitDeInitObject_V2IMPORT.h"
#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/model/PresetBase_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::V2IMPORT::DESC {

class ControllerPage;
class ControllerPageOwner;
class Engine;
class Module;

inline constexpr std::uint32_t controllerPageOwnerChunkTag = 0x63706f75;        // 'cpou'
inline constexpr std::uint32_t controllerPageOwnerFlippedChunkTag = 0x756f7063; // 'uopc'
inline constexpr std::uint32_t controllerPageChunkTag = 0x63747067;             // 'ctpg'

class ControllerPageContainer : public Publisher,
                                public IndexSelectingTypeVariableProperties,
                                public Subscriber,
                                public TreePathSection {
public:
    // A page by its display name: its position in the container and the page.
    using NameIndex = std::map<std::string, std::pair<std::int32_t, ControllerPage*>>;
    using VariationManager = PresetManager<ControllerPageContainer, ControllerPage, 8, eVariationSlot>;
    using PerformancePresetManager =
        PresetManager<ControllerPageContainer, ControllerPage, 128, SlotIdentifier>;

    ControllerPageContainer(ControllerPageOwner* owner, std::int32_t index);
    ~ControllerPageContainer() override;

    void getDefaultName(std::string& text) const override { text = "Controller Pages"; }
    void markReleased() override {}
    // The publisher part; the descriptor part is initialised by the owner's page index.
    void init() override;
    // The pages from the back (each unsubscribed and released), the descriptor part, then the
    // publisher (message 3).
    void deinit() override;

    void rebuildIndex();
    // Refills the selection table from the name index (-1 "None" when empty) and follows it.
    void refillTable();
    int receive(std::uint64_t cookie, int message, const MessageData* data) override;

    std::int32_t index() const { return index_; }
    ControllerPageOwner* owner() const { return owner_; }
    std::vector<ControllerPage*>& pages() { return pages_; }
    const std::vector<ControllerPage*>& pages() const { return pages_; }
    const NameIndex& nameIndex() const { return nameIndex_; }
    // The page the name index holds under a position; null when none.
    ControllerPage* indexedPage(std::int32_t position) const;
    // The position of a page in the name index; -1 when it is not there.
    std::int32_t indexedPosition(const ControllerPage* page) const;
    bool indexEmpty() const { return nameIndex_.empty(); }
    std::int32_t lowestIndex() const { return lowest_; }
    std::int32_t highestIndex() const { return highest_; }
    VariationManager& variationManager() { return variationManager_; }
    PerformancePresetManager& presetManager() { return presetManager_; }

    // The places a container shows its pages at; each holds at most one page.
    static constexpr std::size_t placeCount = 64;
    // Null for a free place or one past the end.
    ControllerPage* pageAtPlace(std::size_t place) const {
        return place < placeCount ? places_[place] : nullptr;
    }
    void setPageAtPlace(std::size_t place, ControllerPage* page) {
        if (place < placeCount) places_[place] = page;
    }
    // The place of a page, -1 when it has none.
    std::int32_t placeOf(const ControllerPage* page) const;

    std::int32_t sectionKind() const override { return eSectionPageContainer; }
    TreePathSection* parentSection() const override { return nullptr; }
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

private:
    ControllerPageOwner* owner_;
    std::int32_t index_;
    std::vector<ControllerPage*> pages_;
    NameIndex nameIndex_;
    std::int32_t lowest_ = 0;
    std::int32_t highest_ = 0;
    std::array<ControllerPage*, placeCount> places_{};
    VariationManager variationManager_{this};
    PerformancePresetManager presetManager_{this};
};

class ControllerPageOwner : public TOOLS::InitDeInitObject<ControllerPageOwner>,
                            public virtual TOOLS::StreamableObject {
public:
    static constexpr std::size_t containerCount = 3;
    using PerformancePresetManager =
        PresetManager<ControllerPageOwner, ControllerPageContainer, 128, SlotIdentifier>;

    ControllerPageOwner();
    ~ControllerPageOwner() override;
    ControllerPageOwner(const ControllerPageOwner&) = delete;
    ControllerPageOwner& operator=(const ControllerPageOwner&) = delete;

    // Deinitialises the containers (each releases its pages), sets state 3, then releases what
    // is left in the page lists.
    void deinit() override;
    void init() override;
    // Recomputes flag n of every assignment, page and container from the destinations up; for
    // variations the result becomes the owner's variation flag n.
    virtual void updateVariationFlags(std::int32_t variation);
    virtual void setVariationFlag(std::int32_t variation, bool set) {
        (void)variation;
        (void)set;
    }
    // Sets every destination holding snapshot n to its value (targets that trigger are left).
    virtual void recallVariation(std::int32_t variation, AB::eThread mode);
    // The weighted mean of the used slots among the weights, for the knobs (ids 0..7) only.
    virtual void blendVariations(const MorphWeights& weights, AB::eThread mode);
    PerformancePresetManager& presetManager() { return presetManager_; }
    virtual void pagesWillChange(std::int32_t container) { (void)container; }
    virtual void pagesDidChange(std::int32_t container) { rebuildPageIndex(container); }
    virtual void rebuildPageIndex(std::int32_t container);
    virtual bool readPresetExtension(GP::Stream& stream) = 0;

    // The page chunk: 'cpou' (or 'uopc', read with the other byte order), then containers 0, 1
    // and 2 by version. False for another tag, a version above 4 or a page that fails to read.
    bool readPages(GP::Stream& stream);
    // The page chunk, or the version-1 page block older single sounds keep in its place (a
    // byte-order marker, a byte length N, N bytes). A block longer than the chunk is not read.
    // False when a page chunk fails or the version-1 block is damaged.
    bool readPagesOrVesk1(GP::Stream& stream, std::uint32_t chunkLength);
    // The first-version page block whose marker word starts at `start`: read whole and converted
    // onto the owner's module (resolving inside it); false when it is damaged.
    bool readVesk1PageBlock(GP::Stream& stream, std::int64_t start, bool flipped);
    void clearContainer(std::int32_t container);
    // The page at the position leaves the container (and its place) and is released; false past
    // the pages.
    bool removePage(std::int32_t container, std::size_t position);
    // A stored container holds at most this many pages; a larger count is damage.
    static constexpr std::uint32_t maximumStoredPages = 64;
    bool readContainerPages(GP::Stream& stream, std::int32_t container);
    // Position below 0 appends.
    void insertPage(ControllerPage* page, std::int32_t position);

    ControllerPageContainer* container(std::int32_t index) const;
    // The engine the pages release through: the module's.
    Engine* engine() const;
    Module* ownerModule() const { return module_; }

protected:
    // The preset forms of the three operations above; the preset flag n of the owner is set here.
    void updatePresetFlagsBelow(SlotIdentifier preset);
    void recallPresetBelow(SlotIdentifier preset, AB::eThread mode);
    void blendPresetsBelow(const MorphWeights& weights, AB::eThread mode);
    void setOwnerModule(Module* module) { module_ = module; }
    // Hands a page to the engine's release after the container left it.
    void releasePage(ControllerPageContainer& container, ControllerPage* page);

private:
    void updateAllVariationFlags();

    ControllerPageContainer* containers_[containerCount];
    Module* module_ = nullptr;
    PerformancePresetManager presetManager_{this};
};

} // namespace OV::V2IMPORT::DESC
