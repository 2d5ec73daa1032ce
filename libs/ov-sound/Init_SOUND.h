// The container library's process-wide state: its start and end, the identity of the application
// that runs it (recorded by the items that note their author when they are made), the library's own
// version and the empty product id. Set on the main thread at start and shutdown only, and read
// without locks.
#pragma once

#include "gp/Version_GP.h"
#include "product-administration/client/SNPID_PA.h"

#include <cstdint>

namespace OV::SOUND {

class ItemFactory;

struct HostIdentity {
    // The running application's product id in the maker's numbering of products.
    uint32_t productId = 0;
    GP::Version version;
};

// Records the host identity and installs the factory when it is not null; always true. A second
// start without `exit` in between is a fatal error that ends the process.
bool Init_SOUND(uint32_t productId, GP::Version version, ItemFactory* factory);
// Clears the host identity; the installed factory stays. Always true, also when run twice.
bool exit();

HostIdentity& getHostIdentity();
GP::Version getHostVersion(const HostIdentity& identity);

// The container library's own version, 1.7.14.
const GP::Version& getLibraryVersion();
// The version as a document stores it: major << 20 | minor << 12 | patch.
uint32_t getLibraryVersionWord();
// The version of a packed number n: n / 10000000, (n mod 10000000) / 100000, n mod 100000.
GP::Version versionFromPackedNumber(uint32_t number);

// The product id 0, "no product".
const PA::SNPID& noProduct();

} // namespace OV::SOUND
