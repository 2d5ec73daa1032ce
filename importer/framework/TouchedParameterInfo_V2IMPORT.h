// The value of the engine's touched-parameter property: the parameter that was touched last, with
// the value and a display name that go with the touch. The record follows its parameter while it
// names one and forgets it when the parameter is deinitialised. Owner thread.
#pragma once

#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/framework/VariablePropertiesBase_V2IMPORT.h"

#include <string>

namespace OV::V2IMPORT::DESC {

class ParameterBase;

class TouchedParameterInfo : public Subscriber {
public:
    TouchedParameterInfo() = default;
    TouchedParameterInfo(ParameterBase* parameter, float value, std::string name);
    TouchedParameterInfo(const TouchedParameterInfo& other);
    // Moves the subscription from the old parameter to the new one, then copies value and name.
    TouchedParameterInfo& operator=(const TouchedParameterInfo& other);
    ~TouchedParameterInfo() override;

    // Message 3 of the named parameter: the record lets it go (answer 2).
    int receive(std::uint64_t cookie, int message, const MessageData* data) override;

    ParameterBase* parameter() const { return parameter_; }
    void setParameter(ParameterBase* parameter);

    float value = 0.0f;
    std::string name;

private:
    ParameterBase* parameter_ = nullptr;
};

// The same parameter and, for a parameter that is set, values closer than 1e-20; names are not
// compared.
template <> struct VariableValueTraits<TouchedParameterInfo> {
    static bool equal(const TouchedParameterInfo& a, const TouchedParameterInfo& b);
};

namespace DETAIL {

// The engine's property naming the last touched parameter; it has nothing to pull.
class TouchedParamProperty : public SimplePropertyFinal<TouchedParameterInfo> {
public:
    explicit TouchedParamProperty(const VariablePropertiesBase<TouchedParameterInfo>& descriptor)
        : SimplePropertyFinal<TouchedParameterInfo>(descriptor) {}

    void refresh() override {}
};

} // namespace DETAIL
} // namespace OV::V2IMPORT::DESC
