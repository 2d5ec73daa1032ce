// The font manager, the TrueType file bytes, the sized FreeType faces with their glyph caches, and the
// process-wide FreeType library.
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"

#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <limits>

namespace OV::ZGL {

namespace DETAIL {
namespace {

// Shared by the FontDataManager objects and used by SizedFontDataManager::load. Neither this
// pointer nor the count is locked.
FT_Library freeTypeLibrary = nullptr;
int32_t freeTypeUsers = 0;

// Copies the bitmap out of the face's glyph slot, which the next FT_Load_Glyph overwrites. Null
// means unmapped or not loadable.
std::unique_ptr<GlyphBitmap> renderGlyph(FT_Face face, uint32_t code) {
    // A code point outside the face's map would render the empty "missing glyph" box; it counts as
    // missing so that the "?" fallback applies.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return nullptr;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    auto glyph = std::make_unique<GlyphBitmap>();
    glyph->advance = static_cast<int32_t>(slot->advance.x);
    glyph->top = slot->bitmap_top;
    glyph->left = slot->bitmap_left;
    glyph->width = static_cast<int32_t>(bitmap.width);
    glyph->rows = static_cast<int32_t>(bitmap.rows);
    glyph->pitch = glyph->width;
    const size_t bytes = static_cast<size_t>(glyph->rows) * glyph->pitch;
    // A glyph without pixels, such as a space, is still a result: it carries its advance, and the
    // blend functions skip it for its null coverage.
    if (bytes == 0 || bitmap.buffer == nullptr) return glyph;
    glyph->coverage = std::make_unique<uint8_t[]>(bytes);
    const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int32_t row = 0; row < glyph->rows; ++row) {
        // A negative pitch stores the rows bottom up.
        const int32_t from = bitmap.pitch < 0 ? glyph->rows - 1 - row : row;
        const uint8_t* in = bitmap.buffer + static_cast<size_t>(from) * stride;
        uint8_t* out = glyph->coverage.get() + static_cast<size_t>(row) * glyph->pitch;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(out, in, glyph->width);
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Spreads one bit per pixel, highest bit first, to full or no coverage: column 10 is
            // bit 0x20 of byte 1.
            for (int32_t c = 0; c < glyph->width; ++c)
                out[c] = (in[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
        } else {
            std::memset(out, 0, glyph->width);
        }
    }
    return glyph;
}

} // namespace

int32_t freeTypeUserCount() {
    return freeTypeUsers;
}

// Has to run while the FreeType library and the font bytes still exist, because FreeType uses both
// until the face is closed.
SizedFontData::~SizedFontData() {
    if (face != nullptr) FT_Done_Face(face);
}

// Tries the last glyph, then the cache, then rendering, and falls back to '?' when a code has no
// glyph. The mode only separates cache entries, as renderGlyph does not receive it. The pointer
// belongs to the cache and must not be deleted.
const GlyphBitmap* SizedFontData::glyph(uint32_t code, uint32_t mode) {
    for (;;) {
        const uint64_t key = (uint64_t{mode} << 32) | code;
        if (key == lastKey) return lastGlyph;
        auto it = cache.find(key);
        if (it != cache.end()) {
            lastKey = key;
            lastGlyph = it->second.get();
            return lastGlyph;
        }
        std::unique_ptr<GlyphBitmap> made = face != nullptr ? renderGlyph(face, code) : nullptr;
        // A '?' is stored even when it is null, which ends the loop for a face without one. Other
        // missing codes are not cached and are tried again once lastKey no longer answers.
        if (made || code == '?') {
            const GlyphBitmap* result = made.get();
            cache.emplace(key, std::move(made));
            lastKey = key;
            lastGlyph = result;
            return result;
        }
        code = '?';
        mode = 0;
    }
}

int32_t SizedFontData::lineHeight() const {
    if (face == nullptr || face->size == nullptr) return 0;
    return static_cast<int32_t>(std::nearbyint(face->size->metrics.height / 64.0));
}

// The first manager starts the library and later ones only count themselves. After a failed start
// both globals stay empty, so the next manager tries again.
FontDataManager::FontDataManager() {
    if (freeTypeUsers == 0 && freeTypeLibrary == nullptr) {
        if (FT_Init_FreeType(&freeTypeLibrary) == 0) {
            freeTypeUsers = 1;
            countedUser = true;
        } else {
            freeTypeLibrary = nullptr;
        }
    } else if (freeTypeLibrary != nullptr) {
        ++freeTypeUsers;
        countedUser = true;
    }
}

FontDataManager::~FontDataManager() {
    entries.clear();
    // countedUser comes first so that a manager whose start failed does not lower the count held
    // by others.
    if (countedUser && --freeTypeUsers == 0) {
        FT_Done_FreeType(freeTypeLibrary);
        freeTypeLibrary = nullptr;
    }
}

std::unique_ptr<FontData> FontDataManager::load(ResourceEntry<FontData>&, uint32_t id, uint8_t) {
    auto data = std::make_unique<FontData>();
    auto stream = openResource(id, "TTFd");
    // A missing resource gives an empty FontData and not null; SizedFontDataManager::load then
    // refuses it by its size. Read failures below give null.
    if (!stream) return data;
    stream->storage->seek64(0, GP::IStorage::FromEnd);
    const int64_t size = stream->storage->tell64();
    stream->storage->seek64(0, GP::IStorage::FromStart);
    if (size < 0 || size > std::numeric_limits<int32_t>::max() || stream->hasFailed()) return nullptr;
    data->size = static_cast<int32_t>(size);
    data->bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    if (stream->read(data->bytes.get(), static_cast<uint64_t>(size)) < static_cast<uint64_t>(size))
        return nullptr;
    return data;
}

SizedFontDataManager::~SizedFontDataManager() {
    entries.clear();
}

// Packs size and id into one number that load splits with key >> 24, so dataIdLimit has to remain
// 2^24: size 16 and id 5 give 0x10000005. As the size is at least 1, no valid key is 0.
bool SizedFontDataManager::makeKey(int32_t pixelSize, uint32_t dataId, uint32_t& key) {
    if (pixelSize < 1 || pixelSize > maxPixelSize || dataId >= dataIdLimit) return false;
    key = static_cast<uint32_t>(pixelSize) * dataIdLimit + dataId;
    return true;
}

std::unique_ptr<SizedFontData> SizedFontDataManager::load(ResourceEntry<SizedFontData>&, uint32_t key,
                                                          uint8_t option) {
    const uint32_t size = key >> 24;
    const uint32_t dataId = key & (dataIdLimit - 1);
    if (size == 0 || fontData == nullptr || freeTypeLibrary == nullptr) return nullptr;
    // FreeType reads the face from these bytes without copying them, so a successful load keeps
    // this hold until release drops the face.
    FontData* data = fontData->acquire(dataId, option);
    if (data == nullptr) return nullptr;
    FT_Face face = nullptr;
    bool ok =
        data->size > 0 && FT_New_Memory_Face(freeTypeLibrary, data->bytes.get(), data->size, 0, &face) == 0;
    ok = ok && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && FT_Set_Pixel_Sizes(face, size, size) == 0;
    if (!ok) {
        // The face goes before the hold on the bytes it reads from.
        if (face != nullptr) FT_Done_Face(face);
        fontData->release(dataId);
        return nullptr;
    }
    return std::make_unique<SizedFontData>(face, static_cast<int32_t>(size));
}

bool SizedFontDataManager::release(uint32_t key) {
    ResourceEntry<SizedFontData>* entry = findEntry(key);
    // Noted before the base call, since only a resource that was present and is gone afterwards
    // gives back its font data. While other users keep the face, the bytes stay held.
    const bool held = entry != nullptr && entry->resource != nullptr;
    const bool result = ResourceManagerBase::release(key);
    if (held && entry->resource == nullptr && fontData != nullptr) fontData->release(key & (dataIdLimit - 1));
    return result;
}

} // namespace DETAIL

// The sized manager receives a pointer to the font data manager, and members are initialised in
// declaration order, so fontData_ has to be declared ahead of sizedData_.
FontManager::FontManager(PictureManager* pictureManager)
    : pictureManager_(pictureManager), fontData_(std::make_unique<DETAIL::FontDataManager>()),
      sizedData_(std::make_unique<DETAIL::SizedFontDataManager>(fontData_.get())) {}

FontManager::~FontManager() {
    // Fonts give their faces and pictures back while the managers they hold them from still exist.
    entries.clear();
    isOpen = false;
    // The faces must close before fontData_ frees their bytes and, as the last user, shuts down
    // FreeType.
    sizedData_.reset();
    fontData_.reset();
}

bool FontManager::open(uint32_t tableId) {
    if (!ResourceManagerBase::open(tableId)) return false;
    fontData_->open(0);
    sizedData_->open(0);
    return true;
}

void FontManager::close() {
    sizedData_->close();
    fontData_->close();
    closeEntries();
}

// Unlike the font data, a missing font resource gives null. The font is attached to the managers
// only after it has been read completely, so a failed read never reaches attach.
std::unique_ptr<Font> FontManager::load(DETAIL::ResourceEntry<Font>&, uint32_t id, uint8_t) {
    if (pictureManager_ == nullptr) return nullptr;
    auto font = std::make_unique<Font>();
    auto stream = openResource(id, "FNT");
    if (!stream) return nullptr;
    if (!font->readFromResource(*stream)) return nullptr;
    font->attach(pictureManager_, this);
    return font;
}

} // namespace OV::ZGL
