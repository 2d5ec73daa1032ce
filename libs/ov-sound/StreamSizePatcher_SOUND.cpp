// Length patching for item headers and class frames.
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/Item_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

// The start position is taken in the initialiser list, before the placeholder goes out, so it
// names the length field itself. A stream without storage gets -1, which later turns the patching
// off.
StreamSizePatcher::StreamSizePatcher(GP::Stream& stream, bool countLengthField, uint64_t placeholder)
    : stream(stream), start(stream.storage != nullptr ? stream.storage->tell64() : -1),
      countLengthField(countLengthField) {
    stream.writeUInt64(placeholder);
}

StreamSizePatcher::~StreamSizePatcher() {
    complete();
}

void StreamSizePatcher::complete() {
    if (completed) return;
    completed = true;
    if (start < 0 || stream.hasFailed()) return;
    // A class frame with no data after its header has n = 8 + 3 * 4 = 20: step back 20, write 20
    // over the placeholder, step forward 12. Without the length field counted, the value written
    // would be 12.
    const int64_t n = stream.storage->tell64() - start;
    if (n < 8) return;
    stream.storage->seek64(-n, GP::IStorage::FromCurrent);
    stream.writeUInt64(static_cast<uint64_t>(countLengthField ? n : n - 8));
    stream.storage->seek64(n - 8, GP::IStorage::FromCurrent);
}

ItemHeaderWriter::ItemHeaderWriter(GP::Stream& stream, const Item& item) : StreamSizePatcher(stream, true) {
    stream.writeUInt32(1);
    stream.writeUInt32(kItemHeaderMagic);
    stream.writeUInt32(1);
    stream.writeUInt32(0);
    writeItemId(item.getId(), stream);
}

ItemFrameWriter::ItemFrameWriter(GP::Stream& stream, uint32_t classId) : StreamSizePatcher(stream, true) {
    stream.writeUInt32(kItemMagic);
    stream.writeUInt32(classId);
    stream.writeUInt32(1);
}

} // namespace OV::SOUND
