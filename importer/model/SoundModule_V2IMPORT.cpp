// The sound-module part: page selection, sound information and the sound-level variables.
#include "importer/model/SoundModule_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <cmath>

namespace OV::V2IMPORT::DESC {

namespace {
constexpr std::uint32_t soundModulePresetsChunkTag = 0x534d5050; // 'SMPP'
}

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

void SoundModule::pagesWillChange(std::int32_t k) {
    if (k != 0 && k != 2) return;
    rememberedPage_[k] = nullptr;
    const std::int32_t selected = selectionValue(k);
    if (selected >= 0) rememberedPage_[k] = container(k)->indexedPage(selected);
}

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

bool SoundModule::readPresetExtension(GP::Stream& stream) {
    const std::int32_t tag = stream.readInt32();
    const std::int32_t version = stream.readInt32();
    if (stream.hasFailed() || static_cast<std::uint32_t>(tag) != soundModulePresetsChunkTag || version != 1)
        return false;
    PropertyOwner* properties = moduleProperties();
    if (!properties) return false;
    VariableBase* user = properties->findProperty(userPageSelectionId);
    VariableBase* fixed = properties->findProperty(fixedPageSelectionId);
    if (!user || !fixed) return false;
    user->read(stream, 2);
    return fixed->read(stream, 2);
}

void SoundModule::setVariationFlag(std::int32_t variation, bool set) {
    PropertyOwner* properties = moduleProperties();
    auto* flags =
        properties ? dynamic_cast<Property<unsigned int>*>(properties->findProperty(1001203)) : nullptr;
    if (!flags || variation < 0 || variation > 7) return;
    unsigned int value = flags->getValue();
    if (set)
        value |= 1u << variation;
    else
        value &= ~(1u << variation);
    flags->setValue(value, AB::eThreadImmediate);
}

void SoundModule::storeMorph(bool y, float value, AB::eThread mode) {
    (void)mode; // the morph between variations comes with the variation model
    float& stored = y ? morphY_ : morphX_;
    if (std::fabs(value - stored) >= 1e-20f) stored = value;
}

void SoundModule::selectVariation(std::int32_t slot, AB::eThread mode) {
    (void)mode;
    if (variationLock_) return;
    selectedVariation_ = slot;
}

void SoundModule::storeGridSize(std::int32_t size, AB::eThread mode) {
    (void)mode;
    if (size != variationGridSize_) variationGridSize_ = size;
}

void SoundModule::registerParameters() {
    if (Module* m = module()) REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*m));
}

void SoundModule::registerProperties() {
    if (Module* m = module()) REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*m));
}

} // namespace OV::V2IMPORT::DESC
