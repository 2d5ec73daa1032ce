// Scopes: the samples row, its three drawings, and the scope record.
#include "zgl/Core/src/Controls/ScopeControl_ZGL.h"

#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <algorithm>

namespace OV::ZGL {

ScopeControl::~ScopeControl() {
    // The picture is given back through the owner's manager while the owner is still known. The
    // qualified name states that this class's version runs, as a virtual call from a destructor
    // would too.
    if (owner != nullptr) ScopeControl::clearOwner();
}

bool ScopeControl::isTransparent() const {
    return isPanelTransparent(background);
}

// Keeps one sample per pixel column, each starting at half the height: a scope 200 wide and 100
// high gets 200 samples of 50. Earlier samples are lost, and a negative width counts as 0.
void ScopeControl::allocateSamples() {
    const int32_t width = std::max(0, rect.right - rect.left);
    std::vector<int32_t>(static_cast<size_t>(width), (rect.bottom - rect.top) / 2).swap(samples_);
    samplesAllocated = true;
}

void ScopeControl::setOwner(Form* form) {
    // The base must run first, since the picture manager is taken from the owner it sets.
    Control::setOwner(form);
    background.loadPicture(owner != nullptr ? owner->pictureManager() : nullptr, 0);
    allocateSamples();
}

// A second call returns at once. The owner is cleared last because the manager is reached through
// it.
void ScopeControl::clearOwner() {
    if (owner == nullptr) return;
    background.releasePicture(owner->pictureManager());
    owner = nullptr;
}

void ScopeControl::setRect(const GP::Rect& r) {
    const int32_t oldWidth = rect.right - rect.left;
    Control::setRect(r);
    // Only a new width discards the samples; after a change of height they keep their values and
    // the drawing limits them to the new rows.
    if (samplesAllocated && rect.right - rect.left != oldWidth) allocateSamples();
}

void ScopeControl::draw(UIA::Picture& picture) {
    background.draw(picture, rect, 0, rect);
    if (!samplesAllocated) return;
    // The smaller of both widths keeps the drawing loops inside the sample row.
    const int32_t width = std::min(rect.right - rect.left, static_cast<int32_t>(samples_.size()));
    switch (mode) {
    case LineMode:
        drawLine(picture, width, traceColour);
        break;
    case BarsMode:
        drawBars(picture, width);
        break;
    case BarsAndLineMode:
        drawBars(picture, width);
        // Drawn after the bars so that the line lies on top of them.
        drawLine(picture, width, secondColour);
        break;
    case CentreBarsAndLineMode:
        if (width < 1) break;
        drawCentreBars(picture, width);
        drawLine(picture, width, secondColour);
        break;
    // The mode can come unchecked from a record; an unknown value shows just the background.
    default:
        break;
    }
}

void ScopeControl::drawLine(UIA::Picture& picture, int32_t width, uint32_t colour) {
    if (width < 1) return;
    const int32_t b = rect.bottom - 1;
    // A sample is a height above the bottom row. With rows 10 to 109, sample 50 lands on row 59
    // and sample 200 is held at row 10. The subtraction is done in 64 bits so that extreme samples
    // cannot overflow.
    auto rowOf = [&](int32_t s) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{b} - s, rect.top, b));
    };
    const GP::Rect limit = picture.drawLimit();
    // Segments join a column to the next one, so a single column gives none.
    for (int32_t i = 0; i + 1 < width; ++i) {
        const int32_t s = samples_[static_cast<size_t>(i)], next = samples_[static_cast<size_t>(i) + 1];
        if (s == noSample) continue;
        const int32_t x = rect.left + i, y = rowOf(s);
        // Before a gap there is no second end to draw to, so the sample shows as one pixel, tested
        // against the drawing limit first.
        if (next == noSample) {
            if (x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom)
                picture.blendPixel(x, y, colour);
            continue;
        }
        picture.drawLine(x, y, x + 1, rowOf(next), colour);
    }
}

void ScopeControl::drawBars(UIA::Picture& picture, int32_t width) {
    const int32_t h = rect.bottom - rect.top, b = rect.bottom - 1;
    for (int32_t i = 0; i < width; ++i) {
        const int32_t c = std::min(samples_[static_cast<size_t>(i)], h - 1);
        // Columns of 0 and columns without a sample draw nothing.
        if (c > 0) picture.drawVerticalLine(rect.left + i, b - c, c + 1, traceColour);
    }
}

// Bars grow from the middle, and a sample of exactly half the height draws nothing. With rows 10
// to 109 and a half of 50, sample 80 covers rows 29 to 59, just above middle row 60, and sample 20
// covers rows 60 to 89.
void ScopeControl::drawCentreBars(UIA::Picture& picture, int32_t width) {
    const int32_t h = rect.bottom - rect.top, b = rect.bottom - 1, half = h / 2;
    for (int32_t i = 0; i < width; ++i) {
        const int32_t c = std::min(samples_[static_cast<size_t>(i)], h - 1);
        const int32_t x = rect.left + i;
        if (c > half) {
            picture.drawVerticalLine(x, b - c, c + half + rect.top - b, traceColour);
        } else if (c < half) {
            // From the middle row down, never past the bottom row (a column without a sample, or one
            // below the bottom, would reach under the scope).
            const int32_t length = std::min(half - c, b - (rect.top + half) + 1);
            if (length > 0) picture.drawVerticalLine(x, rect.top + half, length, traceColour);
        }
    }
}

bool ScopeControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    // A failed read is caught before the version is used to choose a layout.
    if (stream.hasFailed() || version == 0) return false;
    if (version > scopeRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Scope control resource version!");
    switch (version) {
    case 1:
    case 2:
        // Version 1 stores no colour, so the current trace colour stays and the second one copies
        // it.
        if (version == 2) traceColour = stream.readUInt32();
        secondColour = traceColour;
        background.kind = DETAIL::PanelItem::NoPanel;
        break;
    case 3:
        traceColour = stream.readUInt32();
        // Version 3 knows two modes, held in one byte: zero is the line, anything else the bars.
        // The second colour is not stored and stays as it is.
        mode = stream.readUInt8() != 0 ? BarsMode : LineMode;
        background.readFromResource(stream);
        break;
    default:
        traceColour = stream.readUInt32();
        secondColour = stream.readUInt32();
        mode = stream.readUInt32();
        background.readFromResource(stream);
        break;
    }
    // One check covers the reads above; on failure some fields may already hold new values.
    return !stream.hasFailed();
}

// Writes the newest layout whatever version was read. The order of the fields must match the
// default branch of readFromResource().
bool ScopeControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(scopeRecordVersion);
    stream.writeUInt32(traceColour);
    stream.writeUInt32(secondColour);
    stream.writeUInt32(mode);
    background.writeToResource(stream);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
