// Base behaviour of the audio device: buffers, block binding, channel masks and names, block delivery.
// deliverBlock runs on the device's audio thread; everything else on the thread that drives the device.
#include "drivers/AudioDevice_ZSA.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/AudioEngine_ZSA.h"

#include <cstdlib>
#include <cstring>

namespace OV::ZSA {

// Keeps one float buffer per channel for input and output and lends them to two blocks that carry
// samples to the engine. On an open, stopped device, prepareBuffers asks the concrete device for
// its block size and channel counts, sizes the buffers, then binds and zeroes the blocks. Enabling
// or disabling a channel goes through that step too, so a stopped device has bound blocks before
// its mask changes. Once running, deliverBlock passes both blocks to the engine found through the
// driver. Blocks must let go of buffers before these are freed.
AudioDevice::AudioDevice(BaseDriver* owner) : driver(owner) {
    // Channels 0-31 start disabled and 32 up enabled until the client enables what it uses.
    inputBlock.setChannelsDisabled(0, 32, true);
    outputBlock.setChannelsDisabled(0, 32, true);
}

AudioDevice::~AudioDevice() {
    // The blocks only borrow the buffers: unbind them before the buffers go.
    inputBlock.releaseChannels();
    outputBlock.releaseChannels();
    freeBuffers(inputBuffers, inputBufferCount);
    freeBuffers(outputBuffers, outputBufferCount);
}

// The return value says whether the question could be answered, and enabled holds the answer. A
// closed device or an index past the block's channels gives false for both.
bool AudioDevice::isChannelEnabled(const OV::AB::AudioBlock& block, unsigned index, bool& enabled) {
    enabled = false;
    if (!isOpen() || index >= block.channelCount()) return false;
    enabled = !block.isChannelDisabled(index);
    return true;
}

bool AudioDevice::isOutputChannelEnabled(unsigned index, bool& enabled) {
    return isChannelEnabled(outputBlock, index, enabled);
}

bool AudioDevice::isInputChannelEnabled(unsigned index, bool& enabled) {
    return isChannelEnabled(inputBlock, index, enabled);
}

bool AudioDevice::setChannelEnabled(OV::AB::AudioBlock& block, unsigned index, bool enabled) {
    if (!isOpen()) return false;
    // On a stopped device each call rebinds and zeroes both blocks, even if no size changed. A
    // running device keeps its buffers and only the mask changes.
    if (!isRunning() && !prepareBuffers()) return false;
    // Checked after preparation, so the index is compared with the channel count just bound.
    if (index >= block.channelCount()) return false;
    block.setChannelDisabled(index, !enabled);
    return true;
}

bool AudioDevice::setOutputChannelEnabled(unsigned index, bool enabled) {
    return setChannelEnabled(outputBlock, index, enabled);
}

bool AudioDevice::setInputChannelEnabled(unsigned index, bool enabled) {
    return setChannelEnabled(inputBlock, index, enabled);
}

bool AudioDevice::defaultChannelName(unsigned index, bool output, std::string& name) {
    if (!isOpen()) return false;
    unsigned count = 0;
    // A failed count query is treated as zero channels, which leaves the bare device name, as a
    // single channel does.
    if (!(output ? getNumOutputChannels(count) : getNumInputChannels(count))) count = 0;
    name = getName();
    if (count == 2)
        name += index == 0 ? " L" : " R";
    else if (count > 2)
        name += (output ? " Out " : " In ") + std::to_string(index);
    return true;
}

bool AudioDevice::getOutputChannelName(unsigned index, std::string& name) {
    return defaultChannelName(index, true, name);
}

bool AudioDevice::getInputChannelName(unsigned index, std::string& name) {
    return defaultChannelName(index, false, name);
}

void AudioDevice::deliverBlock(int64_t inputTimeUs, int64_t outputTimeUs) {
    if (inputTimeUs == 0) {
        unsigned rate = 44100;
        if (!getSampleRate(rate) || rate == 0) rate = 44100;
        // Multiplied in 64 bits before dividing: 480 frames at 48000 Hz date the input 10000
        // microseconds before now. The 44100 fallback keeps the divisor from being zero.
        inputTimeUs =
            int64_t(getTimeMicroseconds()) - int64_t(inputBlock.frameCount()) * 1000000 / int64_t(rate);
    }
    if (driver && driver->engine())
        driver->engine()->processAudio(this, inputBlock, inputTimeUs, outputBlock, outputTimeUs);
}

void AudioDevice::notifySampleRateChanged() {
    if (notificationSuppressed) return;
    unsigned rate = 0;
    if (getSampleRate(rate) && driver && driver->engine()) driver->engine()->sampleRateChanged(this, rate);
}

bool AudioDevice::bindAndClear(OV::AB::AudioBlock& block, float** buffers, unsigned channels,
                               unsigned frames) {
    if (!block.bindBuffers(channels, frames, buffers, true)) return false;
    for (unsigned c = 0; c < channels && buffers; ++c) {
        if (!buffers[c]) continue;
        std::memset(buffers[c], 0, std::size_t(frames) * sizeof(float));
        // The cached peak is set to zero only when the block's length equals the length just
        // cleared.
        if (block.frameCount() == frames) block.setCachedPeak(c, 0.0f);
    }
    return true;
}

bool AudioDevice::prepareBuffers() {
    // Refused while running, because resizing could free buffers the audio thread is using.
    if (!isOpen() || isRunning()) return false;
    unsigned frames = 0, inputs = 0, outputs = 0;
    if (!getBlockSize(frames) || !getNumInputChannels(inputs)) return false;
    allocateInputBuffers(inputs, frames);
    if (!bindAndClear(inputBlock, inputBuffers, inputs, frames)) return false;
    // A failure from here on leaves the input block already bound and cleared.
    if (!getNumOutputChannels(outputs)) return false;
    allocateOutputBuffers(outputs, frames);
    return bindAndClear(outputBlock, outputBuffers, outputs, frames);
}

// The count must be the one the array was made with. Nulling the pointer makes a second call do
// nothing.
void AudioDevice::freeBuffers(float**& buffers, uint32_t count) {
    if (!buffers) return;
    for (uint32_t c = 0; c < count; ++c)
        std::free(buffers[c]);
    delete[] buffers;
    buffers = nullptr;
}

void AudioDevice::allocateBuffers(float**& buffers, uint32_t& count, uint32_t& bufferFrames,
                                  unsigned channels, unsigned frames) {
    // After a free the count stays but the buffers are gone: those must be made again.
    if (count >= channels && bufferFrames >= frames && (buffers || channels == 0)) return;
    // Runs before count changes, since the old array needs its old count. Holding 4 channels of
    // 512 frames, a request for 2 of 256 keeps them, but 2 of 1024 replaces them all and lowers
    // the count to 2.
    freeBuffers(buffers, count);
    count = channels;
    if (channels > 0) {
        buffers = new float*[channels];
        // aligned_alloc wants a size that is a multiple of the alignment.
        const std::size_t bytes = (std::size_t(frames) * sizeof(float) + 31) / 32 * 32;
        // For 100 frames, 400 bytes round up to 416; zero frames still get 32 bytes. A failed
        // allocation leaves a null entry, which bindAndClear skips.
        for (unsigned c = 0; c < channels; ++c)
            buffers[c] = static_cast<float*>(std::aligned_alloc(32, bytes == 0 ? 32 : bytes));
    }
    bufferFrames = frames;
}

void AudioDevice::allocateInputBuffers(unsigned channels, unsigned frames) {
    allocateBuffers(inputBuffers, inputBufferCount, inputBufferFrames, channels, frames);
}

void AudioDevice::allocateOutputBuffers(unsigned channels, unsigned frames) {
    allocateBuffers(outputBuffers, outputBufferCount, outputBufferFrames, channels, frames);
}

void AudioDevice::freeInputBuffers() {
    inputBlock.releaseChannels();
    freeBuffers(inputBuffers, inputBufferCount);
}

void AudioDevice::freeOutputBuffers() {
    outputBlock.releaseChannels();
    freeBuffers(outputBuffers, outputBufferCount);
}

} // namespace OV::ZSA
