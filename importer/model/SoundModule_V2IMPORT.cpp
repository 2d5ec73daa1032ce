// The sound-module part: page selection, sound information and the sound-level variables.
#include "importer/model/SoundModule_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/AutomaticAction_V2IMPORT.h"
#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace OV::V2IMPORT::DESC {

// Gives a module its sound-level state, held partly here and partly in properties and parameters
// registered on the owning module. attachModule comes first, since the lookups go through that
// module and answer null, -1 or false without it. pagesWillChange and pagesDidChange bracket a
// change of pages so that the selection follows its page. Morph position and grid size flow into
// updateVariationMorph, which turns them into weights over the variations that hold values, blends
// those and keeps the weights; selectVariation goes the other way, from one variation to a morph
// position.
SoundModule::SoundModule()
    : morphX_(DETAIL::MorphXVariableProperties::instance().defaultValue),
      morphY_(DETAIL::MorphYVariableProperties::instance().defaultValue),
      variationGridSize_(
          static_cast<std::int32_t>(DETAIL::VariationGridSizeVariableProperties::instance().defaultValue)),
      selectedVariation_(
          static_cast<std::int32_t>(DETAIL::SlotSelectionVariableProperties::instance().defaultValue)),
      morphEnabled_(DETAIL::MorphByAutomationVariableProperties::instance().defaultValue ? 1 : 0) {}

SoundModule::~SoundModule() {
    delete morphWeights_;
}

// May run again on the same object: the old weights are freed before new ones are made. The owner
// is set ahead of the init calls because registration does nothing while module() is null.
void SoundModule::attachModule(Module* module) {
    delete morphWeights_;
    morphWeights_ = new MorphWeights;
    setOwnerModule(module);
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
        container(k)->init();
    ControllerPageOwner::init();
}

PropertyOwner* SoundModule::moduleProperties() const {
    Module* m = const_cast<SoundModule*>(this)->module();
    return m ? static_cast<PropertyOwner*>(m) : nullptr;
}

// Kinds 0 and 2 have a selection property on the module; any other kind gives null, which
// selectionValue turns into -1.
VariableBase* SoundModule::selectionOf(std::int32_t k) const {
    PropertyOwner* properties = moduleProperties();
    if (!properties) return nullptr;
    if (k == 0) return properties->findProperty(userPageSelectionId);
    if (k == 2) return properties->findProperty(fixedPageSelectionId);
    return nullptr;
}

std::int32_t SoundModule::selectionValue(std::int32_t k) const {
    auto* property = dynamic_cast<Property<int>*>(selectionOf(k));
    return property ? property->getValue() : -1;
}

// Remembers the selected page by pointer, because its index may no longer name the same page once
// the container has changed. Must run before the change, with pagesDidChange after it.
void SoundModule::pagesWillChange(std::int32_t k) {
    if (k != 0 && k != 2) return;
    rememberedPage_[k] = nullptr;
    const std::int32_t selected = selectionValue(k);
    if (selected >= 0) rememberedPage_[k] = container(k)->indexedPage(selected);
}

// The index is rebuilt first, as the lookups below depend on it. If the remembered page was at 2
// and is now found at 3, the selection becomes 3; if it is not found, the lowest index is taken,
// and with an empty index the selection stays as it was.
void SoundModule::pagesDidChange(std::int32_t k) {
    rebuildPageIndex(k);
    if (k != 0 && k != 2) return;
    auto* property = dynamic_cast<Property<int>*>(selectionOf(k));
    ControllerPageContainer* c = container(k);
    ControllerPage* remembered = rememberedPage_[k];
    rememberedPage_[k] = nullptr;
    if (!property) return;
    const std::int32_t moved = remembered ? c->indexedPosition(remembered) : -1;
    if (moved >= 0)
        property->setValue(moved, AB::eThreadImmediate);
    else if (!c->indexEmpty())
        property->setValue(c->lowestIndex(), AB::eThreadImmediate);
}

// A missing or cleared user-page property selects kind 2. On false the page is null, also when the
// selection is -1 or past the last page.
bool SoundModule::currentPage(ControllerPage*& page) {
    page = nullptr;
    PropertyOwner* properties = moduleProperties();
    if (!properties) return false;
    auto* userPages = dynamic_cast<Property<bool>*>(properties->findProperty(showUserPagesId));
    const std::int32_t k = userPages && userPages->getValue() ? 0 : 2;
    const std::int32_t position = selectionValue(k);
    const auto& pages = container(k)->pages();
    if (position < 0 || static_cast<std::size_t>(position) >= pages.size()) return false;
    page = pages[static_cast<std::size_t>(position)];
    return true;
}

void SoundModule::setSoundInfo(const SND::SoundInfo& info) {
    soundInfo_ = info;
    if (Module* m = module()) m->publish(m, eMessageNameChanged, nullptr, AB::eThreadCurrent);
}

