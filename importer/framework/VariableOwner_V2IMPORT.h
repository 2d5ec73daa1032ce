// Owners of an engine object's parameters and properties. This holds their lifecycle part: each
// owner carries a state word of its own, runs the object's registration hook when initialised and
// leaves state 3 when deinitialised. Owner-thread only.
#pragma once

#include "importer/framework/InitDeInitObject_V2IMPORT.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

class VariableOwner : public TOOLS::InitDeInitObject<VariableOwner>, public virtual TOOLS::StreamableObject {
public:
    void deinit() override;
    void init() override;

protected:
    virtual void registerVariables() {}
};

class ParameterOwner : public VariableOwner {
protected:
    void registerVariables() override { registerParameters(); }
    // Each engine class registers its parameters here.
    virtual void registerParameters() {}
};

class PropertyOwner : public VariableOwner {
protected:
    void registerVariables() override { registerProperties(); }
    // Each engine class registers its properties here.
    virtual void registerProperties() {}
};

} // namespace OV::V2IMPORT::DESC
