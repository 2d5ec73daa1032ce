// A controller page: sixteen controller assignments (its parameters 0..15, knobs 0..7 and buttons
// 8..15) and the page's own switches (its properties 1..7). Pages of containers 1 and 2 are fixed
// pages: some of their variables are not the user's to store. Owner thread.
#pragma once

#include "importer/framework/DefaultPublisher_V2IMPORT.h"
#include "importer/framework/FlagOwner_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/model/PresetBase_V2IMPORT.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {

class ControllerAssignment;
class ControllerPageOwner;

enum ePageFlags : std::uint32_t {
    // The page lives in container 1 or 2.
    ePageFixed = 0x1,
};

class ControllerPage : public DefaultPublisher,
                       public TOOLS::FlagOwner<ePageFlags>,
                       public Subscriber,
                       public TreePathSection {
public:
    static constexpr std::int32_t assignmentCount = 16;
    using VariationManager = PresetManager<ControllerPage, ControllerAssignment, 8, eVariationSlot>;
    using PerformancePresetManager = PresetManager<ControllerPage, ControllerAssignment, 128, SlotIdentifier>;

    ControllerPage(ControllerPageOwner* owner, std::int32_t containerIndex);

    // "User Page N" in container 0, "Page N" in the others (N its position from 1); "Page" for
    // a page that no owner's container holds.
    void getDefaultName(std::string& text) const override;
    // An empty name is the default name; the same name again only announces message 13.
    void setName(const std::string& text) override;
    // The owner's module's engine; a page of no owner releases through the engine given here.
    Engine* engine() override;
    void setEngineLink(Engine* engine) { engineLink_ = engine; }
    TreePathSection* pathSection() override { return this; }
    // 'ctpg' version 1: the page's 'Defp'. The eight variation flags are cleared first and
    // recomputed from the assignments once the variables are read.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    void write(GP::Stream& stream, std::uint32_t flags) override;

    bool isFixedPage() const { return hasFlag(ePageFixed); }
    std::int32_t containerIndex() const { return containerIndex_; }
    ControllerPageOwner* owner() const { return owner_; }
    // The assignment with id 0..15; null before registration or for another id.
    ControllerAssignment* assignment(std::int32_t id) const;
    // The assignments (ids 0..15, in order) with a destination on target.
    std::vector<ControllerAssignment*> assignmentsTargeting(const VariableBase* target) const;
    VariationManager& variationManager() { return variationManager_; }
    PerformancePresetManager& presetManager() { return presetManager_; }

    std::int32_t sectionKind() const override { return eSectionControllerPage; }
    TreePathSection* parentSection() const override { return nullptr; }
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

protected:
    void registerParameters() override;
    void registerProperties() override;

private:
    ControllerPageOwner* owner_;
    std::int32_t count_ = assignmentCount;
    std::int32_t containerIndex_;
    float values_[3] = {-1.0f, -1.0f, -1.0f};
    std::uint8_t flagA_ = 0;
    std::uint8_t flagB_ = 0;
    Engine* engineLink_ = nullptr;
    VariationManager variationManager_{this};
    PerformancePresetManager presetManager_{this};
};

} // namespace OV::V2IMPORT::DESC