std::int32_t SoundModule::loadFromStream(GP::Stream& stream) {
    ISoundFileReader* reader = documentReader();
    return reader ? loadDocument(stream, *reader) : eLoadWrongKind;
}

std::int32_t SoundModule::loadFromFile(const std::filesystem::path& path) {
    ISoundFileReader* reader = documentReader();
    return reader ? loadDocumentFile(path, *reader) : eLoadWrongKind;
}

// Without the variables flag nothing is consumed and the call succeeds. Otherwise an 'SMCT' header
// of version 0 or 1 must come first.
bool SoundModule::readControls(GP::Stream& stream, std::uint32_t flags) {
    if ((flags & TOOLS::eStreamVariables) == 0) return true;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("SMCT") || version > 1) return false;
    Module* owner = module();
    if (!owner) return false;
    const TOOLS::AutomaticAction marker([this] { readingControls_ = true; },
                                        [this] { readingControls_ = false; });
    // This is the order of the values in the stream, so changing it would give each variable
    // another's bytes.
    for (const std::uint32_t id : {morphXId, morphYId, variationRecallId}) {
        VariableBase* variable = owner->findParameter(id);
        if (!variable || !variable->read(stream, TOOLS::eStreamVariables)) return false;
    }
    return true;
}

bool SoundModule::readPresetExtension(GP::Stream& stream) {
    const std::int32_t tag = stream.readInt32();
    const std::int32_t version = stream.readInt32();
    if (stream.hasFailed() || static_cast<std::uint32_t>(tag) != soundModulePresetsChunkTag || version != 1)
        return false;
    return readPageSelections(stream);
}

// Both properties are looked up before the first read, so a missing one fails with the stream
// position untouched. The user selection precedes the fixed one.
bool SoundModule::readPageSelections(GP::Stream& stream) {
    PropertyOwner* properties = moduleProperties();
    if (!properties) return false;
    VariableBase* user = properties->findProperty(userPageSelectionId);
    VariableBase* fixed = properties->findProperty(fixedPageSelectionId);
    if (!user || !fixed) return false;
    user->read(stream, 2);
    return fixed->read(stream, 2);
}

// Changes one bit and leaves the others: setting variation 3 in 0b0001 gives 0b1001. Variations
// outside 0 to 7 are ignored.
void SoundModule::setVariationFlag(std::int32_t variation, bool set) {
    PropertyOwner* properties = moduleProperties();
    auto* flags = properties
                      ? dynamic_cast<Property<unsigned int>*>(properties->findProperty(variationFlagsId))
                      : nullptr;
    if (!flags || variation < 0 || variation > 7) return;
    unsigned int value = flags->getValue();
    if (set)
        value |= 1u << variation;
    else
        value &= ~(1u << variation);
    flags->setValue(value, AB::eThreadImmediate);
}

// The bound of 31 keeps the shift within the 32-bit value. The grids' filler 9 passes it, but
// setVariationFlag never sets that bit.
bool SoundModule::variationHasValues(std::int32_t variation) const {
    PropertyOwner* properties = moduleProperties();
    auto* flags = properties
                      ? dynamic_cast<Property<unsigned int>*>(properties->findProperty(variationFlagsId))
                      : nullptr;
    if (!flags || variation < 0 || variation > 31) return false;
    return (flags->getValue() >> variation) & 1u;
}

namespace {

// Per grid size: the largest column and row, and the variations of rows 0 and 1 (9: none).
struct MorphGrid {
    // Scales a morph position of 1 to the last column. In each grid columns is xMax + 1, and it
    // must stay at least 2, because selectVariation divides by columns - 1.
    std::int32_t xMax;
    std::int32_t yMax;
    std::int32_t columns;
    std::array<std::int32_t, 8> rows[2];
};
// Indexed by variationGridSize_, so the order of the entries matters. Where yMax is 0, the scaled
// row position is 0 and the second row is not used.
constexpr MorphGrid morphGrids[] = {
    {1, 0, 2, {{0, 1, 2, 3, 4, 5, 6, 7}, {4, 5, 6, 7, 9, 9, 9, 9}}},
    {3, 0, 4, {{0, 1, 2, 3, 4, 5, 6, 7}, {4, 5, 6, 7, 9, 9, 9, 9}}},
    {7, 0, 8, {{0, 1, 2, 3, 4, 5, 6, 7}, {4, 5, 6, 7, 9, 9, 9, 9}}},
    {1, 1, 2, {{0, 1, 2, 3, 4, 5, 6, 7}, {2, 3, 6, 7, 9, 9, 9, 9}}},
    {3, 1, 4, {{0, 1, 2, 3, 4, 5, 6, 7}, {4, 5, 6, 7, 9, 9, 9, 9}}},
};

const MorphGrid* gridOf(std::int32_t size) {
    if (size < 0 || size >= static_cast<std::int32_t>(std::size(morphGrids))) return nullptr;
    return &morphGrids[size];
}

} // namespace

