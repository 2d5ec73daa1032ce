// Unit-test mode of the engine: a process-wide flag that only tests set. In it the product-information store
// writes product-information files of its own. Any thread may read it.
#pragma once

namespace OV::RD3 {

bool unitTestsEnabled();
void setUnitTestsEnabled(bool enabled);

} // namespace OV::RD3
