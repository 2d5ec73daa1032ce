// The frame and description of class 112.
#include "ov-sound/AudioSampleItem_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

#include <algorithm>

namespace OV::SOUND {

AudioSampleItem::AudioSampleItem() : samples(std::make_unique<AB::AudioBlock>()) {}

AudioSampleItem::AudioSampleItem(const AudioSampleItem& source)
    : Item(source), sampleRate(source.sampleRate), samples(std::make_unique<AB::AudioBlock>()) {
    // A copy that kept only the frame count would lose the sample when the copy is stored.
    const AB::AudioBlock& from = *source.samples;
    const uint32_t channels = from.channelCount();
    const uint32_t frames = from.frameCount();
    if (channels == 0 || !samples->allocateChannels(channels, frames)) return;
    for (uint32_t c = 0; c < channels; ++c) {
        const float* in = from.channel(c);
        float* out = samples->channel(c);
        if (out == nullptr) continue;
        if (in != nullptr) {
            std::copy_n(in, frames, out);
        } else {
            std::fill_n(out, frames, 0.0f);
        }
    }
}

uint32_t AudioSampleItem::getClassId() const {
    return kClassId;
}

const std::string& AudioSampleItem::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool AudioSampleItem::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> AudioSampleItem::clone() const {
    return std::make_unique<AudioSampleItem>(*this);
}

uint32_t AudioSampleItem::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<AudioSampleItem> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(sampleRate);
    return samples->writeTo(stream) ? ResultSuccess : ResultReadWriteFailed;
}

uint32_t AudioSampleItem::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(*this, stream, context, bounds);
    if (code != ResultSuccess) return code;
    const uint32_t rate = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    sampleRate = rate;
    samples->readFrom(stream);
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

void AudioSampleItem::describe(ItemDescription& description) const {
    description.add("sample-rate", sampleRate);
    description.add("num-samples", samples->frameCount());
    description.add("num-channels", samples->channelCount());
}

} // namespace OV::SOUND
