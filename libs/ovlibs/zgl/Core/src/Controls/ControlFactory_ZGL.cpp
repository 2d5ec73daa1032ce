// The control-type table and its first-match lookup.
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"

#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <utility>
#include <vector>

namespace OV::ZGL {

namespace {

// Keeps an appended list of names with creation functions. createControl compares names from the
// front and stops at the first match, so an earlier registration hides a later one of the same
// name, and a type has to be registered before a form asks for it.
struct ControlTypeEntry {
    std::string name;
    ControlCreateFunction create;
};

std::vector<ControlTypeEntry>& controlTypes() {
    static std::vector<ControlTypeEntry> table;
    return table;
}

} // namespace

void registerControlType(const std::string& name, ControlCreateFunction create) {
    controlTypes().push_back({name, create});
}

void registerControlClass(ControlTypeNameFunction typeName, ControlCreateFunction create) {
    registerControlType(typeName(), create);
}

Control* createControl(const std::string& name) {
    for (const ControlTypeEntry& entry : controlTypes()) {
        if (entry.name != name) continue;
        Control* control = entry.create();
        if (control != nullptr) control->typeName = entry.name;
        return control;
    }
    return nullptr;
}

void clearControlTypes() {
    // clear() would keep the capacity; swapping with an empty temporary frees it when the
    // statement ends.
    std::vector<ControlTypeEntry>().swap(controlTypes());
}

} // namespace OV::ZGL
