// Where every form takes its pictures and fonts from: a picture manager and a font manager opened over the
// manager tables of the resource sets, the opener of form resources, and the per-language variants of
// forms and controls. Main thread.
#pragma once

#include "gp/Stream_GP.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace OV::ZGL {

class PictureManager;
class FontManager;

class ResourceManager {
public:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    // Frees only the variant tables: owners close the manager first.
    virtual ~ResourceManager();

    // The embedded resource (id, type), a form under its variant for the current language; null when
    // missing. The caller owns the stream.
    virtual std::unique_ptr<GP::Stream> openResource(uint32_t id, const char* type);
    // Creates and opens both managers over their tables (0: no table); true at once when already open.
    virtual bool open(uint32_t pictureTableId, uint32_t fontTableId);
    // Merges further tables; true when every non-zero id was read. False when closed or both ids are 0.
    virtual bool loadTables(uint32_t pictureTableId, uint32_t fontTableId);
    // Deletes both managers with their resources (fonts first, so they give their pictures back).
    virtual void close();
    virtual std::unique_ptr<PictureManager> createPictureManager();
    virtual std::unique_ptr<FontManager> createFontManager(PictureManager* pictures);

    // The id a control of a form is created under for the current language; 0 leaves it out.
    uint32_t mapControlId(uint32_t formId, uint32_t controlId) const;

    PictureManager* pictureManager() const { return pictureManager_.get(); }
    FontManager* fontManager() const { return fontManager_.get(); }
    bool isOpen() const { return open_; }

    // form id → language code → variant form id.
    std::map<uint32_t, std::map<std::string, uint32_t>> formVariants;
    // form id → primary control id → language code → variant control id.
    std::map<uint32_t, std::map<uint32_t, std::map<std::string, uint32_t>>> controlVariants;

private:
    bool open_ = false;
    std::unique_ptr<PictureManager> pictureManager_;
    std::unique_ptr<FontManager> fontManager_;
};

} // namespace OV::ZGL
