// Host side of the instrument interface (see header).
#include "abFramework/InterfaceBase_AB.h"

namespace OV::AB {

InterfaceBase::InterfaceBase(int32_t inputs, int32_t outputs) : outputCount(outputs), inputCount(inputs) {}

InterfaceBase::~InterfaceBase() = default;

} // namespace OV::AB
