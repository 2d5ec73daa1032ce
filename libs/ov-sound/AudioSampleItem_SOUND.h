// An embedded audio sample: its sample rate and a block of non-interleaved float samples.
#pragma once

#include "ov-sound/Item_SOUND.h"

#include "abFramework/AudioBlock_AB.h"

namespace OV::SOUND {

class AudioSampleItem : public Item {
public:
    static constexpr uint32_t kClassId = ClassAudioSampleItem;
    static constexpr const char* kClassName = "AudioSampleItem";

    AudioSampleItem();
    // Copies the sample rate, the channels and every sample.
    AudioSampleItem(const AudioSampleItem& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    // A block of another version leaves the samples as they were and still answers 0.
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;

    AB::AudioBlock& getSamples() { return *samples; }
    const AB::AudioBlock& getSamples() const { return *samples; }

    uint32_t sampleRate = 0;

private:
    std::unique_ptr<AB::AudioBlock> samples;
};

} // namespace OV::SOUND
