// "Bundle SNPID" from the product's handle.
#include "analytics/AnalyticsProductProperty_PA.h"

#include "analytics/Names_URET.h"
#include "product-administration/client/ProductAdmin_PA.h"

namespace OV::PA {

namespace DETAIL {

ov::uret::PropertyMap bundleSnpidProperty(const ProductHandle& product) {
    SNPID bundle;
    ProductHandle parent;
    SNPID parentNumber;
    if (product.getBundleParent(parent) == 0 && parent.getSNPID(parentNumber) == 0) bundle = parentNumber;
    ov::uret::PropertyMap map;
    map.emplace(ov::uret::kPropBundleSnpid, bundle.toString());
    return map;
}

} // namespace DETAIL

ov::uret::PropertyMap formatProductIdsForAnalytics(const SNPID& product) {
    if (product == SNPID() || !productAdminIsInitialized()) return {};
    ProductHandle found;
    if (productAdminGetProductBySNPID(product, found, true) != ErrorNone) return {};
    return DETAIL::bundleSnpidProperty(found);
}

} // namespace OV::PA
