// The analytics property "Bundle SNPID": the bundle of the maker's products the running application
// belongs to. Lives with the analytics so that product administration never depends on them. Main thread.
#pragma once

#include "analytics/PropertyValue_URET.h"
#include "product-administration/client/ProductHandle_PA.h"
#include "product-administration/client/SNPID_PA.h"

namespace OV::PA {

// {"Bundle SNPID": the installed bundle parent's number text, "000" without one}, or the empty map when
// the number is 0, product administration is not initialised or the product is not installed. Products
// are found through product administration's facade.
ov::uret::PropertyMap formatProductIdsForAnalytics(const SNPID& product);

namespace DETAIL {
// The property for a product that was found: its installed bundle parent's number, else 0.
ov::uret::PropertyMap bundleSnpidProperty(const ProductHandle& product);
} // namespace DETAIL

} // namespace OV::PA
