// The font manager of a resource manager and its two inner managers: the bytes of embedded TrueType files
// ("TTFd") and one FreeType face per file and pixel size with its cache of rendered glyphs, shared by every
// font of that file and size. The FreeType library lives while a font-data manager exists. Main thread.
#pragma once

#include "zgl/Resource/src/Fonts/Font_ZGL.h"
#include "zgl/Resource/src/ResourceManagerBase_ZGL.h"

#include <cstdint>
#include <map>
#include <memory>

struct FT_FaceRec_;

namespace OV::ZGL {

class PictureManager;

namespace DETAIL {

// A rendered glyph, copied from FreeType's glyph slot.
struct GlyphBitmap {
    int32_t advance = 0; // 26.6 fixed point
    int32_t top = 0;     // rows from the baseline up to the top of the bitmap
    int32_t left = 0;    // columns from the pen to the left edge
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    std::unique_ptr<uint8_t[]> coverage; // rows × pitch bytes; null when empty
};

// The bytes of one TrueType file.
struct FontData {
    int32_t size = 0;
    std::unique_ptr<uint8_t[]> bytes;
};

class SizedFontData {
public:
    SizedFontData(FT_FaceRec_* face, int32_t pixelSize) : face(face), pixelSize(pixelSize) {}
    SizedFontData(const SizedFontData&) = delete;
    SizedFontData& operator=(const SizedFontData&) = delete;
    virtual ~SizedFontData();

    // The glyph of a code point rendered in a glyph mode, from the cache or rendered now (8-bit coverage,
    // no hinting). A character the face lacks gives the glyph of "?" (and is tried again next time); null
    // when "?" is missing too.
    const GlyphBitmap* glyph(uint32_t code, uint32_t mode);
    // The face's line height in pixels (size metrics, rounded to the nearest, ties to even).
    int32_t lineHeight() const;

    FT_FaceRec_* face;
    int32_t pixelSize;
    // Keyed by code point and mode in separate halves, so that no code point can alias another's mode.
    std::map<uint64_t, std::unique_ptr<GlyphBitmap>> cache;

private:
    // The most recent lookup, which a run of the same character (and every repeat of a measuring pass
    // over one line) finds without a search.
    uint64_t lastKey = ~uint64_t{0};
    const GlyphBitmap* lastGlyph = nullptr;
};

// The process-wide FreeType library's user count (one per font-data manager).
int32_t freeTypeUserCount();

class FontDataManager : public ResourceManagerBase<ResourceEntry<FontData>> {
public:
    FontDataManager();
    ~FontDataManager() override;

    std::unique_ptr<FontData> load(ResourceEntry<FontData>& entry, uint32_t id, uint8_t option) override;
    const char* tableType() const override { return "TTFd"; }

private:
    bool countedUser = false;
};

class SizedFontDataManager : public ResourceManagerBase<ResourceEntry<SizedFontData>> {
public:
    static constexpr uint32_t dataIdLimit = 1u << 24;
    static constexpr int32_t maxPixelSize = 255;

    explicit SizedFontDataManager(FontDataManager* fontData) : fontData(fontData) {}
    ~SizedFontDataManager() override;

    // The key of a face: pixel size × 2^24 + data id. False for a pixel size outside 1 to 255 or a data id
    // from 2^24 on, which have no key.
    static bool makeKey(int32_t pixelSize, uint32_t dataId, uint32_t& key);

    std::unique_ptr<SizedFontData> load(ResourceEntry<SizedFontData>& entry, uint32_t key,
                                        uint8_t option) override;
    // A face freed by the release gives its file bytes back as well.
    bool release(uint32_t key) override;
    const char* tableType() const override { return "TTFs"; }

    FontDataManager* fontData;
};

} // namespace DETAIL

class FontManager : public DETAIL::ResourceManagerBase<DETAIL::ResourceEntry<Font>> {
public:
    explicit FontManager(PictureManager* pictureManager);
    ~FontManager() override;

    bool open(uint32_t tableId) override;
    void close() override;
    std::unique_ptr<Font> load(DETAIL::ResourceEntry<Font>& entry, uint32_t id, uint8_t option) override;
    const char* tableType() const override { return "FM"; }

    PictureManager* pictureManager() const { return pictureManager_; }
    DETAIL::FontDataManager* fontDataManager() const { return fontData_.get(); }
    DETAIL::SizedFontDataManager* sizedFontDataManager() const { return sizedData_.get(); }

private:
    PictureManager* pictureManager_;
    std::unique_ptr<DETAIL::FontDataManager> fontData_;
    std::unique_ptr<DETAIL::SizedFontDataManager> sizedData_;
};

} // namespace OV::ZGL
