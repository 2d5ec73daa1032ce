// The product database's pictures: icon files of the Regdesk folders and embedded PNG data decoded once
// each and kept by number, clients asked for files the engine cannot decode, and content libraries that
// borrow the picture of the application that powers them. Runs on the caller's thread under the
// product-database mutex.
#include "product-administration/engine/ProductDB_RD3.h"

#include "product-administration/client/NotificationData_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include "framework/Picture_UIA.h"
#include "gp/FilePath_GP.h"
#include "gp/FileStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "gp/TextDigest_GP.h"

#include <fmt/format.h>

#include <atomic>
#include <optional>

namespace OV::RD3 {

namespace {

// Numbers are never given twice in a process, whichever product database asks.
std::atomic<uint32_t> nextPictureNumber{1};

// The icon's file below the icons folder: the name a relative path without "." or ".." parts.
std::optional<std::filesystem::path> iconFileName(const std::string& name) {
    std::filesystem::path path = GP::toPathString(name);
    if (path.empty() || path.is_absolute() || path.has_root_name() || path.has_root_directory() ||
        !path.has_filename())
        return std::nullopt;
    for (const auto& part : path)
        if (part == "." || part == "..") return std::nullopt;
    return path += ".png";
}

} // namespace

bool loadIconFileFrom(UIA::Picture& picture, const std::string& name,
                      std::span<const std::filesystem::path> folders) {
    const auto file = iconFileName(name);
    if (!file) return false;
    const std::filesystem::path* previous = nullptr;
    for (const std::filesystem::path& folder : folders) {
        if (previous != nullptr && *previous == folder) continue;
        previous = &folder;
        GP::FileStream stream;
        try {
            if (!stream.fileStorage.open(folder / "icons" / *file, 1)) continue;
        } catch (const std::exception&) {
            continue;
        }
        // A file that opened decides, decoded or not.
        return picture.loadPng(stream, true);
    }
    return false;
}

bool loadIconFile(UIA::Picture& picture, const std::string& name) {
    std::vector<std::filesystem::path> folders;
    Engine& engine = Engine::instance();
    for (int32_t kind : {Engine::RegdeskProgramFolder, Engine::RegdeskProgramFolderX86})
        if (auto folder = engine.getLocation(kind)) folders.push_back(*folder);
    return loadIconFileFrom(picture, name, folders);
}

uint32_t ProductDB::pictureNumberFor(const ImageRef& reference) {
    if (reference.kind == 1) {
        const std::string* name = std::get_if<std::string>(&reference.source);
        return name != nullptr ? pictureNumberForFile(*name) : 0;
    }
    if (reference.kind == 2) return pictureNumberForData(reference.data);
    return 0;
}

uint32_t ProductDB::pictureNumberForFile(const std::string& name) {
    if (const auto it = picturesByFile.find(name); it != picturesByFile.end()) return it->second;
    // Nobody is asked to load a file outside the icons folder either.
    if (!iconFileName(name)) {
        log("Image name is not a file name below the icons folder: " + name, LogWarning);
        return 0;
    }
    auto picture = std::make_shared<UIA::Picture>();
    if (!loadIconFile(*picture, name)) {
        log("Could not load image from file " + name, LogResult);
        PA::NeedImageNotificationData request(picture.get(), name);
        Engine::instance().notifyClients(PA::NotificationNeedImage, &request);
        if (!request.loaded) {
            log("Client could not load image " + name, LogWarning);
            return 0;
        }
    }
    const uint32_t number = nextPictureNumber.fetch_add(1);
    pictures.emplace(number, std::move(picture));
    picturesByFile.emplace(name, number);
    return number;
}

uint32_t ProductDB::pictureNumberForData(const std::vector<uint8_t>& bytes) {
    const std::string digest = GP::hashToHex(std::string(bytes.begin(), bytes.end()), GP::kDigestSha1);
    if (const auto it = picturesByDigest.find(digest); it != picturesByDigest.end()) return it->second;
    GP::MemoryStream stream;
    if (!stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size())) return 0;
    auto picture = std::make_shared<UIA::Picture>();
    if (!picture->loadPng(stream, true)) return 0;
    const uint32_t number = nextPictureNumber.fetch_add(1);
    pictures.emplace(number, std::move(picture));
    picturesByDigest.emplace(digest, number);
    return number;
}

ProductDB::PicturePtr ProductDB::findPicture(uint32_t number) const {
    const auto it = pictures.find(number);
    return it != pictures.end() ? it->second : nullptr;
}

ProductDB::PicturePtr ProductDB::productPicture(Product& product, int kind) {
    const uint32_t number = pictureNumberFor(product.getImageDescription(kind));
    if (PicturePtr picture = findPicture(number)) {
        product.setImageHandle(kind, number);
        return picture;
    }
    const uint32_t poweredBy = product.getPoweredBy();
    if ((kind != 0 && kind != 1) || product.getProductType() != ProductTypeContent || poweredBy == 0)
        return nullptr;

    const ProductInfo* found = nullptr;
    if (productInfoDB) {
        for (const ProductInfo* info : productInfoDB->getProductInfos().get<ProductInfoDB::ByUPID>()) {
            if (info->getAuthAppId() != poweredBy) continue;
            if (info->getProductFamily().version == 0) {
                found = info;
                break;
            }
            if (found == nullptr || found->getProductFamily().version < info->getProductFamily().version)
                found = info;
        }
    }
    if (found == nullptr) {
        log(fmt::format("Could not load icon (type {}) for ", kind) + product.getInternalName(), LogError);
        return nullptr;
    }
    product.setImageHandle(kind, number);
    return findPicture(pictureNumberFor(kind == 0 ? found->getIcon() : found->getHeader()));
}

} // namespace OV::RD3
