// The internal effect base.
#include "importer/model/InternalFXModule_V2IMPORT.h"

#include "importer/descriptors/ValuePolicies_V2IMPORT.h"
#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Drives the built-in effects from their table rows: the public order text is cut into ids, and
// the fixed texts are written to the parameters they name. Without a row, both steps do nothing.
// parameterAtPublicIndex builds on the id list to turn a host's index into a parameter, and treats
// external plug-ins separately because they have no such list.
void InternalFXModule::attach(ThroughputLayer* parentSlot) {
    PlugInModule::attach(parentSlot);
    resizePins(1, 1, 0, 0);
}

void InternalFXModule::listParameterIds(std::vector<std::uint32_t>& ids) const {
    if (!row_) return;
    // The "rvb1" row has 24 characters, so it gives 6 ids, the last being "wet " with its blank.
    for (std::size_t i = 0; i < row_->idCount(); ++i)
        ids.push_back(row_->idAt(i));
}

bool InternalFXModule::applyFixedValues(AB::eThread mode) {
    bool result = true;
    if (!row_) return result;
    for (const InternalEffectFixedValue& fixed : row_->fixedValues) {
        // Entries fill from the front, so the first empty id ends the list: "dly1" stops after
        // "link".
        if (fixed.id.empty()) break;
        ParameterBase* parameter = findParameter(fourCharacterId(fixed.id));
        result = parameter && applyFixedValue(*parameter, fixed.text, mode);
    }
    return result;
}

bool InternalFXModule::applyFixedValue(ParameterBase& parameter, const char* text, AB::eThread mode) {
    if (parameter.setValueFromText(text, mode)) return true;
    // The table writes switches as "On" and "Off", words the bool descriptors do not read (theirs
    // are "triggering" and "triggered"): a switch takes them as a trigger's words.
    auto* toggle = dynamic_cast<Parameter<bool>*>(&parameter);
    bool on = false;
    if (!toggle || !TriggerValueStringizer::instance.stringToValue(toggle->getDescriptor(), text, on))
        return false;
    toggle->setValue(on, mode);
    return true;
}

void InternalFXModule::beginContent() {
    clearContainer(0);
    clearContainer(2);
}

void InternalFXModule::endOfDocument(bool succeeded) {
    if (succeeded) publish(this, eMessageNameChanged, nullptr, AB::eThreadImmediate);
}

ParameterBase* parameterAtPublicIndex(Module& module, std::size_t index) {
    if (module.groupCode() == internalEffectGroupCode) {
        auto* effect = dynamic_cast<InternalFXModule*>(&module);
        if (!effect) return nullptr;
        std::vector<std::uint32_t> ids;
        effect->listParameterIds(ids);
        // For "chr1", index 5 gives "stro" and index 6 gives null.
        return index < ids.size() ? effect->findParameter(ids[index]) : nullptr;
    }
    // Here the index is itself the id, and asking may create the parameter. The bound keeps a
    // 64-bit index such as 0x100000000 from being cut down to id 0.
    if (module.objectCode() == ExternalPlugInModule::plugInObjectCode && index <= 0xffffffffu)
        return module.findParameter(static_cast<std::uint32_t>(index));
    return nullptr;
}

} // namespace OV::V2IMPORT::DESC
