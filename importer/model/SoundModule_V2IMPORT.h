// The sound-module part of a module: its controller pages with the selected page of containers 0
// and 2 kept across page changes, the sound information, the morph and variation state, and the
// sound-level variables it registers on its module. A module class combines a module base with
// this part and calls attachModule from its attach. Owner thread.
#pragma once

#include "importer/model/ControllerPageOwner_V2IMPORT.h"
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace OV::V2IMPORT {
class ISoundFileReader;
}

namespace OV::V2IMPORT::DESC {

inline constexpr std::uint32_t soundModulePresetsChunkTag = 0x534d5050; // 'SMPP'

class ControllerPage;
class Module;
class PropertyOwner;
class VariableBase;

class SoundModule : public ControllerPageOwner {
public:
    static constexpr std::uint32_t morphXId = 1001200;
    static constexpr std::uint32_t morphYId = 1001201;
    static constexpr std::uint32_t variationRecallId = 1001202;
    static constexpr std::uint32_t showUserPagesId = 1001204;
    static constexpr std::uint32_t userPageSelectionId = 1001205;
    static constexpr std::uint32_t fixedPageSelectionId = 1001207;

    static constexpr std::uint32_t variationFlagsId = 1001203;

    SoundModule();
    ~SoundModule() override;

    // A fresh morph record, the module kept, the three containers initialised, state 2.
    void attachModule(Module* module);
    // The page selected by 1001205 in container 0 when 1001204 reads 1, else by 1001207 in
    // container 2; false (and null) when the position is outside the container.
    virtual bool currentPage(ControllerPage*& page);
    virtual Module* module() = 0;
    void setSoundInfo(const SND::SoundInfo& info);
    const SND::SoundInfo& soundInfo() const { return soundInfo_; }

    // The four sound-level parameters, on the module's parameter owner.
    void registerParameters();
    // The sound-level properties, on the module's property owner.
    void registerProperties();

    // Keep the selection of containers 0 and 2 on the same page when pages move.
    void pagesWillChange(std::int32_t container) override;
    void pagesDidChange(std::int32_t container) override;
    // The reader of the module's own document; none for modules that keep no document.
    virtual ISoundFileReader* documentReader() { return nullptr; }
    // A document of the older host read into the module with its reader: an eLoadResult
    // (eLoadWrongKind for a module without a reader).
    virtual std::int32_t loadFromStream(GP::Stream& stream);
    virtual std::int32_t loadFromFile(const std::filesystem::path& path);

    // 'SMCT' versions 0 and 1 (only with the variables flag): morph X, morph Y and the variation
    // recall, each read as a stored variable. False when one is missing or fails.
    bool readControls(GP::Stream& stream, std::uint32_t flags);
    bool readingControls() const { return readingControls_; }
    // 'SMPP' version 1: the two page selections.
    bool readPresetExtension(GP::Stream& stream) override;
    // The two page selections of an 'SMPP' chunk, each a stored property; the result is the
    // second read's.
    bool readPageSelections(GP::Stream& stream);
    // Bit n of 1001203, set with notify mode 1; nothing when the module has no such property.
    void setVariationFlag(std::int32_t variation, bool set) override;
    bool variationHasValues(std::int32_t variation) const;

    virtual void updatePresetFlags(SlotIdentifier preset) { updatePresetFlagsBelow(preset); }
    // Nothing while the module's preset manager is disabled.
    virtual void recallPerformancePreset(SlotIdentifier preset, AB::eThread mode) {
        recallPresetBelow(preset, mode);
    }
    virtual void blendPerformancePresets(const MorphWeights& weights, AB::eThread mode) {
        blendPresetsBelow(weights, mode);
    }
    // The weights of the morph position on the grid; blended unless the variations are locked.
    void updateVariationMorph(AB::eThread mode);
    // Empty before attachModule.
    const MorphWeights& morphWeights() const {
        static const MorphWeights none;
        return morphWeights_ ? *morphWeights_ : none;
    }

    // Bindings of the registrations. A changed morph position or grid size updates the morph;
    // selectVariation recalls variation n and moves the morph position onto it.
    void storeMorph(bool y, float value, AB::eThread mode);
    void selectVariation(std::int32_t slot, AB::eThread mode);
    void storeGridSize(std::int32_t size, AB::eThread mode);
    void storeMorphEnabled(bool enabled) { morphEnabled_ = enabled ? 1 : 0; }
    float morphX() const { return morphX_; }
    float morphY() const { return morphY_; }
    std::int32_t variationGridSize() const { return variationGridSize_; }
    std::int32_t selectedVariation() const { return selectedVariation_; }
    bool variationLocked() const { return variationLock_ != 0; }
    void setVariationLock(bool locked) { variationLock_ = locked ? 1 : 0; }

private:
    PropertyOwner* moduleProperties() const;
    // The selection property of a container (0 and 2), null for container 1.
    VariableBase* selectionOf(std::int32_t container) const;
    std::int32_t selectionValue(std::int32_t container) const;

    SND::SoundInfo soundInfo_;
    float morphX_;
    float morphY_;
    std::int32_t variationGridSize_;
    MorphWeights* morphWeights_ = nullptr;
    std::int32_t selectedVariation_;
    std::uint8_t morphEnabled_;
    bool readingControls_ = false;
    std::uint8_t variationLock_ = 0;
    // The page each container's selection pointed at before the change.
    ControllerPage* rememberedPage_[containerCount] = {};
};

} // namespace OV::V2IMPORT::DESC
