// The base of every engine object that owns parameters and properties: a publisher with one
// parameter owner and one property owner, three independent state words in all. Owner-thread only.
#pragma once

#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

class DefaultPublisher : public Publisher, public ParameterOwner, public PropertyOwner {
public:
    // The publisher part first (message 2), then the parameter owner, then the property owner.
    void init() override;
    // The property owner, then the parameter owner (each to state 3), then the publisher, whose
    // message 3 subscribers therefore see with both owners already detached.
    void deinit() override;
    void markReleased() override {}
};

} // namespace OV::V2IMPORT::DESC
