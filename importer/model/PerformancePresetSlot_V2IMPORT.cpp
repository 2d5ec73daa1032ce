// A performance preset: its three properties and the refresh of its manager's row.
#include "importer/model/PerformancePresetSlot_V2IMPORT.h"

#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Looks the name and stored flag up among the properties by id at each call, and passes change
// notices and parent lookups on to the manager given at construction. A null manager is allowed:
// changes then go nowhere and the slot has no parent.
PerformancePresetSlot::PerformancePresetSlot(PerformancePresetsManager* manager) : manager_(manager) {}

void PerformancePresetSlot::registerProperties() {
    REGISTRATIONS::registerProperties(*this, *this);
}

std::string PerformancePresetSlot::presetName() const {
    // An id with no property, or with one of another type, reads as an empty name.
    auto* name = dynamic_cast<Property<std::string>*>(findProperty(nameId));
    return name ? std::string(name->getValue()) : std::string();
}

bool PerformancePresetSlot::presetStored() const {
    auto* stored = dynamic_cast<Property<bool>*>(findProperty(storedId));
    return stored && stored->getValue();
}

void PerformancePresetSlot::presetChanged() {
    if (manager_) manager_->presetSlotChanged(this);
}

TreePathSection* PerformancePresetSlot::parentSection() const {
    return manager_;
}

} // namespace OV::V2IMPORT::DESC
