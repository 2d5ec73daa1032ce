// Reading, writing and showing a reference record.
#include "ov-sound/ReferenceRecord_SOUND.h"

#include "gp/Stream_GP.h"

#include <fmt/format.h>

namespace OV::SOUND {

// Moves a reference record to and from its stream form and into one line of text; reading and
// writing share one field order, so a change to one needs the same change in the other.
bool ReferenceRecord::read(GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version != 1) return false;
    const uint32_t readKind = stream.readUInt32();
    std::string first = stream.readWideString();
    std::string second = stream.readWideString();
    if (stream.hasFailed()) return false;
    PA::SNPID product;
    if (!product.read(stream) || stream.hasFailed()) return false;
    // Nothing is assigned until every part has been read, so a failed read leaves the record's
    // earlier values in place.
    kind = readKind;
    firstText = std::move(first);
    secondText = std::move(second);
    productId = product;
    return true;
}

bool ReferenceRecord::write(GP::Stream& stream) const {
    stream.writeUInt32(1);
    stream.writeUInt32(kind);
    stream.writeWideString(firstText);
    stream.writeWideString(secondText);
    if (!productId.write(stream)) return false;
    return !stream.hasFailed();
}

std::string ReferenceRecord::toDescriptionText() const {
    return fmt::format("{},{},{},{}", kind, productId.toString(), firstText, secondText);
}

} // namespace OV::SOUND
