// The optional restriction of which product-information documents the engine accepts: product types that are
// always taken, and product numbers whose products are taken besides. Handed to the engine before it
// starts; a plain value, read by the product-information store's loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::PA {

struct ProductInfoFilter {
    // Product-type bits (1 app, 2 utility, 4 content, 8 plug-in, 16 driver, 32 bundle).
    uint32_t typeMask = 0;
    // Three-character product-number texts ("140").
    std::vector<std::string> snpids;
};

} // namespace OV::PA
