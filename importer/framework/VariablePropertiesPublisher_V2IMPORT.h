// The publisher of a descriptor that changes after construction: it announces range, steps and
// name changes to the variables and views subscribed to it. Owner thread (see Publisher).
#pragma once

#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/VariableInfo_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

class VariablePropertiesPublisher : public Publisher {
public:
    explicit VariablePropertiesPublisher(const PUBLIC::MultiNameProperties& names) : names_(names) {}

    // "<full name> Property".
    void getDefaultName(std::string& text) const override;

private:
    const PUBLIC::MultiNameProperties& names_;
};

} // namespace OV::V2IMPORT::DESC