// Weights the up to four cells around the morph position bilinearly. Grid size 4 with x 0.5 and y
// 0.25 gives column 1, fraction 0.5, and weights of 0.375 for variations 1 and 2 and 0.125 for 5
// and 6.
void SoundModule::updateVariationMorph(AB::eThread mode) {
    MorphWeights weights;
    if (const MorphGrid* grid = gridOf(variationGridSize_)) {
        const float xs = static_cast<float>(grid->xMax) * morphX_;
        const float ys = static_cast<float>(grid->yMax) * morphY_;
        // At the right edge the column is xMax and the fraction 0, so the neighbour beyond the row
        // is never looked up.
        const std::int32_t ix = std::clamp(static_cast<std::int32_t>(xs), 0, grid->xMax);
        const float fx = xs - static_cast<float>(ix);
        // Variations without values and cells of zero weight are dropped here, which is why the
        // sum may fall below 1.
        auto take = [&](std::int32_t row, std::int32_t column, float weight) {
            const std::int32_t variation = grid->rows[row][static_cast<std::size_t>(column)];
            if (weight > 0.0f && variationHasValues(variation) && weights.count < 4)
                weights.entries[static_cast<std::size_t>(weights.count++)] = {variation, weight};
        };
        take(0, ix, (1.0f - fx) * (1.0f - ys));
        if (ix < grid->xMax) take(0, ix + 1, fx * (1.0f - ys));
        // The scaled y serves directly as the fraction between the rows, which holds because yMax
        // is 0 or 1.
        if (ys != 0.0f) {
            take(1, ix, (1.0f - fx) * ys);
            if (ix < grid->xMax) take(1, ix + 1, fx * ys);
        }
        // Shares out the weight of dropped variations: if only 1 and 5 remain with 0.375 and
        // 0.125, they become 0.75 and 0.25. The sum is above zero, as take admits positive weights
        // only.
        if (weights.count > 0) {
            float sum = 0.0f;
            for (std::int32_t j = 0; j < weights.count; ++j)
                sum += weights.entries[static_cast<std::size_t>(j)].second;
            for (std::int32_t j = 0; j < weights.count; ++j)
                weights.entries[static_cast<std::size_t>(j)].second /= sum;
            // The lock stops the blend, yet the weights are still stored below. An unknown grid
            // size or no filled variation stores an empty set.
            if (!variationLock_) blendVariations(weights, mode);
        }
    }
    if (morphWeights_) *morphWeights_ = weights;
}

// The value is stored before the update, which reads the member; a practically equal value causes
// no new blend.
void SoundModule::storeMorph(bool y, float value, AB::eThread mode) {
    float& stored = y ? morphY_ : morphX_;
    if (std::fabs(value - stored) < 1e-20f) return;
    stored = value;
    updateVariationMorph(mode);
}

// Does nothing while locked or when the variation holds no values. The recall and the single full
// weight come first, then the morph parameters are moved to the variation's cell; without a grid
// or module that last step is left out.
void SoundModule::selectVariation(std::int32_t slot, AB::eThread mode) {
    if (variationLock_ || !variationHasValues(slot)) return;
    selectedVariation_ = slot;
    recallVariation(slot, mode);
    if (morphWeights_) {
        *morphWeights_ = MorphWeights{};
        morphWeights_->entries[0] = {slot, 1.0f};
        morphWeights_->count = 1;
    }
    const MorphGrid* grid = gridOf(variationGridSize_);
    Module* m = module();
    if (!grid || !m) return;
    auto* x = dynamic_cast<Parameter<float>*>(static_cast<ParameterOwner&>(*m).findParameter(morphXId));
    auto* y = dynamic_cast<Parameter<float>*>(static_cast<ParameterOwner&>(*m).findParameter(morphYId));
    if (!x || !y) return;
    // Column over the last column, so with four columns slot 6 gives x = 2/3 and y = 1, which at
    // grid size 4 leads back to variation 6.
    x->setValue(static_cast<float>(slot % grid->columns) / static_cast<float>(grid->columns - 1), mode);
    y->setValue(static_cast<float>(slot / grid->columns), mode);
}

// Any size is stored; one outside the table has no grid and leaves the weights empty.
void SoundModule::storeGridSize(std::int32_t size, AB::eThread mode) {
    if (size == variationGridSize_) return;
    variationGridSize_ = size;
    updateVariationMorph(mode);
}

// The parameters act on this object but are registered with the module, where readControls and
// selectVariation find them by id.
void SoundModule::registerParameters() {
    if (Module* m = module()) REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*m));
}

void SoundModule::registerProperties() {
    if (Module* m = module()) REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*m));
}

} // namespace OV::V2IMPORT::DESC
