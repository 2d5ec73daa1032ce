// Text items: record, settings and drawing of aligned, optionally shortened lines.
#include "zgl/Core/src/Detail/TextItem_ZGL.h"

#include "gp/FatalError_GP.h"
#include "gp/LocalizedStrings_GP.h"
#include "gp/TextConversion_GP.h"
#include "zgl/Core/src/Detail/TextShortening_ZGL.h"

#include <algorithm>
#include <map>

namespace OV::ZGL::DETAIL {
namespace {

// Loads, stores, copies and draws a block of text. Text from a record goes through recordText,
// which converts, translates and unfolds line breaks, and then through setText, which keeps
// lineCount in step with it. draw() finds the vertical start from that count and hands single
// lines to drawLine, which shortens, aligns and paints them. Nothing is painted until a font is
// held, which loadFont sees to. Measuring and painting ask two virtual accessors for their font,
// so a derived class can swap either.
int32_t countLines(std::string_view text) {
    return text.empty() ? 0 : static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Translations are looked up once per text for the life of the process.
const std::string& translated(const std::string& text) {
    static std::map<std::string, std::string> cache;
    auto it = cache.find(text);
    // A text keeps its first translation. The reference handed out stays valid because std::map
    // does not move its entries and nothing is erased here.
    if (it == cache.end())
        it = cache.emplace(text, std::string(GP::resourceStrings().find(text.c_str()))).first;
    return it->second;
}

} // namespace

std::string recordText(const std::string& stored, uint32_t version) {
    const std::string utf8 =
        version < 2 ? GP::multiByteToWide(stored, GP::kEncodingWindows1252Alt) : GP::sanitizeUtf8(stored);
    const std::string& localized = translated(utf8);
    std::string result;
    result.reserve(localized.size());
    // Runs after the translation, so a translated text can bring its own breaks. The four
    // characters a\nb become three; a backslash at the very end is kept.
    for (size_t i = 0; i < localized.size(); ++i) {
        if (localized[i] == '\\' && i + 1 < localized.size() && localized[i + 1] == 'n') {
            result.push_back('\n');
            ++i;
        } else {
            result.push_back(localized[i]);
        }
    }
    return result;
}

bool TextItem::readFromResource(GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    // A version cut short is no version: the record fails rather than being judged by stray bytes.
    if (stream.hasFailed()) return false;
    if (version > recordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Text Item resource version!");
    fontRef().read(stream);
    hAlign = stream.readUInt32();
    vAlign = stream.readUInt32();
    const std::string stored = stream.readString();
    // The text is set only after a complete read; on failure the font and alignment may already be
    // new while the text is still the old one.
    if (stream.hasFailed()) return false;
    setText(recordText(stored, version));
    return true;
}

bool TextItem::writeToResource(GP::Stream& stream) {
    stream.writeUInt32(recordVersion);
    font.write(stream);
    stream.writeUInt32(hAlign);
    stream.writeUInt32(vAlign);
    stream.writeString(text);
    return !stream.hasFailed();
}

bool TextItem::setText(std::string_view value) {
    if (value == text) return false;
    text = value;
    // Assigning text directly would leave draw() with an old count. "a\nb" gives 2, and a newline
    // at the end adds an empty last line.
    lineCount = countLines(text);
    return true;
}

bool TextItem::copySettings(TextItem& other) {
    font.id = other.drawFontRef().id;
    bool changed = hAlign != other.hAlign || vAlign != other.vAlign || ellipsis != other.ellipsis ||
                   elideMode != other.elideMode;
    hAlign = other.hAlign;
    vAlign = other.vAlign;
    // setText comes first because || would skip it once changed is true, and the text would not be
    // copied.
    changed = setText(other.text) || changed;
    ellipsis = other.ellipsis;
    elideMode = other.elideMode;
    return changed;
}

bool TextItem::loadFont(FontManager* manager, uint8_t option) {
    FontRef& ref = fontRef();
    // No font id, or a font already held, counts as done, so a repeated call does not acquire
    // twice.
    if (ref.id == 0 || ref.get() != nullptr) return true;
    if (manager == nullptr) return false;
    ref.resource = manager->acquire(ref.id, option);
    return true;
}

void TextItem::releaseFont(FontManager* manager) {
    fontRef().release(manager);
}

void TextItem::draw(UIA::Picture& picture, const GP::Rect& r, std::optional<std::string_view> line,
                    bool alternate) {
    const std::string_view all = line ? *line : std::string_view(text);
    const int32_t lines = line ? 1 : lineCount;
    Font* measuring = fontRef().get();
    // An empty line passed in still counts as one line, hence the test of the text itself. Both
    // fonts are checked here because drawLine uses them unchecked.
    if (lines == 0 || measuring == nullptr || drawFontRef().get() == nullptr || all.empty()) return;
    const int32_t lineHeight = measuring->lineHeight();
    const int64_t height = int64_t{r.bottom} - r.top;
    // Text taller than the rectangle starts above it: three lines of 20 centred in a height of 40
    // give (40 - 60) / 2 = -10.
    int64_t y = 0;
    if (vAlign == AlignCentre)
        y = (height - int64_t{lines} * lineHeight) / 2;
    else if (vAlign == AlignEnd)
        y = height - int64_t{lines} * lineHeight;
    if (lines == 1) {
        drawLine(picture, r, all, static_cast<int32_t>(y), alternate);
        return;
    }
    size_t start = 0;
    for (int32_t i = 0; i < lines; ++i) {
        const size_t newline = all.find('\n', start);
        const std::string_view one =
            all.substr(start, newline == std::string_view::npos ? all.npos : newline - start);
        drawLine(picture, r, one, static_cast<int32_t>(y), alternate);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
        y += lineHeight;
    }
}

void TextItem::drawLine(UIA::Picture& picture, const GP::Rect& r, std::string_view line, int32_t y,
                        bool alternate) {
    Font& measuring = *fontRef().get();
    Font& drawing = *drawFontRef().get();
    const int32_t width = r.right - r.left;
    std::string shortened;
    // Shortening precedes alignment, so x is worked out for the text really painted. The view may
    // point into shortened, which therefore has to live until the drawing is done.
    if (elide && drawing.primaryFont)
        line = shortenText(*drawing.primaryFont, line, width, ellipsis, elideMode, shortened);
    int32_t x = 0;
    if (hAlign != AlignStart) {
        const int32_t lineWidth = measuring.textWidth(line.data(), static_cast<int32_t>(line.size()));
        x = hAlign == AlignCentre ? (width - lineWidth) / 2 : hAlign == AlignEnd ? width - lineWidth : 0;
    }
    // The box shrinks by the same offsets that move its origin, so its right and bottom edges stay
    // those of r.
    const int32_t boxWidth = width - x, boxHeight = r.bottom - r.top - y;
    if (alternate)
        drawing.drawTextHighlighted(picture, r.left + x, r.top + y, boxWidth, boxHeight, line);
    else
        drawing.drawText(picture, r.left + x, r.top + y, boxWidth, boxHeight, line);
}

} // namespace OV::ZGL::DETAIL
