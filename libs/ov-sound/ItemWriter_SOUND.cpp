// The item writer.
#include "ov-sound/ItemWriter_SOUND.h"

#include "ov-sound/Item_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

// A stream that failed under the writer makes the whole write a failure, not a success with
// missing bytes.
uint32_t checked(const GP::Stream& stream, uint32_t code) {
    return isSuccessCode(code) && stream.hasFailed() ? ResultReadWriteFailed : code;
}

} // namespace

uint32_t writeItem(const Item& item, GP::Stream& stream, WriteContext& context) {
    item.onBeginWrite(stream, context);
    uint32_t code;
    {
        ItemHeaderWriter header(stream, item);
        ++context.currentDepth;
        if (item.isNotLoaded()) {
            // Nothing of the item's own data is in memory; the item ends after its header.
            code = ResultNotLoaded;
        } else {
            code = checked(stream, item.write(stream, context));
            if (isSuccessCode(code)) code = writeChildren(item, stream, context);
        }
        --context.currentDepth;
    }
    item.onEndWrite(stream, context);
    return checked(stream, code);
}

uint32_t writeChildren(const Item& item, GP::Stream& stream, WriteContext& context) {
    item.onBeginWriteChildren(stream, context);
    stream.writeUInt32(1);
    uint32_t count = 0;
    for (const auto& entry : item.getChildren())
        count += entry.item ? 1 : 0;
    // An entry that holds no item has nothing to write, so it is not counted either.
    stream.writeUInt32(count);
    uint32_t code = ResultSuccess;
    for (const auto& entry : item.getChildren()) {
        if (!entry.item) continue;
        stream.writeUInt32(entry.key);
        stream.writeUInt32(entry.item->getMagic());
        stream.writeUInt32(entry.item->getClassId());
        const uint32_t childCode = writeItem(*entry.item, stream, context);
        if (!isSuccessCode(childCode)) {
            code = childCode;
            break;
        }
    }
    item.onEndWriteChildren(stream, context);
    return checked(stream, code);
}

} // namespace OV::SOUND
