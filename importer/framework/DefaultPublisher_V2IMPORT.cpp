// Lifecycle order of the default publisher's three parts.
#include "importer/framework/DefaultPublisher_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

void DefaultPublisher::init() {
    Publisher::init();
    ParameterOwner::init();
    PropertyOwner::init();
}

void DefaultPublisher::deinit() {
    PropertyOwner::deinit();
    ParameterOwner::deinit();
    Publisher::deinit();
}

} // namespace OV::V2IMPORT::DESC
