// Fonts: the FNT record, attaching glyph sources and drawing with them.
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

namespace OV::ZGL {

// Detaching gives pictures and faces back through the stored manager pointers, so both managers
// must still be alive when an attached font is destroyed.
Font::~Font() {
    detach();
}

// Fields that an older record lacks keep the values they had: on a new font, a version 1 TrueType
// record leaves data id 1 at 10 pixels. Nothing is loaded here; that waits for attach.
bool Font::readFromResource(GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    // A version cut short is no version: the record fails rather than being judged by stray bytes.
    if (stream.hasFailed()) return false;
    if (version > recordVersion) GP::reportFatalError(__FILE__, __LINE__, "Invalid Font resource version!");
    kind = stream.readUInt32();
    glyphPicture.read(stream);
    highlightGlyphPicture.read(stream);
    caretPicture.read(stream);
    highlightBackgroundColour = stream.readUInt32();
    caretColour = stream.readUInt32();
    if (version >= 2 && kind == TrueTypeKind) {
        trueTypeDataId = stream.readUInt32();
        pixelSize = stream.readInt32();
        textColour = stream.readUInt32();
        highlightTextColour = stream.readUInt32();
    }
    if (version >= 3) {
        advanceRounding = stream.readUInt32();
        glyphMode = stream.readUInt32();
    }
    return !stream.hasFailed();
}

bool Font::writeToResource(GP::Stream& stream) const {
    stream.writeUInt32(recordVersion);
    stream.writeUInt32(kind);
    glyphPicture.write(stream);
    highlightGlyphPicture.write(stream);
    caretPicture.write(stream);
    stream.writeUInt32(highlightBackgroundColour);
    stream.writeUInt32(caretColour);
    // The reader takes these four fields under the same kind test, so both conditions and the
    // field order must change together.
    if (kind == TrueTypeKind) {
        stream.writeUInt32(trueTypeDataId);
        stream.writeInt32(pixelSize);
        stream.writeUInt32(textColour);
        stream.writeUInt32(highlightTextColour);
    }
    stream.writeUInt32(advanceRounding);
    stream.writeUInt32(glyphMode);
    return !stream.hasFailed();
}

// Can be called again on an attached font. The old managers are needed to give the old resources
// back, so detach runs before the pointers are replaced.
bool Font::attach(PictureManager* pictures, FontManager* fonts) {
    const bool wasAttached = pictureManager != nullptr || fontManager != nullptr;
    detach();
    pictureManager = pictures;
    fontManager = fonts;
    bool ok = true;
    switch (kind) {
    case PictureKind:
        if (glyphPicture.id != 0) glyphPicture.setResourceId(glyphPicture.id, pictureManager, 0);
        // A glyph picture that is missing is no failure: the font attaches without that source,
        // and text without a primary source has width 0 and draws nothing.
        if (glyphPicture.get() != nullptr) {
            auto source = std::make_unique<DETAIL::PictureFont>();
            source->init(glyphPicture.get());
            primaryFont = std::move(source);
        }
        if (highlightGlyphPicture.id != 0)
            highlightGlyphPicture.setResourceId(highlightGlyphPicture.id, pictureManager, 0);
        if (highlightGlyphPicture.get() != nullptr) {
            auto source = std::make_unique<DETAIL::PictureFont>();
            source->init(highlightGlyphPicture.get());
            secondaryFont = std::move(source);
        }
        break;
    case NoGlyphsKind:
        break;
    case TrueTypeKind:
        if (trueTypeDataId != 0) {
            primaryFont = newTrueTypeFont(trueTypeDataId);
            ok = primaryFont != nullptr;
        }
        // Only the primary face decides success. Without the second one, highlighted text falls
        // back to the primary source.
        if (ok && secondTrueTypeDataId != 0) secondaryFont = newTrueTypeFont(secondTrueTypeDataId);
        break;
    default:
        ok = false;
        break;
    }
    if (ok && caretPicture.id != 0 && caretPicture.get() == nullptr) {
        if (pictureManager == nullptr)
            ok = false;
        else
            caretPicture.setResourceId(caretPicture.id, pictureManager, 0);
    }
    if (!ok) {
        // The managers just passed in are still needed to return what was acquired above, so the
        // pointers are cleared only afterwards.
        detach();
        if (!wasAttached) {
            pictureManager = nullptr;
            fontManager = nullptr;
        }
        return false;
    }
    // The sources hold their own copy, so a later change of the font's rounding reaches them at
    // the next attach.
    if (primaryFont) primaryFont->advanceRounding = advanceRounding;
    if (secondaryFont) secondaryFont->advanceRounding = advanceRounding;
    return true;
}

// The key is rebuilt from the current pixel size and data id, so neither may change while
// attached, or another face's count would drop. Size 10 with data id 1 gives 0x0A000001, as it did
// when acquired.
void Font::releaseFace(DETAIL::BasicFont* source, uint32_t dataId) {
    if (source == nullptr) return;
    static_cast<DETAIL::TrueTypeFont*>(source)->releaseScaled();
    uint32_t key = 0;
    if (fontManager == nullptr || !DETAIL::SizedFontDataManager::makeKey(pixelSize, dataId, key)) return;
    fontManager->sizedFontDataManager()->release(key);
}

void Font::detach() {
    glyphPicture.release(pictureManager);
    highlightGlyphPicture.release(pictureManager);
    caretPicture.release(pictureManager);
    // The cast in releaseFace holds only for TrueType sources. A null source never acquired a face
    // and releases none, which keeps the use counts balanced; the sources are therefore reset
    // last.
    if (kind == TrueTypeKind) {
        releaseFace(primaryFont.get(), trueTypeDataId);
        releaseFace(secondaryFont.get(), secondTrueTypeDataId);
    }
    primaryFont.reset();
    secondaryFont.reset();
}

std::unique_ptr<DETAIL::BasicFont> Font::newTrueTypeFont(uint32_t dataId) {
    uint32_t key = 0;
    if (fontManager == nullptr || !DETAIL::SizedFontDataManager::makeKey(pixelSize, dataId, key))
        return nullptr;
    DETAIL::SizedFontDataManager* faces = fontManager->sizedFontDataManager();
    // Each source owns one use of its face, returned by releaseFace. A failed acquire takes its
    // own count back, so nothing is owed on null.
    DETAIL::SizedFontData* face = faces->acquire(key, 0);
    if (face == nullptr) return nullptr;
    auto source = std::make_unique<DETAIL::TrueTypeFont>();
    source->sizedData = face;
    source->faces = faces;
    source->dataId = dataId;
    source->monospaced = false;
    source->pixelSize = pixelSize;
    source->lineHeight = face->lineHeight();
    return source;
}

void Font::drawText(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                    std::string_view text) {
    if (primaryFont) primaryFont->drawText(picture, x, y, width, height, textColour, text);
}

void Font::drawTextHighlighted(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                               std::string_view text) {
    // This path leaves the background alone; only the fallback to the primary source fills it.
    if (secondaryFont) {
        secondaryFont->drawText(picture, x, y, width, height, highlightTextColour, text);
        return;
    }
    if (!primaryFont) return;
    fillHighlightBackground(picture, x, y, width, height);
    // Zero alpha means no highlight colour is set: the default 0 selects textColour, while
    // 0x80FF0000 is used as it is.
    const uint32_t colour = (highlightTextColour >> 24) != 0 ? highlightTextColour : textColour;
    primaryFont->drawText(picture, x, y, width, height, colour, text);
}

void Font::fillHighlightBackground(UIA::Picture& picture, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
    if ((highlightBackgroundColour >> 24) != 0)
        picture.fillRect(x, y, width, height, highlightBackgroundColour);
}

void Font::drawCaret(UIA::Picture& picture, int32_t x, int32_t y) {
    if (caretPicture.get() != nullptr) {
        UIA::drawFrame(picture, x, y, *caretPicture.get(), 0);
        return;
    }
    // The line is as tall as the primary source's line height, which is 0 without one.
    picture.drawVerticalLine(x, y, lineHeight(), caretColour);
}

int32_t Font::textWidth(const char* text, int32_t length) const {
    return primaryFont ? primaryFont->textWidth(text, length) : 0;
}

int32_t Font::fitText(std::string_view text, int32_t width, bool strict) const {
    return primaryFont ? primaryFont->fitText(text, width, strict) : 0;
}

void Font::setHighlightGlyphPicture(uint32_t id) {
    highlightGlyphPicture.setResourceId(id, pictureManager, 0);
    // The secondary source was built from the previous picture, so a picture font rebuilds its
    // sources. Other kinds only store the reference.
    if (kind == PictureKind) attach(pictureManager, fontManager);
}

void Font::setCaretPicture(uint32_t id) {
    caretPicture.setResourceId(id, pictureManager, 0);
    if (kind == PictureKind) attach(pictureManager, fontManager);
}

} // namespace OV::ZGL
