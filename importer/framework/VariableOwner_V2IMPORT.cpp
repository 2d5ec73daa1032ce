// Lifecycle of the variable owners.
#include "importer/framework/VariableOwner_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

void VariableOwner::init() {
    InitDeInitObject<VariableOwner>::init();
    registerVariables();
}

void VariableOwner::deinit() {
    InitDeInitObject<VariableOwner>::deinit();
}

} // namespace OV::V2IMPORT::DESC
