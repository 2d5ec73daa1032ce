// The capture and render steps. A capture call delivers at most one period to the engine, keeps at most
// one more (shared mode) for the next call, and restarts the stream when the device runs further ahead.
// Audio thread: no locks, no allocation.
#include "drivers/wasapi/WASAPITransfer_ZSA.h"

#include "drivers/wasapi/SampleFormat_ZSA.h"

#include <cstring>

namespace OV::ZSA {

using namespace OV::PLATFORM;

namespace {

// A provider that reports a discontinuity in every packet would otherwise keep the audio thread
// restarting the stream for ever; after this many restarts in one call the call ends.
constexpr int maxRestartsPerCall = 4;

// Whether the block has buffers for the channels and room for the frames.
bool blockTakes(const AB::ConstAudioBlock* block, uint32_t first, uint32_t channels, uint32_t frames) {
    if (block == nullptr || block->channels() == nullptr) return false;
    if (first + channels > block->channelCount() || frames > block->capacity()) return false;
    for (uint32_t c = 0; c < channels; ++c)
        if (block->channels()[first + c] == nullptr) return false;
    return true;
}

// Raw frames into the input block, with every channel of the block marked as being written meanwhile.
void writeInput(WASAPIThreadContext& context, const WASAPIEndpoint& endpoint, uint32_t first,
                uint32_t channels, const uint8_t* data, uint32_t frames) {
    AB::AudioBlock* block = context.inputBlock;
    if (block == nullptr) return;
    const uint32_t all = block->channelCount();
    for (uint32_t c = 0; c < all; ++c)
        block->beginWrite(c);
    if (blockTakes(block, first, channels, frames))
        convertFromDevice(&context, block->channels() + first, data, frames, channels, endpoint.format);
    for (uint32_t c = 0; c < all; ++c) {
        block->endWrite(c);
        block->invalidatePeak(c);
    }
}

void restart(AudioClient& client) {
    (void)client.stop();
    (void)client.reset();
    (void)client.start();
}

} // namespace

uint32_t captureEndpoint(WASAPIThreadContext& context, WASAPIEndpoint& endpoint, uint32_t first,
                         uint32_t channels, AudioResult& result) {
    result = S_OK;
    AudioCaptureClient* capture = endpoint.captureClient.get();
    AudioClient* client = endpoint.audioClient.get();
    if (capture == nullptr || client == nullptr) {
        result = AUDCLNT_E_NOT_INITIALIZED;
        return 0;
    }
    const bool shared = !endpoint.exclusive;
    const std::size_t frameBytes = endpoint.format.blockAlign;
    uint32_t delivered = 0;
    int pass = 0;
    int restarts = 0;
    for (;;) {
        result = S_OK;
        if (shared) {
            if (pass == 0 && endpoint.stagedFrames > 0) {
                writeInput(context, endpoint, first, channels, endpoint.stagingBuffer.data(),
                           endpoint.stagedFrames);
                delivered += endpoint.stagedFrames;
                pass = 1;
                endpoint.stagedFrames = 0;
            }
            uint32_t packet = 0;
            result = capture->getNextPacketSize(packet);
            if (failed(result) || packet == 0) return delivered;
        }
        uint8_t* data = nullptr;
        uint32_t frames = 0;
        uint32_t flags = 0;
        uint64_t devicePosition = 0;
        uint64_t counterPosition = 0;
        result = capture->getBuffer(&data, frames, flags, &devicePosition, &counterPosition);
        if (result != S_OK) return delivered;

        if ((flags & AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY) != 0 && devicePosition != 0) {
            ++context.discontinuityCount;
            if (shared) {
                if (frames > 0) result = capture->releaseBuffer(frames);
                restart(*client);
                if (++restarts > maxRestartsPerCall) return delivered;
                continue;
            }
        }
        if ((flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0 && data != nullptr)
            std::memset(data, 0, frames * frameBytes);
        if (frames > endpoint.periodFrames) {
            result = capture->releaseBuffer(frames);
            return delivered;
        }
        if (!shared && frames == 0) return delivered;

        if (pass == 0) {
            if (data != nullptr) writeInput(context, endpoint, first, channels, data, frames);
            result = capture->releaseBuffer(frames);
            delivered += frames;
            if (!shared) return delivered;
            pass = 1;
        } else if (pass == 1) {
            const std::size_t bytes = frames * frameBytes;
            if (frames != endpoint.periodFrames || data == nullptr || endpoint.stagingBuffer.size() < bytes) {
                result = capture->releaseBuffer(frames);
                return delivered;
            }
            std::memcpy(endpoint.stagingBuffer.data(), data, bytes);
            endpoint.stagedFrames = frames;
            result = capture->releaseBuffer(frames);
            pass = 2;
        } else {
            // A third packet waits: the device is more than a period ahead, so the stream starts over and
            // the staged period goes.
            result = capture->releaseBuffer(frames);
            restart(*client);
            endpoint.stagedFrames = 0;
            return delivered;
        }
    }
}

uint32_t renderEndpoint(WASAPIThreadContext& context, WASAPIEndpoint& endpoint, uint32_t first,
                        uint32_t channels, AudioResult& result) {
    result = S_OK;
    AudioRenderClient* render = endpoint.renderClient.get();
    AudioClient* client = endpoint.audioClient.get();
    if (render == nullptr || client == nullptr) {
        result = AUDCLNT_E_NOT_INITIALIZED;
        return 0;
    }
    const uint32_t frames = endpoint.periodFrames;
    if (!endpoint.exclusive) {
        uint32_t padding = 0;
        uint32_t size = 0;
        result = client->getCurrentPadding(padding);
        if (failed(result)) return 0;
        result = client->getBufferSize(size);
        if (failed(result)) return 0;
        if (size < padding || size - padding < frames) return 0;
    }
    uint8_t* data = nullptr;
    result = render->getBuffer(frames, &data);
    if (failed(result) || data == nullptr) return 0;
    const SampleFormatKind kind = sampleFormatKind(endpoint.format);
    if (kind == SampleFormatKind::none) {
        // Nothing can be converted into this format: the period goes out as silence, never as whatever the
        // buffer held.
        result = render->releaseBuffer(frames, AUDCLNT_BUFFERFLAGS_SILENT);
        return 0;
    }
    const AB::AudioBlock* block = context.outputBlock;
    if (blockTakes(block, first, channels, frames))
        renderToDevice(kind, block->channels() + first, data, frames, channels);
    else
        std::memset(data, 0, std::size_t(frames) * endpoint.format.blockAlign);
    result = render->releaseBuffer(frames, 0);
    if (failed(result)) return 0;
    return frames;
}

} // namespace OV::ZSA
