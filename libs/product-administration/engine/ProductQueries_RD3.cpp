// The product database's queries behind the engine's product lists and host-application lookups. Callers
// hold the engine's product-database mutex.
#include "product-administration/engine/ProductDB_RD3.h"

#include "product-administration/client/Error_PA.h"

namespace OV::RD3 {

namespace {

// The plug-in targets through which an application counts as installed host, in the order they are tried.
constexpr int kAuthAppTargets[] = {TargetVST64, TargetVST, TargetAU, TargetVST3};

VersionRange fromMinimum(const GP::Version& minimum) {
    VersionRange range;
    range.minVersion = minimum;
    range.normalise();
    return range;
}

bool inRange(const VersionRange& range, const GP::Version& version) {
    return (range.minVersion.isEmpty() || !(version < range.minVersion)) &&
           (range.maxVersion.isEmpty() || !(range.maxVersion < version));
}

} // namespace

std::vector<ProductDB::AuthApp> ProductDB::findAuthApps(uint32_t application,
                                                        const VersionRange& range) const {
    std::vector<AuthApp> found;
    for (const ProductPtr& product : products.get<ByUPID>()) {
        if (product->getApplicationId() != application) continue;
        for (const int target : kAuthAppTargets) {
            const GP::Version version = product->getInstalledVersion(target);
            if (!version.isEmpty() && inRange(range, version)) {
                found.push_back({product, target});
                break;
            }
        }
    }
    return found;
}

ProductDB::ProductPtr ProductDB::findBestInstalledAuthApp(uint32_t application,
                                                          const GP::Version& minimum) const {
    if (application == 0) return nullptr;
    ProductPtr best;
    GP::Version bestVersion;
    for (const AuthApp& app : findAuthApps(application, fromMinimum(minimum))) {
        const GP::Version version = app.product->getInstalledVersion(app.target);
        if (bestVersion < version) {
            best = app.product;
            bestVersion = version;
        }
    }
    return best;
}

void ProductDB::getRelevantProducts(uint32_t application, const GP::Version& version, std::vector<UPID>& out,
                                    bool getSuperseded) {
    log("ProductDB::getRelevantProducts", LogStep);
    out.clear();
    for (const ProductPtr& product : products.get<ByDisplayName>()) {
        if (!product->isContent() && application != 11) continue;
        if (!product->isInstalled(true)) continue;
        if (!getSuperseded && product->isSuperseded()) continue;
        if (product->isCompatible(static_cast<int>(application), version)) out.push_back(product->getUPID());
    }
}

void ProductDB::getInstalledAuthApps(uint32_t application, const GP::Version& minimum,
                                     std::vector<UPID>& out) {
    log("ProductDB::getInstalledAuthApps", LogStep);
    out.clear();
    for (const AuthApp& app : findAuthApps(application, fromMinimum(minimum)))
        out.push_back(app.product->getUPID());
}

int ProductDB::getInstalledAuthAppsForProduct(const UPID& upid, std::vector<UPID>& out) {
    log("ProductDB::getInstalledAuthAppsForProduct", LogStep);
    out.clear();
    const ProductPtr product = findProductByUPID(upid);
    if (!product || !product->isContent()) return PA::ErrorNotApplicable;
    std::vector<int> applications;
    if (!product->getRelevantApplicationIds(applications)) return PA::ErrorNotApplicable;
    for (const int application : applications)
        for (const AuthApp& app : findAuthApps(static_cast<uint32_t>(application), VersionRange())) {
            const GP::Version version = app.product->getInstalledVersion(app.target);
            if (!version.isEmpty() && product->isCompatible(application, version))
                out.push_back(app.product->getUPID());
        }
    return PA::ErrorNone;
}

} // namespace OV::RD3
