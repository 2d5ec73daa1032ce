// The binaries of a product's targets: their file names from the product information, and their versions
// from the PE version resource (a Linux binary has none, so its version stays empty).
#include "product-administration/engine/Product_RD3.h"

#include "gp/FilePath_GP.h"
#include "gp/FileType_GP.h"
#include "platform/peversion/PeVersion.h"

#include <fmt/format.h>

namespace OV::RD3 {

namespace fs = std::filesystem;

namespace {

// The first extension of a well-known file type; the table's own value before it is set up.
std::string firstExtension(int wellKnownIndex, const char* standard) {
    const GP::FileType* type = GP::wellKnownFileType(wellKnownIndex);
    if (type == nullptr || type->extensions.empty()) return standard;
    return type->extensions.front();
}

constexpr int kExecutableFileType = 7;
constexpr int kDynamicLibraryFileType = 8;

// A file to read: something that exists and is not a folder. A folder is a bundle whose binary is its
// "Bin" child.
bool isBinaryFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

bool pathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::status(path, error)) && !error;
}

} // namespace

std::string Product::getBinaryName(int target) const {
    std::string extension;
    switch (target) {
    case TargetStandalone:
        extension = firstExtension(kExecutableFileType, "exe");
        break;
    case TargetVST:
    case TargetVST64:
        extension = firstExtension(kDynamicLibraryFileType, "dll");
        break;
    case TargetRTAS:
        extension = "dpm";
        break;
    case TargetAAX:
    case TargetAAX64:
        extension = "aaxplugin";
        break;
    case TargetDXi:
        extension = "dll";
        break;
    case TargetVST3:
        extension = "vst3";
        break;
    default:
        return {};
    }
    if (m_pHint == nullptr) return {};
    return m_pHint->getBinName(static_cast<uint32_t>(target), GP::Version{}) + "." + extension;
}

bool Product::getBinaryVersion(fs::path& path, GP::Version& out) {
    out = GP::Version{};
    if (!isBinaryFile(path)) {
        const fs::path bin = path / "Bin";
        if (!pathExists(bin)) {
            log("getBinaryVersion: target file not found:" + GP::fromPathString(path), LogDetail);
            return false;
        }
        path = bin;
    }
    OV::PLATFORM::FixedFileVersion fixed;
    if (!OV::PLATFORM::readFixedFileVersion(path, fixed)) return false;
    out = GP::Version(fixed.fileVersionMS >> 16, fixed.fileVersionMS & 0xFFFF, fixed.fileVersionLS >> 16,
                      fixed.fileVersionLS & 0xFFFF);
    return true;
}

bool Product::getBinaryVersion(int target) {
    const auto it = targets.find(target);
    if (it == targets.end()) {
        log(fmt::format("getBinaryVersion: target {} not installed", target), LogDetail);
        return false;
    }
    TargetInstallation& entry = it->second;
    fs::path folder = entry.installDir;
    if (folder.empty()) {
        log(fmt::format("getBinaryVersion: install directory for target {} not set", target), LogDetail);
        return false;
    }
    if (target == TargetAAX || target == TargetAAX64)
        folder = folder / GP::toPathString(getBinaryName(target)) / "Contents" /
                 (target == TargetAAX ? "Win32" : "x64") / "";
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        log(fmt::format("getBinaryVersion: install directory for target {} does not exist", target),
            LogDetail);
        return false;
    }
    fs::path file = folder / GP::toPathString(getBinaryName(target));
    if (getBinaryVersion(file, entry.version)) return true;
    if (target == TargetDXi) {
        fs::path inner = file / "DXi";
        if (getBinaryVersion(inner, entry.version)) {
            entry.installDir = inner;
            return true;
        }
    }
    return false;
}

} // namespace OV::RD3
