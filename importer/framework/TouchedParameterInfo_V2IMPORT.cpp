// Subscription handling and equality of touched-parameter records.
#include "importer/framework/TouchedParameterInfo_V2IMPORT.h"

#include "importer/framework/VariableBase_V2IMPORT.h"

#include <cmath>
#include <cstdint>

namespace OV::V2IMPORT::DESC {

namespace {
// The address serves as an identity that receive compares; it is never turned back into a pointer.
std::uint64_t cookieOf(const ParameterBase* parameter) {
    return reinterpret_cast<std::uintptr_t>(parameter);
}
} // namespace

TouchedParameterInfo::TouchedParameterInfo(ParameterBase* parameter, float value, std::string name)
    : value(value), name(std::move(name)) {
    setParameter(parameter);
}

// The base starts fresh because a subscription is tied to the record's own address: the copy
// subscribes itself.
TouchedParameterInfo::TouchedParameterInfo(const TouchedParameterInfo& other)
    : Subscriber(), value(other.value), name(other.name) {
    setParameter(other.parameter_);
}

TouchedParameterInfo& TouchedParameterInfo::operator=(const TouchedParameterInfo& other) {
    if (this == &other) return *this;
    setParameter(other.parameter_);
    value = other.value;
    name = other.name;
    return *this;
}

TouchedParameterInfo::~TouchedParameterInfo() {
    setParameter(nullptr);
}

void TouchedParameterInfo::setParameter(ParameterBase* parameter) {
    // Setting the same parameter again must not subscribe twice.
    if (parameter == parameter_) return;
    if (parameter_) parameter_->unsubscribe(this);
    parameter_ = parameter;
    if (parameter_) parameter_->subscribe(this, cookieOf(parameter_));
}

int TouchedParameterInfo::receive(std::uint64_t cookie, int message, const MessageData* data) {
    (void)data;
    // The cookie must match the parameter followed now, so a message from an earlier one changes
    // nothing. On release, value and name stay as they were.
    if (message != eMessageDeinitializing || !parameter_ || cookie != cookieOf(parameter_)) return 0;
    setParameter(nullptr);
    return 2;
}

bool VariableValueTraits<TouchedParameterInfo>::equal(const TouchedParameterInfo& a,
                                                      const TouchedParameterInfo& b) {
    if (a.parameter() != b.parameter()) return false;
    if (!a.parameter()) return true;
    // Near 0.5 neighbouring floats differ by about 3e-8 or more, so ordinary values must match
    // exactly; 0 and 1e-21 count as equal. NaN equals nothing, itself included.
    return std::fabs(a.value - b.value) < floatEqualityTolerance;
}

} // namespace OV::V2IMPORT::DESC
