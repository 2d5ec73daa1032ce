// One of the 128 performance presets of the engine's presets manager: its name, stored flag and
// comment. A new name or stored flag refreshes the manager's row of this preset. Owner thread.
#pragma once

#include "importer/framework/StreamableObject_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"

#include <string>

namespace OV::V2IMPORT::DESC {

class PerformancePresetsManager;

class PerformancePresetSlot : public PropertyOwner, public TreePathSection {
public:
    static constexpr std::uint32_t nameId = 0;
    static constexpr std::uint32_t storedId = 1;
    static constexpr std::uint32_t commentId = 2;

    explicit PerformancePresetSlot(PerformancePresetsManager* manager);

    void setEngine(Engine* engine) { engine_ = engine; }
    Engine* engine() override { return engine_; }
    TreePathSection* pathSection() override { return this; }
    bool read(GP::Stream& stream, std::uint32_t flags) override { return PropertyOwner::read(stream, flags); }

    std::string presetName() const;
    bool presetStored() const;
    // Asks the manager to refresh the row of this slot; nothing for a slot the manager does not hold.
    void presetChanged();

    std::int32_t sectionKind() const override { return eSectionPerformancePresetSlot; }
    TreePathSection* parentSection() const override;
    std::uint64_t indexOfChild(const TreePathSection*) const override { return 0; }
    TreePathSection* childSection(std::int32_t, std::uint64_t) const override { return nullptr; }

protected:
    void registerProperties() override;

private:
    PerformancePresetsManager* manager_;
    Engine* engine_ = nullptr;
};

} // namespace OV::V2IMPORT::DESC
