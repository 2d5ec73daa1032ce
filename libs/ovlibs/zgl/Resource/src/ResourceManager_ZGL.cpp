// The resource manager: opening and closing its two managers, and the language variants of forms and
// controls.
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include "framework/AppModule_UIA.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <cstring>

namespace OV::ZGL {
namespace {

// The language chosen at start-up, or null when there is none.
const char* chosenLanguage() {
    const char* code = UIA::currentLanguageCode();
    // An empty code counts as no language, so callers test for null alone. They need that test
    // before a map lookup, because the keys are std::string and one can't be built from null.
    return code != nullptr && *code != '\0' ? code : nullptr;
}

} // namespace

ResourceManager::ResourceManager() = default;

// Defined here because deleting through the unique_ptr members needs PictureManager and
// FontManager complete, and the header only declares them.
ResourceManager::~ResourceManager() = default;

std::unique_ptr<GP::Stream> ResourceManager::openResource(uint32_t id, const char* type) {
    const char* language = chosenLanguage();
    if (type != nullptr && std::strcmp(type, "FRM") == 0 && language != nullptr) {
        auto form = formVariants.find(id);
        if (form != formVariants.end()) {
            auto variant = form->second.find(language);
            // The lookup is a single step: with 100 -> {"DEU" -> 200}, "DEU" opens 200 and "FRA"
            // falls through to 100. When a variant is listed, its result is returned as it is,
            // with no second try under the primary id.
            if (variant != form->second.end())
                return DETAIL::ResourceManagerStatic::openResource(variant->second, type);
        }
    }
    return DETAIL::ResourceManagerStatic::openResource(id, type);
}

bool ResourceManager::open(uint32_t pictureTableId, uint32_t fontTableId) {
    if (open_) return true;
    pictureManager_ = createPictureManager();
    // Pictures come first because the font manager is constructed with a pointer to the picture
    // manager.
    if (pictureManager_ && pictureManager_->open(pictureTableId)) {
        fontManager_ = createFontManager(pictureManager_.get());
        if (fontManager_ && fontManager_->open(fontTableId)) open_ = true;
    }
    if (!open_) {
        // close() returns at once while open_ is false, so the flag is raised briefly to make it
        // tear down whatever was created before the failure.
        open_ = true;
        close();
        return false;
    }
    return true;
}

bool ResourceManager::loadTables(uint32_t pictureTableId, uint32_t fontTableId) {
    if (!open_ || (pictureTableId == 0 && fontTableId == 0)) return false;
    bool ok = true;
    // The call stands left of && so that it runs whatever ok holds; in the next line this lets the
    // font table load even after the picture table failed.
    if (pictureTableId != 0) ok = pictureManager_->loadTable(pictureTableId) && ok;
    if (fontTableId != 0) ok = fontManager_->loadTable(fontTableId) && ok;
    return ok;
}

void ResourceManager::close() {
    if (!open_) return;
    if (fontManager_) fontManager_->close();
    fontManager_.reset();
    if (pictureManager_) pictureManager_->close();
    pictureManager_.reset();
    open_ = false;
}

std::unique_ptr<PictureManager> ResourceManager::createPictureManager() {
    return std::make_unique<PictureManager>();
}

std::unique_ptr<FontManager> ResourceManager::createFontManager(PictureManager* pictures) {
    return std::make_unique<FontManager>(pictures);
}

uint32_t ResourceManager::mapControlId(uint32_t formId, uint32_t controlId) const {
    const char* language = chosenLanguage();
    auto form = controlVariants.find(formId);
    if (form == controlVariants.end()) return controlId;
    // Example with primary 10 and variants DEU 11, FRA 12: under DEU, 10 gives 0, 11 gives 10 and
    // 12 gives 0. Without a language, 10 stays 10 and both variants give 0.
    for (const auto& [primary, variants] : form->second) {
        if (controlId == primary) {
            return language != nullptr && variants.count(language) != 0 ? 0 : controlId;
        }
        for (const auto& [variantLanguage, variantId] : variants) {
            if (variantId != controlId) continue;
            if (language == nullptr) return 0;
            return variantLanguage == language ? primary : 0;
        }
    }
    return controlId;
}

} // namespace OV::ZGL
