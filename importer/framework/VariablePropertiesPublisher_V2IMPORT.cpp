// Default name of the descriptors' publishers.
#include "importer/framework/VariablePropertiesPublisher_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

void VariablePropertiesPublisher::getDefaultName(std::string& text) const {
    text = names_.fullName() + " Property";
}

} // namespace OV::V2IMPORT::DESC
