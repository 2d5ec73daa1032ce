// Resource package files: finding, installing, reading descriptors.
#include "product-administration/resources/ResourcePackageFiles_RD3.h"

#include "product-administration/engine/FileNames_RD3.h"

#include "ovxml/v1/XmlDocument_OVXML.h"

#include <fmt/format.h>

#include <system_error>

namespace OV::RD3 {

namespace fs = std::filesystem;

namespace {

// Finds the marker files of a package folder, reads its descriptor and installs the folder. The
// two finders share one search by file ending. Installation copies into a staging folder first,
// swaps that into the target's place and writes a fresh descriptor at the end. File system errors
// come back as error codes and become false or an empty result.
bool endsWithIgnoringCase(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = name[name.size() - suffix.size() + i];
        // Only the name is lowered, and only A to Z, so the suffix must be passed in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

std::optional<fs::path> findFileEndingIn(const fs::path& folder, const std::string& suffix) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->is_directory(statusError)) continue;
        if (endsWithIgnoringCase(it->path().filename().string(), suffix)) return it->path();
    }
    return std::nullopt;
}

} // namespace

std::optional<fs::path> findMetaFile(const fs::path& folder) {
    return findFileEndingIn(folder, ".meta");
}

std::optional<fs::path> findOvcntFile(const fs::path& folder) {
    return findFileEndingIn(folder, ".ovcnt");
}

bool installResourceFolder(const fs::path& source, const fs::path& target,
                           const ResourcePackageInfo& package) {
    std::error_code error;
    if (!fs::exists(source, error)) return false;
    const fs::path staging =
        target.parent_path() / fmt::format("{}_{}", target.filename().string(), package.version.toText(4));
    // Clears what an interrupted installation of the same version may have left; a missing folder
    // is no error.
    fs::remove_all(staging, error);
    if (error) return false;
    fs::create_directories(staging, error);
    if (error) return false;

    for (fs::recursive_directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
        if (endsWithIgnoringCase(it->path().filename().string(), ".meta")) continue;
        const fs::path destination = staging / it->path().lexically_relative(source);
        if (it->is_directory(error))
            fs::create_directory(destination, error);
        else if (!error)
            fs::copy_file(it->path(), destination, fs::copy_options::none, error);
        if (error) return false;
    }
    if (error) return false;

    std::error_code statusError;
    // The old folder goes only after the copy is complete, so a failed copy leaves it untouched.
    if (fs::is_directory(target, statusError)) fs::remove_all(target, error);
    // Anything still at the target, such as a plain file or a dangling link, stops the
    // installation.
    if (error || fs::symlink_status(target, statusError).type() != fs::file_type::not_found) return false;
    fs::create_directories(target.parent_path(), error);
    if (error) return false;
    fs::rename(staging, target, error);
    if (error) return false;

    OVXML::Document document;
    if (!package.write(document)) return false;
    return document.writeFile(target / (makeSafeFileName(package.product) + ".meta"));
}

bool readNewerResourceDescriptor(const fs::path& file, ResourcePackageInfo& package) {
    // Read into a separate record, so the caller's package changes only after every comparison has
    // passed.
    ResourcePackageInfo descriptor("0.0.0.0", package.vendor, package.product, package.type);
    OVXML::Document document;
    if (!document.readFile(file) || !descriptor.read(document)) return false;
    // An equal version is not newer and answers false.
    if (!(package.version < descriptor.version) || descriptor.product != package.product ||
        descriptor.vendor != package.vendor || descriptor.type != package.type)
        return false;
    package.version = descriptor.version;
    return true;
}

} // namespace OV::RD3
