// Fuzz entry: arbitrary bytes as a product's file in the installed-products cache, read the way the engine
// reads it (its folders and content version); a record that reads is written again and must read back to
// the same values. Seeds are records our own writer makes. Any crash, leak, hang or escaping exception is a
// finding. The cache's folder is a scratch folder of this process.
#include "product-administration/engine/InstalledProductsCache_RD3.h"

#include "testing/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OV::FUZZ::InstalledProductsCacheFuzz {

namespace {

using OV::RD3::InstalledProductsCache;
using OV::RD3::InstallInfo;

constexpr const char* kKey = "Fuzz Product";

// No registry: a product without a file has no values.
InstalledProductsCache& cache() {
    static const OV::TESTING::TempFolder folder("pa-fuzz-installed");
    static InstalledProductsCache instance = [] {
        ::setenv("OV_FOLDER_PUBLIC_DOCUMENTS", folder.path().c_str(), 1);
        return InstalledProductsCache(
            [](const std::string&) { return false; },
            [](const std::string&, const std::string&, std::string&) { return false; },
            [](const std::string&, const std::string&) { return false; });
    }();
    return instance;
}

bool sameValues(const InstallInfo& a, const InstallInfo& b) {
    return a.installDir == b.installDir && a.contentDir == b.contentDir &&
           a.installVSTDir == b.installVSTDir && a.installVST64Dir == b.installVST64Dir &&
           a.contentVersion.has_value() == b.contentVersion.has_value();
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    InstalledProductsCache& products = cache();
    {
        std::ofstream out(InstalledProductsCache::cacheFile(kKey), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const InstallInfo first = products.readInstallInfo(kKey);
    if (first.status != 0) return 0;
    if (products.writeInstallInfo(kKey, first) != 0) __builtin_trap();
    const InstallInfo again = products.readInstallInfo(kKey);
    if (again.status != 0 || !sameValues(first, again)) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    InstalledProductsCache& products = cache();
    std::vector<std::vector<uint8_t>> out;
    auto written = [&](const InstallInfo& info) {
        if (products.writeInstallInfo(kKey, info) != 0) return;
        std::ifstream in(InstalledProductsCache::cacheFile(kKey), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    InstallInfo full;
    full.installDir = "/opt/Orvalis/Halvion";
    full.contentDir = "/home/user/Orvalis Content/Halvion Library";
    full.contentVersion = OV::GP::Version(1, 2, 3, 0);
    full.installVSTDir = "/usr/lib/vst";
    full.installVST64Dir = "/usr/lib64/vst";
    written(full);
    InstallInfo some;
    some.contentDir = "/Caf\xc3\xa9/Bibliothek";
    written(some);
    written(InstallInfo{});
    return out;
}

} // namespace OV::FUZZ::InstalledProductsCacheFuzz
