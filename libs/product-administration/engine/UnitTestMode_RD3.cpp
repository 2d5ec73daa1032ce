// The unit-test mode flag.
#include "product-administration/engine/UnitTestMode_RD3.h"

#include <atomic>

namespace OV::RD3 {

namespace {
std::atomic<bool> unitTestMode{false};
}

bool unitTestsEnabled() {
    return unitTestMode.load();
}

void setUnitTestsEnabled(bool enabled) {
    unitTestMode.store(enabled);
}

} // namespace OV::RD3
