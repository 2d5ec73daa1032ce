// The default super properties: the description of the application, the machine and the run that every
// uploaded event carries, installed into the tracker once per client start. Main thread (client start).
#pragma once

#include "analytics/PropertyValue_URET.h"
#include "gp/Version_GP.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ov::uret {

class Tracker;

// Installs "time" as a provider, then the fixed properties in their order.
void collectSuperProperties(Tracker& tracker, const OV::GP::Version& version, int32_t mode);

// The fixed properties (all but "time") in the order they are installed, with the values of this moment.
std::vector<std::pair<std::string, PropertyValue>> superPropertyRows(const OV::GP::Version& version,
                                                                     int32_t mode);

// "native-id" of the maker's shared "tracking.json" in Public Documents; empty when the file is missing,
// empty or unreadable, or the member is missing or not a string.
std::string readNativeId();

// The fixed drives' totals: only drives of exactly the fixed type count.
struct DiskTotals {
    int64_t count = 0;
    double freeGiB = 0.0;
    double totalGiB = 0.0;
    void add(int32_t driveType, uint64_t freeKiB, uint64_t totalKiB);
};
// Over the process-wide drive list.
DiskTotals fixedDiskTotals();

} // namespace ov::uret
