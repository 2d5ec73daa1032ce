// Files of resource packages on disk: the ".meta" and ".ovcnt" files of a folder, the installation of a
// package folder with its metadata document, and the reading of a package's descriptor. No state; run on the
// resource scan's thread.
#pragma once

#include "product-administration/resources/ResourcePackageInfo_RD3.h"

#include <filesystem>
#include <optional>

namespace OV::RD3 {

// The first entry of the folder (listing order) that is not a folder and whose name ends with the extension
// without regard to case; nothing when there is none or the folder cannot be listed.
std::optional<std::filesystem::path> findMetaFile(const std::filesystem::path& folder);
std::optional<std::filesystem::path> findOvcntFile(const std::filesystem::path& folder);

// Replaces the target folder with a copy of the source (".meta" files left out, staged beside the target as
// "<target name>_<version>") and writes the package's metadata document "<safe product>.meta" into it.
bool installResourceFolder(const std::filesystem::path& source, const std::filesystem::path& target,
                           const ResourcePackageInfo& package);

// True when the descriptor file names the same product, vendor and type (byte for byte) with a newer version,
// which the package then takes; otherwise the package is unchanged.
bool readNewerResourceDescriptor(const std::filesystem::path& file, ResourcePackageInfo& package);

} // namespace OV::RD3
