// The store's readers of content containers: the product-information part of a monolith container, and
// the stored product info that a content-library container belongs to by its file name. Run by the
// product database's container reading, under the product database's mutex.
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include "product-administration/client/LibraryContainerNames_RD3.h"
#include "product-administration/engine/EngineDB_RD3.h"

#include "gp/FileContainerStorage_GP.h"
#include "gp/FilePath_GP.h"

#include <vector>

namespace OV::RD3 {

bool ProductInfoDB::readMonolithInfo(const std::filesystem::path& container, pugi::xml_document& document,
                                     GP::Version& version) {
    GP::FileContainerStorage storage;
    if (!storage.open(container, std::string(), 1)) {
        log("could not open monolith file!", LogError);
        return false;
    }
    std::vector<uint8_t> info;
    if (!storage.readInfoPayload(info, true)) {
        log("could not read info part of monolith file!", LogError);
        return false;
    }
    if (!document.load_buffer(info.data(), info.size())) {
        log("error parsing info part of monolith file!", LogError);
        return false;
    }
    version = EngineDB::parseStoredVersion(storage.infoVersion());
    if (version == GP::Version()) log("no valid version info in monolith file!", LogWarning);
    return true;
}

bool ProductInfoDB::findProductInfoForLibrary(const std::filesystem::path& container, ProductInfo*& out) {
    const std::string extension = GP::fromPathString(container.extension());
    const std::string fileName = GP::fromPathString(container.filename());
    if (extension == ".qbr") {
        static const std::string suffix = "_info.qbr";
        const size_t at = fileName.rfind(suffix);
        if (at == std::string::npos) return false;
        const std::string library = fileName.substr(0, at);
        if (library.empty()) return false;
        for (ProductInfo* info : productInfos.get<ByUPID>())
            if (info->getRegKey() == library) {
                out = info;
                return true;
            }
        for (ProductInfo* info : productInfos.get<ByUPID>())
            if (info->getName() == library) {
                out = info;
                return true;
            }
        log("No product info for library: " + library, LogDetail);
        return false;
    }
    if (extension == ".qbx") {
        const PA::SNPID snpid = libraryContainerNames().snpidOf(fileName);
        if (!snpid.isValid()) return false;
        if (ProductInfo* info = findProductInfoBySNPID(snpid)) {
            out = info;
            return true;
        }
        log("No product info for library: " + snpid.toString(), LogDetail);
        return false;
    }
    return false;
}

} // namespace OV::RD3
