// The VST3 bundles below the common VST3 folder: file name (extension included) to the folder that holds
// it. Built once per product scan; its own mutex lets the scan's helpers look names up from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

namespace OV::RD3 {

class VST3BundleMap {
public:
    VST3BundleMap() = default;
    VST3BundleMap(VST3BundleMap&& other) noexcept;
    VST3BundleMap& operator=(VST3BundleMap&& other) noexcept;

    // False, leaving the first entry, when the name is known already.
    bool add(const std::string& name, const std::filesystem::path& folder);
    // The folder holding the bundle of that name.
    bool find(const std::string& name, std::filesystem::path& folder) const;
    size_t size() const;

private:
    mutable std::mutex mutex;
    std::unordered_map<std::string, std::filesystem::path> bundles;
};

// Walks the common program files folder's "VST3" folder depth first, into every folder (bundle folders
// included), and takes every entry whose extension is exactly ".vst3"; the first entry of a name wins, so a
// bundle folder wins over a file of the same name inside it. A folder that cannot be listed ends the walk
// with what was found until then.
VST3BundleMap scanVST3Bundles();

} // namespace OV::RD3
