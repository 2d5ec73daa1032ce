// Process-wide library state.
#include "gp/LibraryState_GP.h"

namespace OV::GP {

char applicationName[256] = "Orvalis";

bool processIsElevated = false;

} // namespace OV::GP
