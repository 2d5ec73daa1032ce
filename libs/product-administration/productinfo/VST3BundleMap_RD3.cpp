// The VST3 bundle walk and its map.
#include "product-administration/productinfo/VST3BundleMap_RD3.h"

#include "gp/FilePath_GP.h"

namespace OV::RD3 {

VST3BundleMap::VST3BundleMap(VST3BundleMap&& other) noexcept {
    std::lock_guard<std::mutex> guard(other.mutex);
    bundles = std::move(other.bundles);
}

VST3BundleMap& VST3BundleMap::operator=(VST3BundleMap&& other) noexcept {
    if (this != &other) {
        std::scoped_lock guard(mutex, other.mutex);
        bundles = std::move(other.bundles);
    }
    return *this;
}

bool VST3BundleMap::add(const std::string& name, const std::filesystem::path& folder) {
    std::lock_guard<std::mutex> guard(mutex);
    return bundles.emplace(name, folder).second;
}

bool VST3BundleMap::find(const std::string& name, std::filesystem::path& folder) const {
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = bundles.find(name);
    if (found == bundles.end()) return false;
    folder = found->second;
    return true;
}

size_t VST3BundleMap::size() const {
    std::lock_guard<std::mutex> guard(mutex);
    return bundles.size();
}

VST3BundleMap scanVST3Bundles() {
    VST3BundleMap map;
    try {
        const std::filesystem::path root = GP::getProgramFilesCommonFolder() / "VST3";
        for (std::filesystem::recursive_directory_iterator it(root), end; it != end; ++it) {
            const std::filesystem::path& entry = it->path();
            if (entry.extension() != ".vst3") continue;
            map.add(GP::fromPathString(entry.filename()), entry.parent_path());
        }
    } catch (const std::exception&) {
        // The map holds what the walk found before it failed.
    }
    return map;
}

} // namespace OV::RD3
