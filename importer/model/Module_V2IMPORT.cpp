// Modules and the default module.
#include "importer/model/Module_V2IMPORT.h"

#include "importer/model/Connections_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Gives modules their identity, their views and their default wiring. The object and group codes
// climb the parent chain until a layer has a nonzero one, so a module stamped with 0 answers its
// parent's. Attaching comes before building, because the wires need the parent and the pins.
std::uint32_t Module::objectCode() const {
    if (objectCode_ != 0 || !parent_) return objectCode_;
    return parent_->objectCode();
}

std::uint32_t Module::groupCode() const {
    if (groupCode_ != 0 || !parent_) return groupCode_;
    return parent_->groupCode();
}

std::string Module::className() const {
    if (!className_.empty()) return className_;
    return ThroughputLayer::className();
}

void Module::setObjectRecord(std::int32_t typeId, std::uint32_t objectCode, std::uint32_t groupCode,
                             const std::string& className) {
    setObjectTypeId(typeId);
    objectCode_ = objectCode;
    groupCode_ = groupCode;
    className_ = className;
}

void Module::attach(ThroughputLayer* parentSlot) {
    // A null parent is allowed and leaves the engine null.
    attachViews(parentSlot, parentSlot ? parentSlot->engine() : nullptr);
    DefaultPublisher::init();
}

void DefaultModule::attach(ThroughputLayer* parentSlot) {
    Module::attach(parentSlot);
    // Follows the base attach, so the views exist when the pins are sized.
    resizePins(1, 1, 1, 1);
}

void DefaultModule::build() {
    if (!parent_) return;
    // One call for each direction: into the parent's inside, and back out of it.
    connectViews(outside(), parent_->inside());
    connectViews(parent_->inside(), outside());
}

void Module::registerProperties() {
    if (SoundModule* part = soundModule()) part->registerProperties();
}

void Module::registerParameters() {
    // A parent that owns no parameters, or no parent, adds nothing to the search.
    if (auto* parentOwner = dynamic_cast<ParameterOwner*>(parent()))
        ParameterOwner::addSearchedOwner(parentOwner);
}

} // namespace OV::V2IMPORT::DESC
