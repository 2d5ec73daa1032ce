// The frame of class 120.
#include "ov-sound/AutomationParameters_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

// Version, two empty texts and three values.
constexpr uint64_t kMinEntryBytes = 24;

} // namespace

uint32_t AutomationParameters::getClassId() const {
    return kClassId;
}

const std::string& AutomationParameters::getClassName() const {
    static const std::string className = kClassName;
    return className;
}

bool AutomationParameters::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> AutomationParameters::clone() const {
    return std::make_unique<AutomationParameters>(*this);
}

uint32_t AutomationParameters::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<AutomationParameters> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(static_cast<uint32_t>(entries.size()));
    for (const AutomationEntry& e : entries) {
        stream.writeUInt32(1);
        stream.writeWideString(e.firstText);
        stream.writeWideString(e.secondText);
        stream.writeFloat(e.first);
        stream.writeFloat(e.second);
        stream.writeFloat(e.third);
    }
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

uint32_t AutomationParameters::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    const uint32_t code = Item::read(stream, context);
    if (code == ResultBadVersion) return ResultReadWriteFailed;
    if (!isSuccessCode(code)) return code;
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    entries.clear();
    const uint32_t count = stream.readUInt32();
    if (stream.hasFailed() || count > bytesLeftInFrame(stream, bounds) / kMinEntryBytes)
        return ResultReadWriteFailed;
    for (uint32_t i = 0; i < count; ++i) {
        AutomationEntry e;
        if (stream.readUInt32() != 1) return ResultReadWriteFailed;
        e.firstText = stream.readWideString();
        e.secondText = stream.readWideString();
        e.first = stream.readFloat();
        e.second = stream.readFloat();
        e.third = stream.readFloat();
        if (stream.hasFailed()) return ResultReadWriteFailed;
        entries.push_back(std::move(e));
    }
    return ResultSuccess;
}

} // namespace OV::SOUND
